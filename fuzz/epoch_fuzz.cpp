// libFuzzer target: whatever text is given as an epoch, parseEpoch says why
// it is none or gives a finite Besselian year within the years the programs
// take; the same text read twice gives the same year.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sky/epoch.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "epoch_fuzz: %s\n", what);
  std::abort();
}

// A fixed "now" (2026-12-24 0 h UTC as a Julian date), so that a run
// repeats.
constexpr long double kNow = 2461398.5L;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const sky::EpochReading r = sky::parseEpoch(text, kNow);
  if (!r.ok()) return 0;
  check(std::isfinite(r.year), "a year that is no finite number");
  check(r.year >= sky::kEarliestYear - 1 && r.year <= sky::kLatestYear + 1, "a year outside the years");
  check(sky::parseEpoch(text, kNow).year == r.year, "the same text read twice gives two years");
  return 0;
}
