// libFuzzer target: whatever bytes a foreign dBase table holds, vbcatalog's
// reader ends with the table's records or a reason, every record's texts of
// the widths its header gives, and what it copies is an orbit vbephem
// computes, written as a table of the layout vbephem reads.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/vbcatalog_checks.h"
#include "vbcatalog/dbase_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vbcatalog::DbaseLayout layout;
  fuzzcheck::Table table;
  long last = 0;
  const std::string error = vbcatalog::readDbase(in, layout, [&](vbcatalog::DbaseRecord&& record) {
    fuzzcheck::check(record.orbit.lineNumber > last, "record numbers do not rise");
    last = record.orbit.lineNumber;
    fuzzcheck::check(record.extras.size() == layout.extras.size(), "extras are not the fields carried over");
    for (std::size_t k = 0; k < record.extras.size(); ++k)
      fuzzcheck::check(record.extras[k].size() == layout.extras[k].length, "an extra text is not its field's width");
    fuzzcheck::take(vbcatalog::copyOrbit(record.orbit), table, record.extras);
  });
  if (!error.empty()) return 0;
  table.extras = layout.extras;
  fuzzcheck::writeAndCheck(table);
  return 0;
}
