// Writing a dBase III table, whole, in one go: the form vbephem's catalogue
// takes. The file is built under a temporary name in the target's folder and
// renamed into place only when complete, so a failure never leaves a
// half-written table nor harms one that is already there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace catalog {

struct TableField {
  std::string name;        // at most 10 bytes
  char type = 'C';         // 'C' (left-aligned) or 'N' (right-aligned)
  std::uint8_t length = 0;
  std::uint8_t decimals = 0;
};

struct TableDate {
  int year = 1900, month = 1, day = 1;
};

// The pieces of a file, in order: each call puts the next piece into piece
// and returns true, or returns false when none is left.
using Pieces = std::function<bool(std::string& piece)>;

// The bytes of a dBase III file, a piece at a time: the 32-byte header
// (version 3, the date, the record count, header and record lengths), one
// 32-byte descriptor a field, the terminator 0x0D, the records (a blank
// deletion flag, then each field padded with blanks to its length) and the
// end-of-file mark 0x1A. Every text fits its field (the caller sees to it);
// fields and records must outlive the pieces.
Pieces tablePieces(const std::vector<TableField>& fields, const std::vector<std::vector<std::string>>& records,
                   TableDate date);

// Writes the pieces to path atomically: a new file made with mkstemp in
// path's folder, written, flushed to the disk and renamed onto path. The new
// file takes the permission bits of the file it replaces, or those the umask
// leaves of 0666 when there is none. SIGINT, SIGTERM or SIGHUP while the new
// file exists remove it before the signal ends the process. Returns the
// empty text on success, else what failed (the temporary file is removed).
std::string writeFileAtomically(const std::string& path, const Pieces& pieces);

}  // namespace catalog
