/*
 * Fits one orbit to a pair's measures and radial velocities together, or to the velocities alone
 * where no measure is used. The measures are first fitted by themselves, so that their flips and
 * outliers are settled before the velocities join them in one Problem. Starts come from the
 * caller, or from the velocity grid with the visual orbit added; they are refined under the chosen
 * loss, and the best refinement is turned into elements, errors and residual statistics. The
 * parameter vector holds the elements first and the velocity parameters after them, and the names,
 * the covariance and the fixed flags all rely on that order.
 */
#include "fitting/velocity_fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "core/angle_wrap.h"
#include "core/solver.h"
#include "fitting/combined_model.h"
#include "fitting/levenberg_marquardt.h"
#include "fitting/loss.h"
#include "fitting/orbit_masses.h"
#include "fitting/velocity_grid.h"
#include "measures/residuals.h"

namespace fitting {
namespace {

using core::Real;

// The elements a fit of velocities alone holds: a, i and Ω, which the
// velocities do not fix (held at 0, 90° and 0).
constexpr FixedElements kSpectroscopicFixed = {false, false, false, true, true, true, false};

// The parameters in their usual ranges: e from 0 (ω + 180° and T0 half a
// period on), a above 0 (Ω + 180°), i from 0 to 180°, K1 + K2 not below 0
// (Ω + 180°, ω + 180° and the semi-amplitudes turned: the same measures and
// velocities), Ω and ω in 0-360°, and the periastron passage nearest the
// mean epoch.
Vector usualRanges(Vector v, const VelocityLayout& l, const Problem& p) {
  // With P = 10, e = −0.2 and ω = 30° become e = 0.2 and ω = 210°, and T0 moves on by 5. P must
  // already be above 0, which outcomeOf checks before it calls.
  if (v[2] < 0) v[2] = -v[2], v[6] += 180, v[1] += v[0] / 2;
  if (v[3] < 0) v[3] = -v[3], v[5] += 180;
  // An inclination of 200° becomes 160°, whose cosine is the same.
  v[4] = core::withinTurn(v[4]);
  if (v[4] > 180) v[4] = 360 - v[4];
  // An index below 0 marks a semi-amplitude the layout lacks, which counts as 0. The sign of the
  // sum decides, so one of the two may still be negative afterwards.
  const Real k = (l.k1 >= 0 ? v[l.k1] : 0) + (l.k2 >= 0 ? v[l.k2] : 0);
  if (k < 0) {
    if (l.k1 >= 0) v[l.k1] = -v[l.k1];
    if (l.k2 >= 0) v[l.k2] = -v[l.k2];
    v[6] += 180;
    // Without measures Ω is held at 0 and must stay there; with them it turns along with ω, which
    // leaves the places on the sky as they were.
    if (!p.points.empty()) v[5] += 180;
  }
  // Wrapped only now, since the steps above may each have added 180°.
  v[5] = core::withinTurn(v[5]);
  v[6] = core::withinTurn(v[6]);
  Real mean = 0;
  std::size_t n = 0;
  for (const Point& q : p.points) mean += q.t, ++n;
  for (const VelocityPoint& q : p.velocities.points) mean += q.t, ++n;
  mean /= static_cast<Real>(n);
  // Whole periods only, so the orbit is unchanged: with P = 10, T0 = 2000 and a mean epoch of
  // 2023, 2.3 rounds to 2 and T0 becomes 2020.
  v[1] += std::round((mean - v[1]) / v[0]) * v[0];
  return v;
}

// The names stand in the order of the parameter vector, as they label the rows and columns of the
// covariance. The first instrument has no offset of its own: γ is its level, and the others are
// counted from it.
std::vector<std::string> namesOf(const VelocityLayout& l, const VelocityPoints& velocities) {
  std::vector<std::string> names;
  for (const core::ElementDefinition& d : core::kElements) names.emplace_back(d.key);
  if (l.k1 >= 0) names.emplace_back("k1_kms");
  if (l.k2 >= 0) names.emplace_back("k2_kms");
  names.emplace_back("gamma_kms");
  for (std::size_t k = 1; k < velocities.instruments.size(); ++k)
    names.push_back("offset_kms " + instrumentName(velocities.instruments[k]));
  return names;
}

FitOutcome undetermined(const Problem& p) {
  return {std::nullopt, FitFailure{FitFailure::kUndetermined, p.points.size(), 0, std::nullopt}};
}

// The orbit of the best refinement with its covariance and the velocities'.
CombinedFit outcomeOf(const CombinedModel& model, const Problem& p, const LossRefined& best, LossKind loss,
                      bool spectroscopic, const std::optional<Parallax>& parallax) {
  CombinedFit fit;
  const VelocityLayout& l = model.layout();
  // Written as a negated comparison so that a period that is NaN is refused too; usualRanges
  // divides by it.
  if (!std::isfinite(best.refined.chiSquare) || !(best.refined.parameters[0] > 0)) {
    fit.outcome = undetermined(p);
    return fit;
  }
  // The refinement may end at a negative e, which usualRanges only turns later, hence the absolute
  // value.
  if (std::fabs(best.refined.parameters[2]) >= kHighestEccentricity) {
    fit.outcome.failure = FitFailure{FitFailure::kEccentricity, p.points.size(),
                                     static_cast<double>(std::fabs(best.refined.parameters[2])), std::nullopt};
    return fit;
  }
  const Vector v = usualRanges(best.refined.parameters, l, p);
  // Two sets of residuals are needed: those with the loss's weights give the covariance, and the
  // plain ones give χ² and the velocities' scatter.
  const Problem weighted = p.reweighted(best.weights);
  const Eigen::Index rows = model.residualCount(p);
  Matrix all(rows, l.count);
  Vector f(rows), plain(rows);
  model.residuals(weighted, v, f);
  model.jacobian(weighted, v, all);
  model.residuals(p, v, plain);
  // Held elements are left out of the normal matrix, where the velocities alone would leave their
  // columns without information and the matrix singular. Parameters beyond the elements are always
  // free.
  std::vector<Eigen::Index> free;
  for (Eigen::Index j = 0; j < l.count; ++j)
    if (static_cast<std::size_t>(j) >= core::kElementCount || !p.fixed[static_cast<std::size_t>(j)]) free.push_back(j);
  const auto freeCount = static_cast<Eigen::Index>(free.size());
  // At least one degree of freedom must remain, as χ² is divided by it below.
  if (rows <= freeCount) {
    fit.outcome = undetermined(p);
    return fit;
  }
  Matrix J(rows, freeCount);
  for (Eigen::Index k = 0; k < freeCount; ++k) J.col(k) = all.col(free[static_cast<std::size_t>(k)]);
  const Matrix normal = J.transpose() * J;
  const Eigen::FullPivLU<Matrix> lu(normal);
  if (!lu.isInvertible()) {
    fit.outcome = undetermined(p);
    return fit;
  }
  FittedOrbit o;
  o.count = p.points.size();
  o.freedom = static_cast<std::size_t>(rows - freeCount);
  const Real chi = plain.squaredNorm();
  o.chiSquare = static_cast<double>(chi);
  o.reducedChiSquare = static_cast<double>(chi / static_cast<Real>(o.freedom));
  o.errorsScaled = p.scaled;
  o.loss = loss;
  o.lossSum = static_cast<double>(loss == LossKind::kLeastSquares ? chi : best.lossSum);
  Matrix inverse = lu.inverse();
  // Rounding leaves the inverse slightly unsymmetric; the mean with its transpose restores the
  // symmetry.
  inverse = (inverse + inverse.transpose()) / 2;
  // Where the weights are only relative, the residuals' own scatter sets the size of the errors.
  if (p.scaled) inverse *= f.squaredNorm() / static_cast<Real>(o.freedom);
  // Spread back to the full set of parameters: held ones keep rows and columns of 0, and so an
  // error of 0.
  Matrix covariance = Matrix::Zero(l.count, l.count);
  for (Eigen::Index a = 0; a < freeCount; ++a)
    for (Eigen::Index b = 0; b < freeCount; ++b)
      covariance(free[static_cast<std::size_t>(a)], free[static_cast<std::size_t>(b)]) = inverse(a, b);
  // Checked before the square roots below; a NaN fails the first comparison.
  for (const Eigen::Index j : free)
    if (!(covariance(j, j) > 0) || !std::isfinite(covariance(j, j))) {
      fit.outcome = undetermined(p);
      return fit;
    }
  VelocityOrbit vo;
  vo.names = namesOf(l, p.velocities);
  const auto size = static_cast<std::size_t>(l.count);
  vo.covariance.assign(size, std::vector<double>(size, 0));
  vo.correlation = vo.covariance;
  for (std::size_t a = 0; a < size; ++a)
    for (std::size_t b = 0; b < size; ++b) {
      const auto ia = static_cast<Eigen::Index>(a), ib = static_cast<Eigen::Index>(b);
      const Real c = covariance(ia, ib), s = std::sqrt(covariance(ia, ia) * covariance(ib, ib));
      vo.covariance[a][b] = static_cast<double>(c);
      // A held parameter has no variance, so its correlations are given as 0 instead of 0/0.
      vo.correlation[a][b] = s > 0 ? static_cast<double>(c / s) : 0;
      if (a < core::kElementCount && b < core::kElementCount) {
        o.covariance[a][b] = vo.covariance[a][b];
        o.correlation[a][b] = vo.correlation[a][b];
      }
    }
  for (std::size_t j = 0; j < core::kElementCount; ++j)
    o.errors[j] = static_cast<double>(std::sqrt(covariance(static_cast<Eigen::Index>(j), static_cast<Eigen::Index>(j))));
  o.elements = model.elementsOf(v);
  const auto error = [&](Eigen::Index j) { return j >= 0 ? static_cast<double>(std::sqrt(covariance(j, j))) : 0.0; };
  vo.elements = model.velocityElementsOf(v, p.velocities);
  vo.k1Error = error(l.k1), vo.k2Error = error(l.k2), vo.gammaError = error(l.gamma);
  for (std::size_t k = 0; k < l.offsets; ++k) vo.offsetErrors.push_back(error(l.firstOffset + static_cast<Eigen::Index>(k)));
  vo.spectroscopic = spectroscopic;
  vo.parallax = parallax;
  vo.count = p.velocities.points.size();

  // The unweighted O − C of the measures and the velocities, and the span.
  const core::PreparedOrbit orbit = core::prepareOrbit(o.elements);
  Real thetaSquares = 0, rhoSquares = 0, first = std::numeric_limits<Real>::infinity(), last = -first;
  for (const Point& q : p.points) {
    const core::EphemerisPoint c = core::orbitPosition(orbit, q.t);
    const measures::Residual r = measures::observedMinusComputed(q.theta, q.rho, c.theta, c.rho);
    thetaSquares += Real{r.theta} * r.theta, rhoSquares += Real{r.rho} * r.rho;
    first = std::min(first, Real{q.t}), last = std::max(last, Real{q.t});
  }
  if (!p.points.empty()) {
    o.rmsTheta = static_cast<double>(std::sqrt(thetaSquares / static_cast<Real>(p.points.size())));
    o.rmsRho = static_cast<double>(std::sqrt(rhoSquares / static_cast<Real>(p.points.size())));
  }
  Real squares[2] = {0, 0}, velocityChi = 0;
  std::size_t counts[2] = {0, 0};
  // Each measure takes two residuals, and the velocities' follow after all of them.
  const Eigen::Index firstVelocity = static_cast<Eigen::Index>(2 * p.points.size());
  for (std::size_t k = 0; k < p.velocities.points.size(); ++k) {
    const VelocityPoint& q = p.velocities.points[k];
    const Real whitened = plain[firstVelocity + static_cast<Eigen::Index>(k)];
    velocityChi += whitened * whitened;
    // Dividing by the weight undoes the whitening, so the rms is in the velocities' own unit: a
    // residual of 0.3 with weight 4 is whitened to 0.6, and 0.36/4 gives back 0.09.
    squares[q.ofB ? 1 : 0] += whitened * whitened / q.weight;
    ++counts[q.ofB ? 1 : 0];
    first = std::min(first, Real{q.t}), last = std::max(last, Real{q.t});
  }
  vo.chiSquare = static_cast<double>(velocityChi);
  if (counts[0] > 0) vo.rmsA = static_cast<double>(std::sqrt(squares[0] / static_cast<Real>(counts[0])));
  if (counts[1] > 0) vo.rmsB = static_cast<double>(std::sqrt(squares[1] / static_cast<Real>(counts[1])));
  o.span = static_cast<double>(last - first);
  o.periodBeyondSpan = Real{o.elements.period} > last - first;
  if (!spectroscopic) {
    const double i = o.elements.inclination, sigmaI = o.errors[4];
    // The distance from face-on is taken from either end, so 175° is as near as 5°. A poorly fixed
    // inclination widens the tolerance to 2σ.
    o.faceOn = std::min(i, 180 - i) <= std::max(kFaceOnTolerance, 2 * sigmaI);
    o.edgeOn = std::fabs(static_cast<Real>(i) - 90) <= std::max(kEdgeOnTolerance, 2 * sigmaI);
  }
  vo.derived.push_back({"periastron_longitude_primary_deg", "\u03c9_A = \u03c9_B + 180\u00b0",
                        static_cast<double>(core::withinTurn(Real{o.elements.periastronLongitude} + 180)), o.errors[6],
                        "deg"});
  for (DerivedQuantity& d : derivedQuantities(model, v, covariance, spectroscopic, parallax))
    vo.derived.push_back(std::move(d));
  fit.outcome = FitOutcome{o, std::nullopt};
  fit.outcome.evaluations = best.evaluations;
  fit.velocities = std::move(vo);
  return fit;
}

}  // namespace

// Works on a copy and matches by line. A flip turns θ by half a turn (350° becomes 170°); whatever
// else was handled takes the measure out of use but leaves it in the list.
std::vector<measures::Measure> asHandled(std::vector<measures::Measure> measures, const std::vector<Handled>& handled) {
  for (measures::Measure& m : measures)
    for (const Handled& h : handled) {
      if (h.line != m.line) continue;
      if (h.what == Handled::kFlipCorrected)
        m.theta = static_cast<double>(core::withinTurn(Real{m.theta} + 180));
      else
        m.used = false;
    }
  return measures;
}

// Counts the parameters the velocities alone bring (semi-amplitudes, γ, offsets) and adds the
// spare ones; the elements are left to the measures. A fit without measures needs more, which
// fitWithVelocities checks itself.
std::size_t fewestVelocities(const std::vector<measures::Velocity>& velocities) {
  const VelocityLayout l = layoutOf(velocityPointsOf(velocities));
  return static_cast<std::size_t>(l.count) - core::kElementCount + kFewestSpareVelocities;
}

CombinedFit fitWithVelocities(const std::vector<measures::Measure>& measures,
                              const std::vector<measures::Velocity>& velocities, const FitOptions& options,
                              const std::optional<Parallax>& parallax) {
  CombinedFit fit;
  const std::size_t used = static_cast<std::size_t>(
      std::count_if(measures.begin(), measures.end(), [](const measures::Measure& m) { return m.used; }));
  const bool spectroscopic = used == 0;
  std::optional<FittedOrbit> visual;
  Problem p;
  if (!spectroscopic) {
    // The measures' flips and outliers, as the visual fit handles them.
    if (used >= kFewestMeasures) {
      // With fewer measures than this there is no visual orbit: nothing is handled, and the
      // velocity grid alone supplies the starts.
      MeasuresFit alone = fitMeasures(measures, options);
      fit.handled = alone.handled;
      visual = alone.outcome.orbit;
    }
    p = problemOf(asHandled(measures, fit.handled));
    // Measures without σ weighted so that their χ²/ν is 1, as the
    // velocities' σ weigh them.
    if (p.scaled && visual && visual->reducedChiSquare > 0)
      for (Point& q : p.points) q.radial /= visual->reducedChiSquare, q.tangential /= visual->reducedChiSquare;
  } else {
    p.fixed = kSpectroscopicFixed;
  }
  p.velocities = velocityPointsOf(velocities);
  const CombinedModel model(p.velocities);
  // Three elements are held, so with K1, γ and a single instrument six parameters are free: P, T0,
  // e, ω, K1 and γ.
  const auto spare = static_cast<std::size_t>(model.layout().count - 3);
  if (spectroscopic && p.velocities.points.size() < spare + kFewestSpareVelocities) {
    fit.outcome.failure = FitFailure{FitFailure::kTooFewMeasures, p.velocities.points.size(), 0, std::nullopt};
    return fit;
  }
  // Velocities without σ weighted by the scatter about the best start.
  std::vector<VelocityStart> starts;
  VelocitySearch search;
  // A start given by the caller replaces the search altogether, so no searched range or node count
  // is reported for it.
  if (options.start) {
    starts.push_back(velocityStartAt(p, *options.start));
  } else {
    search = searchVelocityGrid(p, options.periods, options.threads);
    if (search.failure) {
      fit.outcome.failure = search.failure;
      return fit;
    }
    // The grid's starts go first and the visual orbit last, as the front one serves below to
    // estimate the scatter.
    starts = search.starts;
    if (visual) starts.push_back(velocityStartAt(p, visual->elements));
  }
  if (spectroscopic)
    for (VelocityStart& s : starts) s.elements.semiaxis = 0, s.elements.inclination = 90, s.elements.node = 0;
  // One velocity without σ is enough for all of them to be weighted alike. Residuals of 1, −1, 2
  // and 0 give a scatter of 6/4 = 1.5 and a weight of 0.67 each. A scatter of 0 or one not finite
  // leaves the weights as they were.
  if (!p.velocities.allErrors && !starts.empty()) {
    p.scaled = true;
    Real squares = 0;
    for (const VelocityPoint& q : p.velocities.points) {
      const ComponentVelocities c = velocitiesAt(starts.front().elements, starts.front().velocities, q.t);
      const Real offset = q.instrument > 0 ? Real{starts.front().velocities.offsets[q.instrument - 1]} : 0;
      const Real r = q.velocity - (q.ofB ? c.b : c.a) - offset;
      squares += r * r;
    }
    const Real scatter = squares / static_cast<Real>(p.velocities.points.size());
    if (scatter > 0 && std::isfinite(scatter))
      for (VelocityPoint& q : p.velocities.points) q.weight = 1 / scatter;
  }
  std::vector<Vector> vectors;
  for (const VelocityStart& s : starts) vectors.push_back(model.parametersOf(s.elements, s.velocities));
  const Loss& loss = lossOf(spectroscopic ? LossKind::kLeastSquares : options.loss);
  const LossRefined best = bestRefinement(model, p, vectors, loss, options.threads);
  // Kept aside because outcomeOf returns a new CombinedFit, which replaces this one along with its
  // list.
  const std::vector<Handled> handled = std::move(fit.handled);
  fit = outcomeOf(model, p, best, loss.kind(), spectroscopic, parallax);
  fit.handled = handled;
  // The range reported spans both searches, from the shorter of their shortest periods to the
  // longer of their longest, and the nodes are added up.
  if (fit.outcome.orbit && !options.start) {
    // The periods both grids searched, the visual fit's and the velocities'.
    PeriodRange range = search.range;
    std::size_t nodes = search.nodes;
    if (visual && visual->searched) {
      range.shortest = std::min(range.shortest, visual->searched->shortest);
      range.longest = std::max(range.longest, visual->searched->longest);
      nodes += visual->nodes;
    }
    fit.outcome.orbit->searched = range;
    fit.outcome.orbit->nodes = nodes;
  }
  if (fit.outcome.failure && !options.start) fit.outcome.failure->searched = search.range;
  return fit;
}

}  // namespace fitting
