#include "dbase/table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "dbase/file_layout.h"

namespace dbase {

namespace {

constexpr std::size_t kNameSize = 10;
// A short field is copied as one 16-byte move (see readRecord), which may
// read up to 15 bytes past the record's end: the buffer has room for them.
constexpr std::size_t kShortCopy = 16;

std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

hearec decodeHeader(const unsigned char* p) {
  hearec h;
  h.version = p[0];
  h.year = p[1];
  h.month = p[2];
  h.day = p[3];
  h.recordCount = static_cast<std::int32_t>(le32(p + 4));
  h.headerLength = le16(p + 8);
  h.recordLength = le16(p + 10);
  for (std::size_t i = 0; i < h.reserved.size(); ++i) h.reserved[i] = le32(p + 12 + 4 * i);
  return h;
}

idrec decodeDescriptor(const unsigned char* p) {
  idrec d;
  std::memcpy(d.name.data(), p, kNameSize);
  d.nameEnd = p[10];
  d.fieldType = static_cast<char>(p[11]);
  d.dataAddress = static_cast<std::int32_t>(le32(p + 12));
  d.length = p[16];
  d.decimals = p[17];
  std::memcpy(d.reserved.data(), p + 18, d.reserved.size());
  return d;
}

inforec keptOf(const idrec& d) {
  inforec f;
  const auto* nul = static_cast<const char*>(std::memchr(d.name.data(), '\0', kNameSize));
  const std::size_t nameLength = nul != nullptr ? static_cast<std::size_t>(nul - d.name.data()) : kNameSize;
  f.name.assign(std::string_view(d.name.data(), nameLength));
  f.fieldType = d.fieldType;
  f.length = d.length;
  f.decimals = d.decimals;
  return f;
}

// A letter and its capital differ in bit 5 only; only a-z and A-Z change.
char capitalOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c ^ 0x20) : c; }
char smallOf(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c ^ 0x20) : c; }

// One read of size bytes at offset; false when it comes up short.
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
  ssize_t got;
  do {
    got = pread(fd, into, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got >= 0 && static_cast<std::size_t>(got) == size;
}

// The file at path opened for reading, or why not. Non-blocking, so that a
// FIFO or a device cannot hold the open up; only a regular file is a table
// (a directory opens on Linux but cannot be read as a file). The flag
// changes nothing for reads of a regular file.
int openForReading(const std::string& path, OpenFailure& failure) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    failure = {OpenFailure::kCannotOpen, errno, {}, {}};
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    failure = {OpenFailure::kNotAFile, 0, {}, {}};
    return -1;
  }
  return fd;
}

Opening failed(OpenFailure::Kind kind) { return {std::nullopt, {kind, 0, {}, {}}}; }
Opening misshapen(std::string why) { return {std::nullopt, {OpenFailure::kMisshapen, 0, {}, std::move(why)}}; }

// Up to size bytes at offset, fewer where the file ends; how many were read.
std::size_t readUpTo(int fd, unsigned char* into, std::size_t size, std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

// The number of field descriptors a strictly read header holds, from its
// length; empty when the length is no header, descriptors and terminator.
std::optional<int> strictFieldCount(const hearec& h, std::string& why) {
  const bool foxPro = isVisualFoxPro(h.version);
  const int area = foxPro ? static_cast<int>(kVisualFoxProArea) : 0;
  const int descriptorBytes = h.headerLength - static_cast<int>(kHeaderSize) - 1 - area;
  if (descriptorBytes >= static_cast<int>(kDescriptorSize) && descriptorBytes % static_cast<int>(kDescriptorSize) == 0)
    return descriptorBytes / static_cast<int>(kDescriptorSize);
  why = "its header length of " + std::to_string(h.headerLength) +
        " bytes is no 32-byte header, 32-byte field descriptors and their terminator" +
        (foxPro ? " with Visual FoxPro's 263-byte area" : "");
  return std::nullopt;
}

}  // namespace

