// libFuzzer target: whatever bytes a file of measures holds, the reader ends
// (with an error, or at the end), every measure it gives has a finite epoch
// within the years, a position angle from 0 to 360 and a separation not
// below 0, and every row it gives has a line number past the one before.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "measures/measures.h"
#include "sky/epoch.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "measures_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  measures::MeasureReader reader(in);
  if (!reader.error().empty()) return 0;
  measures::Measure m;
  measures::BadRow bad;
  long last = 0;
  for (;;) {
    const auto row = reader.next(m, bad);
    if (row == measures::MeasureReader::kEnd) break;
    const long line = row == measures::MeasureReader::kMeasure ? m.line : bad.line;
    check(line > last, "rows out of order");
    last = line;
    if (row == measures::MeasureReader::kBadRow) {
      check(!bad.reason.empty(), "a bad row without a reason");
      continue;
    }
    check(std::isfinite(m.epoch) && m.epoch >= sky::kEarliestYear && m.epoch <= sky::kLatestYear, "epoch");
    check(m.theta >= 0 && m.theta <= 360, "theta outside 0 to 360");
    check(std::isfinite(m.rho) && m.rho >= 0, "rho");
    check(m.fields.size() == reader.columns().names.size(), "a measure's fields are not the header's columns");
  }
  return 0;
}
