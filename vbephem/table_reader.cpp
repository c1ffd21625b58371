#include "vbephem/table_reader.h"

#include <optional>
#include <string>

#include "vbephem/run_end.h"

namespace vbephem {
namespace {

std::optional<dbase::Table> table;
text::ShortString fileName;
// The texts of the last record read stay after the close, belonging to no
// table; before the first open they are empty.
dbase::DbStr closedTexts{};
std::int32_t closedRecordCount = 0;  // as the header said, meaning nothing until the next open
const dbase::inforec kNoField{};

// The run ends here. The table is closed first, so that a driver which takes
// the end of the run over finds the reader in a sound state.
[[noreturn]] void readFailed(dbase::ShortRead failure) {  // a copy: the table it came from is closed here
  closeTable();
  readError(fileName.view(), failure.offset, failure.what);
}

}  // namespace

bool openTable(const text::ShortString& name) {
  if (table) return false;
  fileName = name;
  dbase::Opening opening = dbase::Table::open(name.str());
  if (opening.failure.kind == dbase::OpenFailure::kShortRead && !opening.table)
    readFailed(opening.failure.shortRead);
  if (!opening.table) return false;
  table = std::move(opening.table);
  return true;
}

bool readRecord(std::int32_t n) {
  if (!table) return false;
  switch (table->readRecord(n)) {
    case dbase::RecordRead::kRead: return true;
    case dbase::RecordRead::kNoSuchRecord: return false;
    case dbase::RecordRead::kShortRead: readFailed(table->lastShortRead());
  }
  return false;
}

std::uint8_t fieldNumber(const text::ShortString& name) { return table ? table->fieldNumber(name) : 0; }

text::ShortString fieldValue(const text::ShortString& name, std::uint8_t mode) {
  return table ? table->fieldValue(name, mode) : text::ShortString();
}

void closeTable() {
  if (!table) return;
  closedTexts = table->fieldTexts();
  closedRecordCount = table->recordCount();
  table.reset();
}

bool tableOpen() { return table.has_value(); }
std::uint16_t fieldCount() { return table ? table->fieldCount() : 0; }
const dbase::inforec& fieldInfo(std::size_t i) { return table ? table->fieldInfo(i) : kNoField; }
const dbase::DbStr& fieldTexts() { return table ? table->fieldTexts() : closedTexts; }
std::int32_t recordCount() { return table ? table->recordCount() : closedRecordCount; }
const text::ShortString& tableFileName() { return fileName; }

}  // namespace vbephem
