// Read access to one dBase III table at a time, straight from the file: the
// table's shape from its header and field descriptors, one record at a time by
// its number, a field's number by its name and a field's text, trimmed or
// case-converted on request. Nothing is converted: every field is delivered as
// the bytes the file stores. The reader writes nothing; it answers by its
// results, except for a read that comes up short, which ends the run with the
// fatal read error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "app/short_string.h"

namespace dbase {

constexpr std::size_t kMaxFields = 60;
constexpr std::size_t kRecordBufferSize = 2048;

// The first 32 bytes of the file, field by field (little-endian on disk).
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

// One 32-byte field descriptor as stored.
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

// What the reader keeps of a field.
struct inforec {
  text::ShortString name;  // at most 10 bytes, as stored
  char fieldType = 0;
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
};

// The texts of one record's fields, numbered 1 to 60. Number 0 (and any
// number past 60) reads as the empty text.
struct DbStr {
  std::array<text::ShortString, kMaxFields + 1> slots{};

  const text::ShortString& operator[](std::size_t i) const {
    return i <= kMaxFields ? slots[i] : slots[0];
  }
};

// Opens fileName for reading and takes the table's shape from it. False when
// a table is already open (nothing changes), when the file cannot be opened
// or is not a regular file (a FIFO, a device or a directory is never waited
// on), or when it is no table this reader can read: more than 60 fields (a header
// length of 1984 or more, or below 32), a record longer than 2048 bytes, or
// fields that do not fit into the record after its deletion flag.
bool openTable(const text::ShortString& fileName);

// Reads record n (1 to the record count) into fieldTexts(); false, with the
// current record unchanged, when no table is open or n is out of range.
bool readRecord(std::int32_t n);

// The number of the field called name (compared by its first ten bytes, with
// a-z taken as capitals), the last one when several share it; 0 when none.
std::uint8_t fieldNumber(const text::ShortString& name);

// The current record's text of the field called name, through adjustText;
// the empty text when no field has the name.
text::ShortString fieldValue(const text::ShortString& name, std::uint8_t mode);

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

// Ends the work with the open table; harmless when none is open. The texts
// of the last record read stay as they are.
void closeTable();

// The reader's state, for reading only.
bool tableOpen();
std::uint16_t fieldCount();
// Field i (1 to fieldCount()); an empty entry for any other number.
const inforec& fieldInfo(std::size_t i);
const DbStr& fieldTexts();
// The name given to the latest open tried while no table was open.
const text::ShortString& tableFileName();
std::int32_t recordCount();

}  // namespace dbase
