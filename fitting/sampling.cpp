#include "fitting/sampling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "fitting/ensemble_sampler.h"
#include "fitting/fit.h"
#include "fitting/grid_search.h"
#include "fitting/period_search.h"
#include "fitting/problem.h"
#include "fitting/sample_model.h"
#include "fitting/thiele_innes_sampler.h"
#include "fitting/velocity_fit.h"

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
    refined.push_back({fit.orbit->chiSquare, EnsembleStart{e, fit.orbit->errors, {}, {}}});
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
// With velocities, which fix the node, Ω is brought within 180° of the
// best Ω and no (Ω, ω) is turned.
void alignToBest(std::vector<Sample>& samples, const core::OrbitalElements& best, bool velocities) {
  for (Sample& s : samples) {
    core::OrbitalElements& e = s.elements;
    e.periastronTime = near(e.periastronTime, best.periastronTime, e.period);
    const double node = near(e.node, best.node, velocities ? 360 : 180);
    if (std::fabs(std::remainder(node - e.node, 360)) > 90) e.periastronLongitude += 180;
    e.node = node;
    e.periastronLongitude = near(e.periastronLongitude, best.periastronLongitude, 360);
  }
}

// The start of the walkers with velocities: the fit with the velocities,
// from the start given where there is one; the keys of the velocity
// values into keys.
std::optional<EnsembleStart> velocityStart(const std::vector<measures::Measure>& measures,
                                           const std::vector<measures::Velocity>& velocities,
                                           const SamplerOptions& options, std::vector<std::string>& keys,
                                           std::optional<FitFailure>& failure) {
  FitOptions fitting;
  fitting.periods = options.priors.periods;
  fitting.start = options.start;
  fitting.threads = options.threads;
  const CombinedFit fit = fitWithVelocities(measures, velocities, fitting);
  if (!fit.outcome.orbit || !fit.velocities) {
    failure = fit.outcome.failure;
    return std::nullopt;
  }
  const VelocityOrbit& v = *fit.velocities;
  EnsembleStart start{fit.outcome.orbit->elements, fit.outcome.orbit->errors, {}, {}};
  const auto add = [&](const char* key, double value, double error) {
    keys.emplace_back(key);
    start.velocity.push_back(value), start.velocityErrors.push_back(error);
  };
  if (v.elements.hasA) add("k1_kms", v.elements.k1, v.k1Error);
  if (v.elements.hasB) add("k2_kms", v.elements.k2, v.k2Error);
  add("gamma_kms", v.elements.gamma, v.gammaError);
  for (std::size_t k = 0; k < v.elements.offsets.size(); ++k) {
    keys.push_back(offsetKey(v.elements.instruments[k + 1]));
    start.velocity.push_back(v.elements.offsets[k]);
    start.velocityErrors.push_back(k < v.offsetErrors.size() ? v.offsetErrors[k] : 0);
  }
  return start;
}

}  // namespace

std::string offsetKey(const std::string& instrument) {
  std::string key = "offset_kms_" + instrumentName(instrument);
  for (char& c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) c = '_';
  return key;
}

SampleRun sampleMeasures(const std::vector<measures::Measure>& measures, std::optional<SampleMethod> method,
                         SamplerOptions options, const std::vector<measures::Velocity>& velocities) {
  Problem problem = problemOf(measures);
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
  if (!velocities.empty()) {
    problem.velocities = velocityPointsOf(velocities);
    if (!problem.velocities.allErrors) return failed(SampleFailure::kVelocityErrors);
    if (method == SampleMethod::kThieleInnes) return failed(SampleFailure::kVelocitiesThieleInnes);
  }
  const double span = spanOf(problem.points);
  if (options.priors.periods.shortest == 0 && options.priors.periods.longest == 0)
    options.priors.periods = defaultPriorPeriods(defaultPeriods(problem.points).shortest, span);
  if (const char* why = priorsProblem(options.priors)) return failed(SampleFailure::kPriors, std::nullopt, why);
  std::optional<SampleMethod> chosen = method;
  std::vector<EnsembleStart> starts;
  std::vector<std::string> keys;
  if (!velocities.empty()) {
    std::optional<FitFailure> why;
    const auto start = velocityStart(measures, velocities, options, keys, why);
    if (!start) return failed(SampleFailure::kNoVelocityFit, why);
    starts.push_back(*start);
    chosen = SampleMethod::kEnsemble;
  } else if (!method || *method == SampleMethod::kEnsemble) {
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
  run.velocityKeys = keys;
  run.priors = options.priors;
  const std::size_t parameters = core::kElementCount + keys.size();
  const std::size_t numbers = 2 * problem.points.size() + velocities.size();
  run.freedom = numbers > parameters ? numbers - parameters : 0;
  if (!velocities.empty()) {
    // The fit the walkers started from, where it fits better than the best sample.
    const EnsembleStart& fit = starts.front();
    const double chi = chiSquareOf(problem, fit.elements) + velocityChiSquareOf(problem, fit.elements, fit.velocity.data());
    if (chi < run.best.chiSquare && fit.elements.eccentricity < options.priors.highestEccentricity) {
      run.best.elements = fit.elements, run.best.velocity = fit.velocity, run.best.chiSquare = chi;
    }
    alignToBest(run.samples, run.best.elements, true);
    return run;
  }
  // The best sample refined, with the solver's own places, where the
  // refinement fits better.
  run.best.chiSquare = chiSquareOf(problem, run.best.elements);
  const FitOutcome refined = refineOrbit(measures, run.best.elements);
  if (refined.orbit && refined.orbit->chiSquare < run.best.chiSquare &&
      refined.orbit->elements.eccentricity < options.priors.highestEccentricity) {
    run.best.elements = refined.orbit->elements;
    run.best.chiSquare = chiSquareOf(problem, run.best.elements);
  }
  alignToBest(run.samples, run.best.elements, false);
  return run;
}

}  // namespace fitting
