// Writing a dBase III table, the form vbephem's catalogue takes, a piece at a
// time; text::writeFileAtomically puts it in place.
#pragma once

#include <cstdint>
#include <functional>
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

// The records of a table, in order: each call puts the next record's texts
// (one a field, in the fields' order; missing ones are blank) into record
// and returns true, or returns false when none is left.
using TableRecords = std::function<bool(std::vector<std::string>& record)>;

// The bytes of a dBase III file of recordCount records, a piece at a time,
// taking the records from records as it goes: the 32-byte header (version
// 3, the date, the record count, header and record lengths), one 32-byte
// descriptor a field, the terminator 0x0D, the records (a blank deletion
// flag, then each field padded with blanks to its length) and the
// end-of-file mark 0x1A. Every text fits its field (the caller sees to it);
// fields and records must outlive the pieces. Records that do not come to
// recordCount throw text::PiecesFailed.
text::FilePieces tablePieces(const std::vector<TableField>& fields, std::uint32_t recordCount, TableRecords records,
                             TableDate date);
// The same of records held whole.
text::FilePieces tablePieces(const std::vector<TableField>& fields, const std::vector<std::vector<std::string>>& records,
                             TableDate date);

}  // namespace vbcatalog
