// Writing a dBase III table, the form vbephem's catalogue takes, a piece at a
// time; text::writeFileAtomically puts it in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/file_write.h"

namespace vbcatalog {

struct TableField {
  std::string name;        // at most 10 bytes
  char type = 'C';         // 'C' (left-aligned) or 'N' (right-aligned)
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
};

struct TableDate {
  int year = 1900, month = 1, day = 1;
};

// The bytes of a dBase III file, a piece at a time: the 32-byte header
// (version 3, the date, the record count, header and record lengths), one
// 32-byte descriptor a field, the terminator 0x0D, the records (a blank
// deletion flag, then each field padded with blanks to its length) and the
// end-of-file mark 0x1A. Every text fits its field (the caller sees to it);
// fields and records must outlive the pieces.
text::FilePieces tablePieces(const std::vector<TableField>& fields, const std::vector<std::vector<std::string>>& records,
                   TableDate date);

}  // namespace vbcatalog
