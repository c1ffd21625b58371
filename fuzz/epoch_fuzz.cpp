// libFuzzer target: whatever text is given as an epoch, parseEpoch says why
// it is none or gives a finite Besselian year within the years the programs
// take; the same text read twice gives the same year. The same text as a
// plan's UTC time gives a finite Julian date or a reason, and as its site
// a place on the Earth or a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sky/epoch.h"
#include "sky/site.h"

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
  const sky::UtcReading utc = sky::parseUtc(text);
  check(!utc.ok() || std::isfinite(utc.julianDate), "a UTC time whose Julian date is no finite number");
  const sky::SiteReading site = sky::parseSite(text);
  check(!site.ok() || (std::fabs(site.site.latitude) <= 90 && std::fabs(site.site.longitude) <= 180 &&
                       site.site.height >= sky::kLowestHeight && site.site.height <= sky::kHighestHeight),
        "a site that is no place on Earth");
  check(site.ok() || !site.error.empty(), "a site refused without a reason");
  const sky::EpochReading r = sky::parseEpoch(text, kNow);
  if (!r.ok()) return 0;
  check(std::isfinite(r.year), "a year that is no finite number");
  check(r.year >= sky::kEarliestYear - 1 && r.year <= sky::kLatestYear + 1, "a year outside the years");
  check(sky::parseEpoch(text, kNow).year == r.year, "the same text read twice gives two years");
  return 0;
}
