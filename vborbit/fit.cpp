// vborbit fit MEASURES: the seven elements of an orbit fitted to one's own
// measures without a starting orbit (measures/fit.h), with their errors,
// written as text, CSV or JSON. The measures are read whole, at most
// kMostFittedMeasures of them.
#include <charconv>
#include <iostream>
#include <string_view>

#include "measures/fit.h"
#include "text/number_text.h"
#include "vborbit/common.h"
#include "vborbit/measures_file.h"

namespace vborbit {

#ifndef VBEPHEM_WITH_FIT
int runFit(const Common&, const Fit&) {
  return fail("this vborbit was built without Eigen (Debian: libeigen3-dev): it fits no orbits");
}
#else
namespace {

constexpr std::size_t kMostFittedMeasures = 100000;

// --period MIN:MAX in years; nothing after saying why it is none.
std::optional<measures::PeriodRange> periodRange(const std::string& text) {
  const std::size_t colon = text.find(':');
  const auto number = [](std::string_view s, double& x) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), x);
    return error == std::errc() && end == s.data() + s.size() && !s.empty();
  };
  measures::PeriodRange r;
  if (colon == std::string::npos || !number(std::string_view(text).substr(0, colon), r.shortest) ||
      !number(std::string_view(text).substr(colon + 1), r.longest)) {
    fail("--period takes MIN:MAX, the shortest and longest periods to search in years (10:80), not " + text);
    return std::nullopt;
  }
  return r;
}

// What a refusal of the fit says.
std::string refusal(const std::string& path, const measures::FitFailure& f, const std::optional<std::string>& period) {
  switch (f.why) {
    case measures::FitFailure::kTooFewMeasures:
      return path + ": " + std::to_string(f.count) + (f.count == 1 ? " measure" : " measures") +
             " to fit; seven elements need at least " + std::to_string(measures::kFewestMeasures);
    case measures::FitFailure::kNoSpan:
      return path + ": every measure has the same epoch: they span no time to fit a period to";
    case measures::FitFailure::kBadPeriodRange:
      return "--period " + period.value_or("") + ": the periods must be finite, with 0 < MIN < MAX and MIN at least " +
             text::shortestText(core::kShortestPeriod) + " y";
    case measures::FitFailure::kSearchTooWide:
      return "--period " + period.value_or("") + " asks for more than " + std::to_string(measures::kMostGridPeriods) +
             " periods of the grid for measures over this span: narrow it";
    case measures::FitFailure::kEccentricity:
      return path + ": the fit drives the eccentricity to " + text::formatFixed(f.eccentricity, 0, 4) + ", " +
             text::shortestText(measures::kHighestEccentricity) +
             " or more: these measures fix no orbit (a longer arc, or --period, may)";
    case measures::FitFailure::kUndetermined: break;
  }
  return path + ": the measures do not fix all seven elements: the fit has no finite covariance";
}

}  // namespace

int runFit(const Common& c, const Fit& f) {
  if (f.measures.empty()) return fail("no MEASURES file given");
  std::optional<measures::PeriodRange> periods;
  if (f.period && !(periods = periodRange(*f.period))) return kExitError;
  auto source = MeasuresFile::open(f.measures);
  if (!source) return kExitError;
  const measures::MeasureFile file = measures::readMeasures(
      source->fromTheStart(), kMostFittedMeasures,
      "it has more than " + std::to_string(kMostFittedMeasures) + " measures, more than a fit takes");
  if (!file.error.empty()) return fail(f.measures + ": " + file.error);
  for (const measures::BadRow& b : file.badRows)
    std::cerr << f.measures << ':' << b.line << ": " << b.reason << "; row skipped\n";
  if (file.measures.empty()) return fail(noMeasureIn(f.measures));
  const measures::FitOutcome outcome = measures::fitOrbit(file.measures, periods);
  if (!outcome.orbit) return fail(refusal(f.measures, *outcome.failure, f.period));
  const measures::FittedOrbit& o = *outcome.orbit;
  if (o.periodBeyondSpan)
    std::cerr << "vborbit: warning: the period " << text::formatFixed(o.elements.period, 0, 2)
              << " y is longer than the measures' span " << text::formatFixed(o.span, 0, 2)
              << " y: less than one revolution was seen, and P, e and a are poorly fixed\n";
  if (o.periodAtSearchEdge && o.searched)
    std::cerr << "vborbit: warning: the best period of the search lay at an end of the range searched ("
              << text::formatFixed(o.searched->shortest, 0, 2) << " to " << text::formatFixed(o.searched->longest, 0, 2)
              << " y); a wider --period may find a better orbit\n";
  std::size_t leftOut = 0;
  for (const measures::Measure& m : file.measures) leftOut += m.used ? 0 : 1;
  writeFit(std::cout, formatOf(c.format), FitReport{f.measures, o, leftOut});
  return finish();
}
#endif

}  // namespace vborbit
