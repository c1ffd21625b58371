// A dBase III table opened for reading, straight from the file: the table's
// shape from its header and field descriptors, one record at a time by its
// number, a field's number by its name and a field's text, trimmed or
// case-converted on request. Nothing is converted: every field is delivered
// as the bytes the file stores. The table is checked once, when it is
// opened; a read that comes up short (a file shorter than its header says)
// is reported to the caller, which decides what the user sees.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text/short_string.h"

namespace dbase {

constexpr std::size_t kMaxFields = 60;
constexpr std::size_t kRecordBufferSize = 2048;

// The file's header, its first 32 bytes, field by field (little-endian on
// disk).
struct hearec {
  std::uint8_t version = 0;
  std::uint8_t year = 0;  // of the last update, minus 1900
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  std::int32_t recordCount = 0;
  std::uint16_t headerLength = 0;  // bytes before record 1
  std::uint16_t recordLength = 0;  // deletion flag included
  std::array<std::uint32_t, 5> reserved{};
};
static_assert(sizeof(hearec) == 32);

// One field descriptor, 32 bytes, as stored.
struct idrec {
  std::array<char, 10> name{};  // padded with NUL bytes, none when ten long
  std::uint8_t nameEnd = 0;
  char fieldType = 0;
  std::int32_t dataAddress = 0;
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
  std::array<std::uint8_t, 14> reserved{};
};
static_assert(sizeof(idrec) == 32);

// What the reader keeps of a field's descriptor.
struct inforec {
  text::ShortString name;  // at most 10 bytes, as stored
  char fieldType = 0;
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
};

// The texts of one record's fields, numbered 1 to 60. Number 0 (and any
// number past 60) reads as the empty text.
struct DbStr {
  std::array<text::ShortString, kMaxFields + 1> slots;

  const text::ShortString& operator[](std::size_t i) const {
    return i <= kMaxFields ? slots[i] : slots[0];
  }
};

// A read that came up short: the file ends before the bytes its header
// promises.
struct ShortRead {
  std::uint64_t offset = 0;  // where the read began
  std::string what;          // "the header", "field descriptor 3", "record 12"
};

// Why a table cannot be opened.
struct OpenFailure {
  enum Kind {
    kCannotOpen,  // the file cannot be opened for reading: systemError says why
    kNotAFile,    // a directory, a FIFO or a device: never waited on
    kNotATable,   // no table this reader can read (see Table::open)
    kShortRead,   // the file ends within its header: shortRead says where
    kMisshapen,   // read strictly, the header does not describe the file: why says how
  } kind = kCannotOpen;
  int systemError = 0;
  ShortRead shortRead;
  std::string why;
};

// How a table is read. As declared, the header is taken as it comes and each
// record is read when it is asked for. Strictly, the header must describe
// its file: the header length is that of the header, the field descriptors
// and their terminator (with Visual FoxPro's 263-byte area after it for its
// versions, whose descriptors end at the terminator), the fields fill the
// record after its deletion flag, and the file holds every record the header
// counts (none counted below 0). In blocks, records are read blockSize bytes
// at a time, as a scan goes through them, in place of one read each.
struct Reading {
  bool strict = false;
  std::size_t blockSize = 0;  // 0: one read per record
};

struct Opening;

// What a read of a record came to.
enum class RecordRead {
  kRead,          // the record is the current one
  kNoSuchRecord,  // n is not from 1 to the record count; nothing changed
  kShortRead,     // the file does not hold the record in full (lastShortRead)
};

class Table {
 public:
  // Opens the file at path (any length) for reading and takes the table's
  // shape from it. It is no table this reader can read when it has more
  // than 60 fields (a header length of 1984 or more, or below 32), a record
  // longer than 2048 bytes, or fields that do not fit into the record after
  // its deletion flag. Read as declared, nothing else is examined: not the
  // version, the date, the descriptors' terminator, the field types, nor
  // whether the file is as long as the record count says.
  static Opening open(const std::string& path, Reading reading = {});

  // Owns its file, which closes with it; movable (a table moved from is only
  // to be destroyed or assigned to), not copyable.
  Table(Table&&) noexcept;
  Table& operator=(Table&&) noexcept;
  ~Table();

  // Reads record n into fieldTexts().
  [[nodiscard]] RecordRead readRecord(std::int32_t n);
  // Records n, n + 1, ... as they lie in the file, as many whole records as
  // the block read holds (one when the table is not read in blocks), without
  // copying their fields into fieldTexts, which stays as it was: a scan
  // looks at a field or two of each, field i of record n + k at
  // k · recordLength() + fieldOffset(i), and reads in full only the records
  // it wants. Valid until the next readRecord or recordRun.
  struct RecordRun {
    std::string_view bytes;
    std::int32_t count = 0;
  };
  [[nodiscard]] RecordRead recordRun(std::int32_t n, RecordRun& run);
  std::uint16_t recordLength() const;
  // Where field i begins in a record (after the deletion flag and the fields
  // before it); 0 for a number that is no field's.
  std::size_t fieldOffset(std::size_t i) const;
  // The read that came up short, after readRecord said kShortRead.
  const ShortRead& lastShortRead() const;

  // The number of the field called name (compared by its first ten bytes,
  // with a-z taken as capitals), the last one when several share it; 0 when
  // none.
  std::uint8_t fieldNumber(const text::ShortString& name) const;

  // The current record's text of the field called name, through adjustText;
  // the empty text when no field has the name.
  text::ShortString fieldValue(const text::ShortString& name, std::uint8_t mode) const;

  const std::string& path() const;
  std::int32_t recordCount() const;  // as the header says, possibly 0 or below
  std::uint16_t fieldCount() const;
  // Field i (1 to fieldCount()); an empty entry for any other number.
  const inforec& fieldInfo(std::size_t i) const;
  // The current record's texts, each exactly as wide as its field (blanks
  // before the first record is read).
  const DbStr& fieldTexts() const;

 private:
  struct State;
  explicit Table(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A table, or why there is none.
struct Opening {
  std::optional<Table> table;
  OpenFailure failure;  // when there is no table
};

// The modes of adjustText (and of fieldValue, which passes its text through
// it). Only the blank (0x20) counts as a blank, and only the letters a-z and
// A-Z change case; any other mode number leaves the text unchanged.
enum TextMode : std::uint8_t {
  kTrimLeading = 1,   // blanks at the start removed
  kTrimTrailing = 2,  // blanks at the end removed
  kTrimBoth = 3,      // blanks removed at both ends
  kCapitals = 4,      // a-z turned into A-Z
  kSmallLetters = 5,  // A-Z turned into a-z
};

// text with blanks removed or letters converted as mode (a TextMode, or any
// other number) says.
text::ShortString adjustText(const text::ShortString& text, std::uint8_t mode);

}  // namespace dbase
