#include "fitting/fit.h"

#include <cmath>
#include <utility>

#include "fitting/grid_search.h"
#include "fitting/levenberg_marquardt.h"
#include "fitting/loss.h"
#include "fitting/outcome.h"
#include "fitting/problem.h"
#include "fitting/visual_model.h"

namespace fitting {
namespace {

// The starts of the refinement from the grid's.
std::vector<Vector> startsOf(const Model& model, const Search& search) {
  std::vector<Vector> starts;
  for (const core::OrbitalElements& e : search.starts) starts.push_back(model.parametersOf(e));
  return starts;
}

// A fit's orbit as the grid's search gave it.
void searched(FitOutcome& outcome, const Search& search) {
  if (!outcome.orbit) return;
  outcome.orbit->searched = search.range;
  outcome.orbit->nodes = search.nodes;
  outcome.orbit->periodAtSearchEdge = search.atEdge;
}

}  // namespace

FitOutcome refineOrbit(const std::vector<measures::Measure>& measures, const core::OrbitalElements& start,
                       const FixedElements& fixed) {
  const VisualModel model;
  Problem p = problemOf(measures);
  p.fixed = fixed;
  if (const auto failure = whyNoFit(p.points)) return {std::nullopt, failure};
  const Loss& loss = lossOf(LossKind::kLeastSquares);
  return outcomeOf(model, p, bestRefinement(model, p, {model.parametersOf(start)}, loss, 1), loss.kind());
}

FitOutcome fitOrbit(const std::vector<measures::Measure>& measures, const std::optional<PeriodRange>& periods,
                    unsigned threads) {
  const VisualModel model;
  Problem p = problemOf(measures);
  if (const auto failure = whyNoFit(p.points)) return {std::nullopt, failure};
  const Search search = searchGrid(p.points, periods, threads);
  if (search.failure) return {std::nullopt, search.failure};
  p.periods = search.range;
  const Loss& loss = lossOf(LossKind::kLeastSquares);
  FitOutcome outcome = outcomeOf(model, p, bestRefinement(model, p, startsOf(model, search), loss, threads), loss.kind());
  searched(outcome, search);
  return outcome;
}

MeasuresFit fitMeasures(const std::vector<measures::Measure>& measures, const FitOptions& options) {
  const VisualModel model;
  MeasuresFit fit;
  Search search;
  const auto problem = [&](const std::vector<measures::Measure>& taken) {
    Problem p = problemOf(taken);
    p.fixed = options.fixed;
    if (!options.start) p.periods = search.range;
    return p;
  };
  Problem given = problem(measures);
  if (const auto failure = whyNoFit(given.points)) {
    fit.outcome.failure = failure;
    return fit;
  }
  if (fixedCount(options.fixed) > 0 && !options.start) {
    fit.outcome.failure = FitFailure{FitFailure::kFixedWithoutStart, given.points.size(), 0, std::nullopt};
    return fit;
  }
  std::vector<Vector> starts;
  if (options.start) {
    starts.push_back(model.parametersOf(*options.start));
  } else {
    search = searchGrid(given.points, options.periods, options.threads);
    if (search.failure) {
      fit.outcome.failure = search.failure;
      return fit;
    }
    given.periods = search.range;
    starts = startsOf(model, search);
  }
  // The first orbit, with Cauchy's loss, which flips and outliers hardly move.
  LossRefined robust = bestRefinement(model, given, starts, lossOf(LossKind::kCauchy), options.threads);
  std::size_t evaluations = robust.evaluations;
  fit.outcome.evaluations = evaluations;
  if (!std::isfinite(robust.lossSum)) {
    fit.outcome.failure = FitFailure{robust.refined.leftPeriods ? FitFailure::kPeriodLeft : FitFailure::kUndetermined,
                                     given.points.size(), 0, std::nullopt};
    if (!options.start) fit.outcome.failure->searched = search.range;
    return fit;
  }
  // The best start took e to kHighestEccentricity: no orbit follows from it.
  if (robust.refined.eccentric) {
    fit.outcome.failure = FitFailure{FitFailure::kEccentricity, given.points.size(),
                                     static_cast<double>(std::fabs(robust.refined.parameters[2])), std::nullopt};
    if (!options.start) fit.outcome.failure->searched = search.range;
    return fit;
  }
  Vector current = robust.refined.parameters;
  std::vector<measures::Flags> flags = flagsAgainst(measures, model.elementsOf(current), options.robust.clip);
  std::vector<Handled> handled = handlingOf(measures, flags, options.robust);
  const std::size_t used = given.points.size();
  // Too many flagged to be flips and outliers: none is handled, and where
  // least squares was asked the orbit is fitted with Cauchy's loss, which
  // they hardly move, rather than pulled by them.
  LossKind kind = options.loss;
  if (!believable(handled, used, options.robust.forced)) {
    fit.notHandled = std::move(handled);
    for (measures::Flags& f : flags) f.flip = f.outlier = false;
    handled.clear();
    if (kind == LossKind::kLeastSquares) kind = LossKind::kCauchy, fit.robustInstead = true;
  }
  // Each pass fits the measures as the last flags handle them; the handling
  // reported is that of the measures the last pass fitted.
  const Loss& loss = lossOf(kind);
  // A pass after the first that gives no orbit (or runs away) leaves the
  // last one's.
  Problem p;
  LossRefined last;
  for (int pass = 0; pass < kHandlingPasses; ++pass) {
    Problem taken = problem(handledMeasures(measures, flags, options.robust));
    if (const auto failure = whyNoFit(taken.points)) {
      if (pass > 0) break;
      fit.handled = handled;
      fit.outcome.failure = failure;
      fit.outcome.evaluations = evaluations;
      return fit;
    }
    LossRefined next = bestRefinement(model, taken, {current}, loss, options.threads);
    evaluations += next.evaluations;
    if (pass > 0 && !std::isfinite(next.lossSum)) break;
    p = std::move(taken);
    last = std::move(next);
    fit.handled = handled;
    if (!std::isfinite(last.lossSum)) break;
    current = last.refined.parameters;
    flags = flagsAgainst(measures, model.elementsOf(current), options.robust.clip);
    std::vector<Handled> again = handlingOf(measures, flags, options.robust);
    if (sameHandling(again, handled) || !believable(again, used, options.robust.forced)) break;
    handled = std::move(again);
  }
  fit.outcome = outcomeOf(model, p, last, kind);
  fit.outcome.evaluations = evaluations;
  if (fit.outcome.failure && !options.start) fit.outcome.failure->searched = search.range;
  if (fit.outcome.orbit) fit.outcome.orbit->unhandledFlags = fit.notHandled.size();
  if (!options.start) searched(fit.outcome, search);
  return fit;
}

}  // namespace fitting