struct Table::State {
  std::string path;
  int fd = -1;
  std::int32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  std::uint16_t fieldCount = 0;
  // The fields' descriptors, entries 0 (which stays empty) to the field
  // count, so that only as many are made as the table has.
  std::unique_ptr<inforec[]> fieldInfo;
  // The arrays are filled at open, as far as the table's fields go, or as
  // records are read: nothing of them is cleared first.
  DbStr fieldTexts;
  std::array<unsigned char, kRecordBufferSize + kShortCopy> recordBuffer;
  // The fields' lengths again, as the copies' sizes. Held in a full word, not
  // in the text's 8-bit length, so that the compiler does not know them to be
  // below 256: a copy of such a length it turns into `rep movsq`, whose
  // start-up on some processors (a Zen 1) costs more than a whole record of
  // short fields.
  std::array<std::size_t, kMaxFields + 1> copyLengths;
  ShortRead lastShortRead;
  // Read in blocks: the block and where in the file it was read from.
  std::size_t blockSize = 0;
  std::unique_ptr<unsigned char[]> block;
  std::uint64_t blockOffset = 0;
  std::size_t blockFilled = 0;
  // The record last located, and where each field begins in a record.
  const unsigned char* located = nullptr;
  std::array<std::size_t, kMaxFields + 1> fieldOffsets;

  // The record at offset in the file, or null when the file does not hold
  // it in full. kShortCopy bytes past its end may be read.
  const unsigned char* recordAt(std::uint64_t offset) {
    if (blockSize == 0)
      return readAt(fd, recordBuffer.data(), recordLength, offset) ? recordBuffer.data() : nullptr;
    if (offset < blockOffset || offset + recordLength > blockOffset + blockFilled) {
      blockOffset = offset;
      blockFilled = readUpTo(fd, block.get(), blockSize, offset);
      if (blockFilled < recordLength) return nullptr;
    }
    return block.get() + (offset - blockOffset);
  }

  // Why a strictly read table's descriptors, records and file disagree with
  // its header; empty when they agree.
  std::string strictProblem(int fields, int fieldBytes) const {
    char terminator = 0;
    if (!readAt(fd, &terminator, 1, kHeaderSize + kDescriptorSize * static_cast<std::uint64_t>(fields)) ||
        terminator != kDescriptorsEnd)
      return "its field descriptors do not end where its header length says";
    if (fieldBytes + 1 != recordLength)
      return "its records are " + std::to_string(recordLength) + " bytes long, where the deletion flag and the " +
             std::to_string(fields) + " fields take " + std::to_string(fieldBytes + 1);
    const std::uint32_t counted = static_cast<std::uint32_t>(recordCount);
    if (recordCount < 0)
      return "its header counts " + std::to_string(counted) + " records, more than a table holds";
    struct stat st;
    const std::uint64_t needed = headerLength + std::uint64_t{counted} * recordLength;
    if (fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < needed)
      return "it is cut short: its header counts " + std::to_string(counted) + " records, which end at byte " +
             std::to_string(needed) + ", and the file has " + std::to_string(st.st_size) + " bytes";
    return {};
  }

  // Makes record n the located one.
  RecordRead locate(std::int32_t n) {
    if (n < 1 || n > recordCount) return RecordRead::kNoSuchRecord;
    const std::uint64_t offset = headerLength + static_cast<std::uint64_t>(n - 1) * recordLength;
    located = recordAt(offset);
    if (located == nullptr) {
      lastShortRead = {offset, "record " + std::to_string(n)};
      return RecordRead::kShortRead;
    }
    return RecordRead::kRead;
  }

  ~State() {
    if (fd >= 0) ::close(fd);
  }
};

Table::Table(std::unique_ptr<State> state) : state_(std::move(state)) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;
Table::~Table() = default;

