// vbephem's one table: the catalogue opened for the run, read a record at a
// time. The table itself is a dbase::Table; this keeps it for the run, as
// the program always has, and gives its failures the program's forms: a
// second open while a table is open fails and changes nothing, a path is at
// most 255 bytes (a parameter's length), and a read that comes up short ends
// the run with the fatal read error, "Runtime error 100".
#pragma once

#include <cstdint>

#include "dbase/table.h"
#include "text/short_string.h"

namespace vbephem {

// Opens fileName for the run. False when a table is already open (nothing
// changes) or when fileName is no table dbase::Table::open can read.
bool openTable(const text::ShortString& fileName);

// Reads record n (1 to the record count) into fieldTexts(); false, with the
// current record unchanged, when no table is open or n is out of range.
bool readRecord(std::int32_t n);

// dbase::Table::fieldNumber and fieldValue of the open table; 0 and the
// empty text when none is open.
std::uint8_t fieldNumber(const text::ShortString& name);
text::ShortString fieldValue(const text::ShortString& name, std::uint8_t mode);

// Ends the work with the open table; harmless when none is open. The texts
// of the last record read stay as they are.
void closeTable();

// The run's table, for reading only: what dbase::Table says of it. While
// none is open there are no fields; the texts and the record count are the
// last table's.
bool tableOpen();
std::uint16_t fieldCount();
const dbase::inforec& fieldInfo(std::size_t i);
const dbase::DbStr& fieldTexts();
std::int32_t recordCount();
// The name given to the latest open tried while no table was open.
const text::ShortString& tableFileName();

}  // namespace vbephem
