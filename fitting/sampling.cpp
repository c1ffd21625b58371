#include "fitting/sampling.h"

#include <algorithm>
#include <cmath>

#include "fitting/ensemble_sampler.h"
#include "fitting/fit.h"
#include "fitting/grid_search.h"
#include "fitting/problem.h"
#include "fitting/sample_model.h"
#include "fitting/thiele_innes_sampler.h"

namespace fitting {
namespace {

SampleRun failed(SampleFailure::Why why, std::optional<FitFailure> fit = std::nullopt, const char* priors = nullptr) {
  SampleRun run;
  run.failure = SampleFailure{why, fit, priors};
  return run;
}

double spanOf(const std::vector<Point>& points) {
  double first = points.front().t, last = first;
  for (const Point& q : points) first = std::min(first, q.t), last = std::max(last, q.t);
  return last - first;
}

// The grid's nodes refined by least squares, within the priors, those whose
// χ² lies within kStartsChiSquare of the best, best first.
constexpr double kStartsChiSquare = 25;
std::vector<EnsembleStart> refinedStarts(const std::vector<measures::Measure>& measures,
                                         const std::vector<core::OrbitalElements>& nodes, const Priors& priors) {
  std::vector<std::pair<double, EnsembleStart>> refined;
  for (const core::OrbitalElements& node : nodes) {
    const FitOutcome fit = refineOrbit(measures, node);
    const core::OrbitalElements& e = fit.orbit ? fit.orbit->elements : node;
    if (!fit.orbit || !(e.period >= priors.periods.shortest && e.period <= priors.periods.longest &&
                        e.eccentricity < priors.highestEccentricity))
      continue;
    refined.push_back({fit.orbit->chiSquare, EnsembleStart{e, fit.orbit->errors}});
  }
  std::stable_sort(refined.begin(), refined.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<EnsembleStart> starts;
  for (const auto& [chi, start] : refined)
    if (chi <= refined.front().first + kStartsChiSquare) starts.push_back(start);
  return starts;
}

// x brought within half a turn of centre.
double near(double x, double centre, double turn) {
  return centre + std::remainder(x - centre, turn);
}

// Each sample's T0, Ω and ω taken near the best orbit's, so that the
// intervals of the samples do not break where an angle goes round: T0
// within half its period of the best T0; of the two (Ω, ω) that give the
// same places, (Ω + 180°, ω + 180°) too, the Ω within 90° of the best Ω;
// ω within 180° of the best ω.
void alignToBest(std::vector<Sample>& samples, const core::OrbitalElements& best) {
  for (Sample& s : samples) {
    core::OrbitalElements& e = s.elements;
    e.periastronTime = near(e.periastronTime, best.periastronTime, e.period);
    const double node = near(e.node, best.node, 180);
    if (std::fabs(std::remainder(node - e.node, 360)) > 90) e.periastronLongitude += 180;
    e.node = node;
    e.periastronLongitude = near(e.periastronLongitude, best.periastronLongitude, 360);
  }
}

}  // namespace

SampleRun sampleMeasures(const std::vector<measures::Measure>& measures, std::optional<SampleMethod> method,
                         SamplerOptions options) {
  const Problem problem = problemOf(measures);
  // The priors carry what a fit's fewest measures would fix: fewer are taken.
  if (const auto failure = whyNoFit(problem.points);
      failure && !(failure->why == FitFailure::kTooFewMeasures && failure->count >= kFewestSampledMeasures))
    return failed(SampleFailure::kMeasures, failure);
  if (problem.points.size() < kFewestMeasures) {
    // The span and the motion, which whyNoFit looks at only past the count.
    std::vector<Point> copies = problem.points;
    while (copies.size() < kFewestMeasures) copies.push_back(problem.points.front());
    if (const auto failure = whyNoFit(copies)) return failed(SampleFailure::kMeasures, failure);
  }
  if (problem.scaled) return failed(SampleFailure::kNoSigmas);
  const double span = spanOf(problem.points);
  if (options.priors.periods.shortest == 0 && options.priors.periods.longest == 0)
    options.priors.periods = defaultPeriods(span);
  if (const char* why = priorsProblem(options.priors)) return failed(SampleFailure::kPriors, std::nullopt, why);
  std::optional<SampleMethod> chosen = method;
  std::vector<EnsembleStart> starts;
  if (!method || *method == SampleMethod::kEnsemble) {
    const Search search = searchGrid(problem.points, options.priors.periods, options.threads);
    if (search.failure && method) return failed(SampleFailure::kNoStart, search.failure);
    std::vector<core::OrbitalElements> nodes;
    if (options.start) nodes.push_back(*options.start);
    if (!search.failure) nodes.insert(nodes.end(), search.starts.begin(), search.starts.end());
    starts = refinedStarts(measures, nodes, options.priors);
    if (!method) {
      // The arc the best refined start sees, and how narrowly it fixes P.
      const bool narrow = !starts.empty() && (span >= kEnsembleRevolutions * starts.front().elements.period ||
                                              starts.front().errors[0] < kNarrowPeriod * starts.front().elements.period);
      chosen = narrow ? SampleMethod::kEnsemble : SampleMethod::kThieleInnes;
    }
  }
  if (*chosen == SampleMethod::kEnsemble && starts.empty()) return failed(SampleFailure::kNoStart);
  SampleRun run = *chosen == SampleMethod::kEnsemble ? sampleEnsemble(problem, starts, options)
                                                     : sampleThieleInnes(problem, options);
  if (run.failure) return run;
  // The best sample refined, with the solver's own places, where the
  // refinement fits better.
  run.best.chiSquare = chiSquareOf(problem, run.best.elements);
  const FitOutcome refined = refineOrbit(measures, run.best.elements);
  if (refined.orbit && refined.orbit->chiSquare < run.best.chiSquare &&
      refined.orbit->elements.eccentricity < options.priors.highestEccentricity) {
    run.best.elements = refined.orbit->elements;
    run.best.chiSquare = chiSquareOf(problem, run.best.elements);
  }
  alignToBest(run.samples, run.best.elements);
  return run;
}

}  // namespace fitting