Opening Table::open(const std::string& path, Reading reading) {
  auto s = std::make_unique_for_overwrite<State>();
  s->path = path;
  OpenFailure failure;
  s->fd = openForReading(path, failure);
  if (s->fd < 0) return {std::nullopt, failure};
  const auto shortRead = [](std::uint64_t offset, std::string what) {
    return Opening{std::nullopt, {OpenFailure::kShortRead, 0, {offset, std::move(what)}, {}}};
  };

  unsigned char raw[kHeaderSize];
  if (!readAt(s->fd, raw, sizeof raw, 0)) return shortRead(0, "the header");
  const hearec header = decodeHeader(raw);
  s->recordCount = header.recordCount;
  s->headerLength = header.headerLength;
  s->recordLength = header.recordLength;

  // The descriptors fill the header after its first 32 bytes, which take the
  // room of one descriptor; a header shorter than 32 bytes makes the count
  // negative, which is refused like too many.
  static_assert(kHeaderSize == kDescriptorSize);
  int fields = s->headerLength / static_cast<int>(kDescriptorSize) - 1;
  if (fields < 0 || fields > static_cast<int>(kMaxFields)) return failed(OpenFailure::kNotATable);
  if (reading.strict) {
    std::string why;
    const std::optional<int> strictFields = strictFieldCount(header, why);
    if (!strictFields) return misshapen(why);
    fields = *strictFields;
  }

  // The descriptors in one read; where the file ends within them, the
  // first descriptor it cuts is the one that comes up short.
  unsigned char descriptors[kMaxFields * kDescriptorSize];
  const std::size_t wanted = kDescriptorSize * static_cast<std::size_t>(fields);
  const std::size_t got = readUpTo(s->fd, descriptors, wanted, kHeaderSize);
  if (got < wanted) {
    const std::size_t cut = got / kDescriptorSize;
    return shortRead(kHeaderSize + kDescriptorSize * cut, "field descriptor " + std::to_string(cut + 1));
  }
  s->fieldInfo = std::make_unique_for_overwrite<inforec[]>(static_cast<std::size_t>(fields) + 1);
  int fieldBytes = 0;
  for (int i = 1; i <= fields; ++i) {
    s->fieldInfo[i] = keptOf(decodeDescriptor(descriptors + kDescriptorSize * static_cast<std::size_t>(i - 1)));
    s->fieldOffsets[i] = 1 + static_cast<std::size_t>(fieldBytes);  // after the deletion flag
    fieldBytes += s->fieldInfo[i].length;
  }
  // The record must fit the buffer, and every field must lie within it,
  // after its deletion flag (so a record has at least that byte).
  if (s->recordLength > kRecordBufferSize || fieldBytes > s->recordLength - 1)
    return failed(OpenFailure::kNotATable);
  if (reading.strict) {
    if (std::string why = s->strictProblem(fields, fieldBytes); !why.empty()) return misshapen(why);
  }
  if (reading.blockSize > 0) {
    // No block larger than the file's records, so that a small table costs
    // no large buffer; uninitialised, as every byte used is read first.
    struct stat st;
    const std::uint64_t records =
        fstat(s->fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > s->headerLength
            ? static_cast<std::uint64_t>(st.st_size) - s->headerLength
            : 0;
    s->blockSize = static_cast<std::size_t>(
        std::max<std::uint64_t>(std::min<std::uint64_t>(reading.blockSize, records), s->recordLength));
    s->block.reset(new unsigned char[s->blockSize + kShortCopy]);
  }

  // Each text takes its field's width for good (blanks until a record is
  // read); the slots past the last field hold nothing.
  s->fieldCount = static_cast<std::uint16_t>(fields);
  for (std::size_t i = 1; i <= kMaxFields; ++i) {
    text::ShortString& t = s->fieldTexts.slots[i];
    t.length = i <= s->fieldCount ? s->fieldInfo[i].length : 0;
    s->copyLengths[i] = t.length;
    std::memset(t.bytes.data(), ' ', t.length);
  }
  return {Table(std::move(s)), {}};
}

RecordRead Table::recordRun(std::int32_t n, RecordRun& run) {
  if (const RecordRead r = state_->locate(n); r != RecordRead::kRead) return r;
  const State& s = *state_;
  // Whole records from n to the end of the block or of the records counted.
  std::size_t held = 1;
  if (s.blockSize > 0) {
    const auto into = static_cast<std::size_t>(s.located - s.block.get());
    held = (s.blockFilled - into) / s.recordLength;
  }
  held = std::min<std::size_t>(held, static_cast<std::size_t>(s.recordCount - n) + 1);
  run.bytes = {reinterpret_cast<const char*>(s.located), held * s.recordLength};
  run.count = static_cast<std::int32_t>(held);
  return RecordRead::kRead;
}

std::uint16_t Table::recordLength() const { return state_->recordLength; }

std::size_t Table::fieldOffset(std::size_t i) const {
  return i >= 1 && i <= state_->fieldCount ? state_->fieldOffsets[i] : 0;
}

RecordRead Table::readRecord(std::int32_t n) {
  if (const RecordRead r = state_->locate(n); r != RecordRead::kRead) return r;
  State& s = *state_;
  const unsigned char* record = s.located;
  std::size_t at = 1;  // byte 0 is the deletion flag
  for (std::uint16_t i = 1; i <= s.fieldCount; ++i) {
    // Up to 16 bytes go as one move; what lands past the text's length is
    // no part of it.
    const std::size_t length = s.copyLengths[i];
    char* to = s.fieldTexts.slots[i].bytes.data();
    if (length <= kShortCopy)
      std::memcpy(to, record + at, kShortCopy);
    else
      std::memcpy(to, record + at, length);
    at += length;
  }
  return RecordRead::kRead;
}

const ShortRead& Table::lastShortRead() const { return state_->lastShortRead; }

std::uint8_t Table::fieldNumber(const text::ShortString& name) const {
  char key[kNameSize];
  const std::size_t length = std::min(name.size(), kNameSize);
  for (std::size_t k = 0; k < length; ++k) key[k] = capitalOf(name[k]);
  const std::string_view wanted(key, length);
  std::uint8_t found = 0;
  for (std::uint16_t i = 1; i <= state_->fieldCount; ++i)
    if (state_->fieldInfo[i].name.view() == wanted) found = static_cast<std::uint8_t>(i);
  return found;
}

text::ShortString Table::fieldValue(const text::ShortString& name, std::uint8_t mode) const {
  return adjustText(state_->fieldTexts[fieldNumber(name)], mode);
}

const std::string& Table::path() const { return state_->path; }
std::int32_t Table::recordCount() const { return state_->recordCount; }
std::uint16_t Table::fieldCount() const { return state_->fieldCount; }
const inforec& Table::fieldInfo(std::size_t i) const {
  return i >= 1 && i <= state_->fieldCount ? state_->fieldInfo[i] : state_->fieldInfo[0];
}
const DbStr& Table::fieldTexts() const { return state_->fieldTexts; }

text::ShortString adjustText(const text::ShortString& text, std::uint8_t mode) {
  std::string_view s = text.view();
  switch (mode) {
    case kTrimLeading:
    case kTrimTrailing:
    case kTrimBoth: {
      if (mode != kTrimTrailing) {
        const std::size_t first = s.find_first_not_of(' ');
        s.remove_prefix(first == std::string_view::npos ? s.size() : first);
      }
      if (mode != kTrimLeading) {
        const std::size_t last = s.find_last_not_of(' ');
        s = s.substr(0, last == std::string_view::npos ? 0 : last + 1);
      }
      return text::ShortString(s);
    }
    case kCapitals:
    case kSmallLetters: {
      text::ShortString copy = text;
      for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = mode == kCapitals ? capitalOf(copy[i]) : smallOf(copy[i]);
      return copy;
    }
    default:
      return text;
  }
}

}  // namespace dbase
