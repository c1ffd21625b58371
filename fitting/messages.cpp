/*
 * Turns the reasons and figures of fits and sampling runs into English text for the user. The two
 * refusal functions switch on one reason and return one sentence, and a case that only breaks
 * takes the sentence after the switch. The two warning functions test their conditions in turn and
 * append to a list, so the order of the tests is the order the user reads, and an empty list means
 * nothing to warn of. The helpers at the top choose units and digits for both. Nothing is kept
 * between calls.
 */
#include "fitting/messages.h"

#include <algorithm>
#include <cmath>

#include "fitting/fit.h"
#include "fitting/grid_search.h"
#include "fitting/problem.h"
#include "fitting/sampling.h"
#include "sky/epoch.h"
#include "text/number_text.h"

namespace fitting {
namespace {

// A time of the fit's messages (a period, a span) in years to two
// decimals; under kShortestInYears, which two decimals make 0.00, in days
// to three significant digits.
constexpr double kShortestInYears = 0.005;
// The floor of log10 is the power of ten of the leading digit: 0.05 days gives -2, hence 4
// decimals and "0.0500". The clamp keeps two decimals for longer times, such as the far end of a
// range, and at most 12 for minute ones. Zero and negative values skip the logarithm, which has no
// finite value for them.
std::string daysText(double years) {
  const double days = static_cast<double>(static_cast<long double>(years) * sky::kTropicalYearDays);
  const int decimals = days > 0 ? std::clamp(2 - static_cast<int>(std::floor(std::log10(days))), 2, 12) : 2;
  return text::formatFixed(days, 0, decimals);
}
// The sign is ignored in the choice of unit. As an example, 0.004 years is under the limit and
// reads "1.46 d", where two decimals of a year would have shown 0.00.
std::string timeText(double years) {
  return std::fabs(years) < kShortestInYears ? daysText(years) + " d" : text::formatFixed(years, 0, 2) + " y";
}
// "A to B y", or both in days where A is under kShortestInYears.
std::string periodsText(const PeriodRange& r) {
  // The shorter end picks the unit for both, so that a range never mixes days and years: 0.004 to
  // 1 year reads "1.46 to 365.24 d".
  if (std::fabs(r.shortest) < kShortestInYears) return daysText(r.shortest) + " to " + daysText(r.longest) + " d";
  return text::formatFixed(r.shortest, 0, 2) + " to " + text::formatFixed(r.longest, 0, 2) + " y";
}

// x rounded up to three significant digits.
double roundedUp(double x) {
  // unit is the place value of the third significant digit. For x = 0.012341 it is 1e-4, x / unit
  // is 123.41, and the result 0.0124. Rounding to the nearest would give 0.0123, less than x, and
  // the MIN proposed to the user would then fall short of the bound it must meet. x must be above
  // 0 for the logarithm.
  const long double unit = std::pow(10.0L, std::floor(std::log10(static_cast<long double>(x))) - 2);
  return static_cast<double>(std::ceil(x / unit) * unit);
}

// χ²/ν beyond which measures with their own errors are not fitted as
// those errors say: for ν of 10 or more, a chance below 1e-3 (real
// measures' errors, often somewhat too small, give 1 to 2). An orbit at an
// alias of the true period, a multiple of it, comes out at some 5 to 10.
constexpr double kPoorFit = 3;

// "lines 12, 30" of measures; "line 12" of one.
std::string linesText(const std::vector<Handled>& measures) {
  // An empty list gives "lines " with nothing after it, so callers should have at least one
  // measure to name.
  std::string s = measures.size() == 1 ? "line " : "lines ";
  for (std::size_t k = 0; k < measures.size(); ++k) s += (k > 0 ? ", " : "") + std::to_string(measures[k].line);
  return s;
}

}  // namespace

// Which fields of f are read depends on why: count, span, eccentricity or searched. Sentences
// about the measures open with path, those about the periods asked for with periodAsked.
std::string refusalText(const std::string& path, const FitFailure& f, const std::string& periodAsked,
                        const std::string& periodOption) {
  switch (f.why) {
    case FitFailure::kTooFewMeasures:
      return path + ": " + std::to_string(f.count) + (f.count == 1 ? " measure" : " measures") +
             " to fit; seven elements need at least " + std::to_string(kFewestMeasures);
    case FitFailure::kNoSpan:
      // A span of 0 has a sentence of its own, since "only 0.00 d" would hide the plain cause, one
      // epoch shared by the measures.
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
      // Here searched holds a range to propose, not the one refused: its shortest period, rounded
      // up, and its longest are joined into an option the user can paste, such as "--period
      // 0.0124:50". Without it only the grid's limit can be named.
      if (f.searched) {
        const std::string shortest = text::shortestText(roundedUp(f.searched->shortest));
        return periodAsked + " asks for too wide a search for " + std::to_string(f.count) +
               " measures over this span: a MIN of " + shortest + " y or more keeps it within bounds (" +
               periodOption + " " + shortest + ":" + text::shortestText(f.searched->longest) + ")";
      }
      return periodAsked + " asks for more than " + std::to_string(kMostGridPeriods) +
             " periods of the grid for measures over this span: narrow it";
    case FitFailure::kEccentricity:
      // searched tells a fit from the grid apart from one that began at a given start, and the
      // advice follows: another range or a start for the first, another start or the search for
      // the second.
      return path + ": the fit drives the eccentricity to " + text::formatFixed(f.eccentricity, 0, 4) + ", " +
             text::shortestText(kHighestEccentricity) + " or more: these measures fix no orbit" +
             (f.searched ? " with a period from " + periodsText(*f.searched) + " (another " + periodOption + ", a start"
                         : " from this start (another start, the search without one") +
             " or a longer arc may)";
    case FitFailure::kPeriodLeft:
      return path + ": every refinement from the grid's best nodes ran out of the periods searched" +
             (f.searched ? " (" + periodsText(*f.searched) + ")" : std::string()) +
             ": these measures fix no orbit there (another " + periodOption + ", a start or a longer arc may)";
    case FitFailure::kFixedWithoutStart:
      return "--fix holds elements at the start's values: give STAR or --elements to start from";
    // The sentence after the switch serves this reason. Since there is no default label, a
    // compiler can warn when a new reason is added without a case.
    case FitFailure::kUndetermined: break;
  }
  return path + ": the measures do not fix all seven elements: the fit has no finite covariance";
}

// fit.outcome.orbit must be set: it is dereferenced without a test, so this may be called only for
// a fit that gave an orbit.
std::vector<std::string> warningsOf(const MeasuresFit& fit, const std::string& periodOption) {
  const FittedOrbit& o = *fit.outcome.orbit;
  std::vector<std::string> w;
  if (o.periodBeyondSpan)
    w.push_back("the period " + timeText(o.elements.period) + " is longer than the measures' span " + timeText(o.span) +
                ": less than one revolution was seen, and P, e and a are poorly fixed");
  // Both ends count as inside. A period outside silences the warning about the edge of the search
  // below, as the two would give the user different accounts of the same range.
  const bool outsideSearch =
      o.searched && !(o.elements.period >= o.searched->shortest && o.elements.period <= o.searched->longest);
  if (outsideSearch)
    w.push_back("the period " + timeText(o.elements.period) + " lies outside the range searched (" +
                periodsText(*o.searched) + "): the refinement took it there from the grid's best node");
  else if (o.periodAtSearchEdge && o.searched)
    w.push_back("the best period of the search lay at an end of the range searched (" +
                periodsText(*o.searched) + "); a wider " + periodOption + " may find a better orbit");
  // robustInstead picks the ending: either Cauchy's loss already took the place of least squares,
  // and the option to leave the outliers out is named, or the orbit itself is in doubt and another
  // search or start is advised.
  if (o.unhandledFlags > 0)
    w.push_back(std::to_string(o.unhandledFlags) + " of the " + std::to_string(o.count) +
                " measures stand off the first orbit as flips or outliers (" + linesText(fit.notHandled) +
                "), too many to be that: none was corrected or left out" +
                (fit.robustInstead ? ", and the orbit was fitted with Cauchy's loss, which weighs them little, in "
                                     "place of least squares (--outliers leave-out leaves the outliers out)"
                                   : ", and the orbit may be poor (another " + periodOption +
                                         ", or a start, may find a better one)"));
  // With the measures' own errors, χ²/ν far above 1 says that the orbit
  // does not fit them as they claim to be known.
  if (!o.errorsScaled && o.reducedChiSquare > kPoorFit)
    w.push_back("\u03c7\u00b2/\u03bd = " + text::formatFixed(o.reducedChiSquare, 0, 1) +
                ": the orbit does not fit the measures within their sigma_theta and sigma_rho (a measure kept that "
                "should not be, errors given too small, or another orbit than theirs: another " + periodOption +
                (o.loss == LossKind::kCauchy ? " or a start" : ", a start or --loss cauchy") +
                " may find a better one)");
  // At i = 0 the position angle is Ω + ω + ν, with ν the true anomaly, and at 180° it is Ω − ω −
  // ν. Hence the sum is named below 90° and the difference above.
  if (o.faceOn)
    w.push_back("i = " + text::formatFixed(o.elements.inclination, 0, 2) + "\u00b0 is within " +
                text::shortestText(kFaceOnTolerance) +
                "\u00b0 (or twice its error) of a face-on orbit: \u03a9 and \u03c9 are fixed only as their " +
                (o.elements.inclination < 90 ? "sum" : "difference") + ", each alone poorly");
  // With cos i = 0 the position angle can only be Ω or Ω + 180°: it tells the side the companion
  // is on and nothing of how far it has moved.
  if (o.edgeOn)
    w.push_back("i = " + text::formatFixed(o.elements.inclination, 0, 2) + "\u00b0 is within " +
                text::shortestText(kEdgeOnTolerance) +
                "\u00b0 (or twice its error) of an edge-on orbit: the companion moves to and fro along a line, \u03b8 takes "
                "two values only, and e, \u03c9 and T0 rest on \u03c1 alone");
  return w;
}

// o is put directly before the option names, so "--" makes "--period" of "period".
std::string sampleRefusalText(const std::string& path, const SampleFailure& f, const std::string& o) {
  switch (f.why) {
    case SampleFailure::kMeasures:
      // f.fit may be empty and is tested before each read. An empty one, and any reason but the
      // two tested, ends in the sentence about too short a span, so another reason that can arrive
      // here needs a test of its own.
      if (f.fit && f.fit->why == FitFailure::kTooFewMeasures)
        return path + ": " + std::to_string(f.fit->count) + (f.fit->count == 1 ? " measure" : " measures") +
               " to sample from; the samples need at least " + std::to_string(kFewestSampledMeasures);
      if (f.fit && f.fit->why == FitFailure::kNoMotion)
        return path + ": every measure gives the same theta and rho: the companion shows no motion";
      return path + ": the measures span too short a time to sample a period from";
    case SampleFailure::kNoSigmas:
      return path + ": not every used measure gives sigma_theta and sigma_rho: the samples need each measure's errors "
                    "for their likelihood (a column of them, or WDS records with their technique errors)";
    // priors holds the rest of the sentence and has to read on from the colon.
    case SampleFailure::kPriors: return std::string("the priors cannot be sampled: ") + f.priors;
    case SampleFailure::kNoStart:
      return path + ": the grid finds no orbit within the priors to start the ensemble from (" + o + "method thiele-innes "
                    "needs none)";
    case SampleFailure::kVelocityErrors:
      return path + ": not every radial velocity gives its error: the samples need each velocity's error for their "
                    "likelihood (a column rv_err)";
    case SampleFailure::kVelocitiesThieleInnes:
      return path + ": the Thiele-Innes sampler takes no radial velocities: sample them with " + o + "method ensemble";
    case SampleFailure::kNoVelocityFit:
      return path + ": the fit with the radial velocities finds no orbit to start the ensemble from";
    case SampleFailure::kNoWeight: break;
  }
  return path + ": no orbit drawn from the priors fits the measures at all: widen " + o + "period or " + o + "semiaxis";
}

std::vector<std::string> sampleWarningsOf(const SampleRun& run, std::size_t asked, const std::string& o) {
  const Convergence& c = run.convergence;
  std::vector<std::string> w;
  // Without a degree of freedom χ²/ν would divide by zero, so the test is passed over. A χ² of 40
  // with 10 degrees gives 4.0, above kPoorFit, and warns.
  if (run.freedom > 0 && run.best.chiSquare / static_cast<double>(run.freedom) > kPoorFit)
    w.push_back("the orbit of greatest likelihood has \u03c7\u00b2/\u03bd = " +
                text::formatFixed(run.best.chiSquare / static_cast<double>(run.freedom), 0, 1) +
                ": the samples do not fit the measures within their errors (priors that leave their orbit out, "
                "or errors given too small: another " + o + "period may find it)");
  const std::string effective = text::formatFixed(c.effective, 0, 0);
  if (c.method == SampleMethod::kThieleInnes && !c.enough)
    w.push_back("only " + effective + " effective samples of the " + std::to_string(asked) + " sought in " +
                std::to_string(c.draws) + " draws: the intervals are uncertain (narrower priors, or " + o +
                "method ensemble for an arc of a revolution or more)");
  // The effective number of an ensemble rests on its autocorrelation time. Where that time is
  // unreliable the number is too, so this warning takes the place of the one that compares it with
  // the number sought.
  if (c.method == SampleMethod::kEnsemble && !c.autocorrelationReliable)
    w.push_back("the chain is shorter than 50 autocorrelation times: it may not have converged, and its " + effective +
                " effective samples are uncertain (more " + o + "steps)");
  else if (c.method == SampleMethod::kEnsemble && !c.enough)
    w.push_back("only " + effective + " effective samples of the " + std::to_string(asked) + " sought (more " + o + "steps)");
  // A low acceptance means that walkers mostly stay where they are, a high one that their steps
  // are too short to explore. Exactly 0.1 and 0.9 raise no warning.
  if (c.method == SampleMethod::kEnsemble && (c.acceptance < 0.1 || c.acceptance > 0.9))
    w.push_back("the acceptance " + text::formatFixed(c.acceptance, 0, 3) +
                " lies outside 0.1 to 0.9: the walkers move poorly");
  return w;
}

}  // namespace fitting
