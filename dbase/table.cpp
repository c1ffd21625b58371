#include "dbase/table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "app/run_end.h"
#include "dbase/file_layout.h"

namespace dbase {
namespace {

using layout::kDescriptorSize;
using layout::kHeaderSize;
constexpr std::size_t kNameSize = 10;

bool isOpen = false;
text::ShortString fileName_;
int fd = -1;
std::int32_t recordCount_ = 0;
std::uint16_t headerLength = 0;
std::uint16_t recordLength = 0;
std::uint16_t fieldCount_ = 0;
std::array<inforec, kMaxFields + 1> fieldInfo_{};  // entry 0 stays empty
DbStr fieldTexts_{};
// A short field is copied as one 16-byte move (see readRecord), which may
// read up to 15 bytes past the record's end: the buffer has room for them.
constexpr std::size_t kShortCopy = 16;
std::array<unsigned char, kRecordBufferSize + kShortCopy> recordBuffer{};
// The fields' lengths again, as the copies' sizes. Held in a full word, not
// in the text's 8-bit length, so that the compiler does not know them to be
// below 256: a copy of such a length it turns into `rep movsq`, whose start-up
// on some processors (a Zen 1) costs more than a whole record of short fields.
std::array<std::size_t, kMaxFields + 1> copyLengths{};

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

// The run ends here. The reader is closed first, so that a driver which takes
// the end of the run over finds it in a sound state.
[[noreturn]] void readFailed(std::uint64_t offset, std::string_view what) {
  closeTable();
  run::readError(fileName_.view(), offset, what);
}

// One read of size bytes at offset; false when it comes up short.
bool readAt(void* into, std::size_t size, std::uint64_t offset) {
  ssize_t got;
  do {
    got = pread(fd, into, size, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got >= 0 && static_cast<std::size_t>(got) == size;
}

bool openForReading(const text::ShortString& name) {
  char path[text::kMaxLength + 1];
  std::memcpy(path, name.bytes.data(), name.size());
  path[name.size()] = '\0';
  // Non-blocking, so that a FIFO or a device cannot hold the open up; only a
  // regular file is a table (a directory opens on Linux but cannot be read
  // as a file). The flag changes nothing for reads of a regular file.
  fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fd = -1;
    return false;
  }
  return true;
}

void refuseOpen() {
  close(fd);
  fd = -1;
  fieldCount_ = 0;
}

}  // namespace

bool openTable(const text::ShortString& name) {
  if (isOpen) return false;
  fileName_ = name;
  if (!openForReading(name)) return false;

  unsigned char raw[kHeaderSize];
  if (!readAt(raw, sizeof raw, 0)) readFailed(0, "the header");
  const hearec header = decodeHeader(raw);
  recordCount_ = header.recordCount;
  headerLength = header.headerLength;
  recordLength = header.recordLength;

  // The descriptors fill the header after its first 32 bytes, which take the
  // room of one descriptor; a header shorter than 32 bytes makes the count
  // negative, which is refused like too many.
  static_assert(kHeaderSize == kDescriptorSize);
  const int fields = headerLength / static_cast<int>(kDescriptorSize) - 1;
  if (fields < 0 || fields > static_cast<int>(kMaxFields)) {
    refuseOpen();
    return false;
  }

  int fieldBytes = 0;
  for (int i = 1; i <= fields; ++i) {
    unsigned char d[kDescriptorSize];
    const std::uint64_t offset = kHeaderSize + kDescriptorSize * static_cast<std::uint64_t>(i - 1);
    if (!readAt(d, sizeof d, offset)) readFailed(offset, "field descriptor " + std::to_string(i));
    fieldInfo_[i] = keptOf(decodeDescriptor(d));
    fieldBytes += fieldInfo_[i].length;
  }
  // The record must fit the buffer, and every field must lie within it,
  // after its deletion flag (so a record has at least that byte).
  if (recordLength > kRecordBufferSize || fieldBytes > recordLength - 1) {
    refuseOpen();
    return false;
  }

  // Each text takes its field's width for good (blanks until a record is
  // read); the slots past the last field hold nothing.
  fieldCount_ = static_cast<std::uint16_t>(fields);
  for (std::size_t i = 1; i <= kMaxFields; ++i) {
    text::ShortString& t = fieldTexts_.slots[i];
    t.length = i <= fieldCount_ ? fieldInfo_[i].length : 0;
    copyLengths[i] = t.length;
    std::memset(t.bytes.data(), ' ', t.length);
  }
  isOpen = true;
  return true;
}

bool readRecord(std::int32_t n) {
  if (!isOpen || n < 1 || n > recordCount_) return false;
  const std::uint64_t offset =
      headerLength + static_cast<std::uint64_t>(n - 1) * recordLength;
  if (!readAt(recordBuffer.data(), recordLength, offset))
    readFailed(offset, "record " + std::to_string(n));

  std::size_t at = 1;  // byte 0 is the deletion flag
  for (std::uint16_t i = 1; i <= fieldCount_; ++i) {
    // Up to 16 bytes go as one move; what lands past the text's length is
    // no part of it.
    const std::size_t length = copyLengths[i];
    char* to = fieldTexts_.slots[i].bytes.data();
    if (length <= kShortCopy)
      std::memcpy(to, recordBuffer.data() + at, kShortCopy);
    else
      std::memcpy(to, recordBuffer.data() + at, length);
    at += length;
  }
  return true;
}

std::uint8_t fieldNumber(const text::ShortString& name) {
  const text::ShortString key = adjustText(name.view().substr(0, kNameSize), kCapitals);
  std::uint8_t found = 0;
  for (std::uint16_t i = 1; i <= fieldCount_; ++i)
    if (fieldInfo_[i].name == key) found = static_cast<std::uint8_t>(i);
  return found;
}

text::ShortString fieldValue(const text::ShortString& name, std::uint8_t mode) {
  return adjustText(fieldTexts_[fieldNumber(name)], mode);
}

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
      // A letter and its capital differ in bit 5 only.
      const char from = mode == kCapitals ? 'a' : 'A';
      for (std::size_t i = 0; i < copy.size(); ++i)
        if (copy[i] >= from && copy[i] <= from + 25) copy[i] = static_cast<char>(copy[i] ^ 0x20);
      return copy;
    }
    default:
      return text;
  }
}

void closeTable() {
  if (fd >= 0) close(fd);
  fd = -1;
  fieldCount_ = 0;
  isOpen = false;
}

bool tableOpen() { return isOpen; }
std::uint16_t fieldCount() { return fieldCount_; }
const inforec& fieldInfo(std::size_t i) {
  return i >= 1 && i <= fieldCount_ ? fieldInfo_[i] : fieldInfo_[0];
}
const DbStr& fieldTexts() { return fieldTexts_; }
const text::ShortString& tableFileName() { return fileName_; }
std::int32_t recordCount() { return recordCount_; }

}  // namespace dbase
