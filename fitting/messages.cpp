#include "fitting/messages.h"

#include <algorithm>
#include <cmath>

#include "fitting/grid_search.h"
#include "fitting/problem.h"
#include "sky/epoch.h"
#include "text/number_text.h"

namespace fitting {
namespace {

// A time of the fit's messages (a period, a span) in years to two
// decimals; under kShortestInYears, which two decimals make 0.00, in days
// to three significant digits.
constexpr double kShortestInYears = 0.005;
std::string daysText(double years) {
  const double days = static_cast<double>(static_cast<long double>(years) * sky::kTropicalYearDays);
  const int decimals = days > 0 ? std::clamp(2 - static_cast<int>(std::floor(std::log10(days))), 2, 12) : 2;
  return text::formatFixed(days, 0, decimals);
}
std::string timeText(double years) {
  return std::fabs(years) < kShortestInYears ? daysText(years) + " d" : text::formatFixed(years, 0, 2) + " y";
}
// "A to B y", or both in days where A is under kShortestInYears.
std::string periodsText(const PeriodRange& r) {
  if (std::fabs(r.shortest) < kShortestInYears) return daysText(r.shortest) + " to " + daysText(r.longest) + " d";
  return text::formatFixed(r.shortest, 0, 2) + " to " + text::formatFixed(r.longest, 0, 2) + " y";
}

// χ²/ν beyond which measures with their own errors are not fitted as
// those errors say: for ν of 10 or more, far beyond chance.
constexpr double kPoorFit = 10;

}  // namespace

std::string refusalText(const std::string& path, const FitFailure& f, const std::string& periodAsked,
                        const std::string& periodOption) {
  switch (f.why) {
    case FitFailure::kTooFewMeasures:
      return path + ": " + std::to_string(f.count) + (f.count == 1 ? " measure" : " measures") +
             " to fit; seven elements need at least " + std::to_string(kFewestMeasures);
    case FitFailure::kNoSpan:
      if (f.span > 0)
        return path + ": the measures span only " + timeText(f.span) + ", less than " +
               timeText(kShortestSpan) + ": too short a time to fit a period to";
      return path + ": every measure has the same epoch: they span no time to fit a period to";
    case FitFailure::kNoMotion:
      return path + ": every measure gives the same theta and rho: the companion shows no motion to fit an orbit to";
    case FitFailure::kBadPeriodRange:
      return periodAsked + ": the periods must be finite, with 0 < MIN < MAX and MIN at least " +
             text::shortestText(core::kShortestPeriod) + " y";
    case FitFailure::kSearchTooWide:
      return periodAsked + " asks for more than " + std::to_string(kMostGridPeriods) +
             " periods of the grid for measures over this span: narrow it";
    case FitFailure::kEccentricity:
      return path + ": the fit drives the eccentricity to " + text::formatFixed(f.eccentricity, 0, 4) + ", " +
             text::shortestText(kHighestEccentricity) + " or more: these measures fix no orbit" +
             (f.searched ? " with a period from " + periodsText(*f.searched) + " (another " + periodOption + ", a start"
                         : " from this start (another start, the search without one") +
             " or a longer arc may)";
    case FitFailure::kUndetermined: break;
  }
  return path + ": the measures do not fix all seven elements: the fit has no finite covariance";
}

std::vector<std::string> warningsOf(const FittedOrbit& o, const std::string& periodOption) {
  std::vector<std::string> w;
  if (o.periodBeyondSpan)
    w.push_back("the period " + timeText(o.elements.period) + " is longer than the measures' span " + timeText(o.span) +
                ": less than one revolution was seen, and P, e and a are poorly fixed");
  const bool outsideSearch =
      o.searched && !(o.elements.period >= o.searched->shortest && o.elements.period <= o.searched->longest);
  if (outsideSearch)
    w.push_back("the period " + timeText(o.elements.period) + " lies outside the range searched (" +
                periodsText(*o.searched) + "): the refinement took it there from the grid's best node");
  else if (o.periodAtSearchEdge && o.searched)
    w.push_back("the best period of the search lay at an end of the range searched (" +
                periodsText(*o.searched) + "); a wider " + periodOption + " may find a better orbit");
  if (o.unhandledFlags > 0)
    w.push_back(std::to_string(o.unhandledFlags) + " of the " + std::to_string(o.count) +
                " measures stand off the first orbit as flips or outliers, too many to be that: none was corrected "
                "or left out, and the orbit may be poor (another " + periodOption + ", or a start, may find a better one)");
  // With the measures' own errors, χ²/ν far above 1 says that the orbit
  // does not fit them as they claim to be known.
  if (!o.errorsScaled && o.reducedChiSquare > kPoorFit)
    w.push_back("\u03c7\u00b2/\u03bd = " + text::formatFixed(o.reducedChiSquare, 0, 1) +
                ": the orbit does not fit the measures within their sigma_theta and sigma_rho (a measure kept that "
                "should not be, or errors given too small)");
  if (o.faceOn)
    w.push_back("i = " + text::formatFixed(o.elements.inclination, 0, 2) + "\u00b0 is within " +
                text::shortestText(kFaceOnTolerance) +
                "\u00b0 (or twice its error) of a face-on orbit: \u03a9 and \u03c9 are fixed only as their " +
                (o.elements.inclination < 90 ? "sum" : "difference") + ", each alone poorly");
  if (o.edgeOn)
    w.push_back("i = " + text::formatFixed(o.elements.inclination, 0, 2) + "\u00b0 is within " +
                text::shortestText(kEdgeOnTolerance) +
                "\u00b0 (or twice its error) of an edge-on orbit: the companion moves to and fro along a line, \u03b8 takes "
                "two values only, and e, \u03c9 and T0 rest on \u03c1 alone");
  return w;
}


}  // namespace fitting
