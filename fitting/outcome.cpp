#include "fitting/outcome.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "core/angle_wrap.h"
#include "core/solver.h"
#include "measures/residuals.h"

namespace fitting {
namespace {

using core::Real;

FitOutcome undetermined(const Problem& p) {
  return {std::nullopt, FitFailure{FitFailure::kUndetermined, p.points.size(), 0, std::nullopt}};
}

// The inverse of the normal matrix JᵀJ of the free parameters, made
// symmetric again where its rounding left it not quite; none where it is
// singular. N is the number of free parameters, fixed (7) or dynamic.
template <int N>
std::optional<Matrix> inverseNormal(const Matrix& J) {
  using Square = Eigen::Matrix<Real, N, N>;
  const Square normal = J.transpose() * J;
  const Eigen::FullPivLU<Square> lu(normal);
  if (!lu.isInvertible()) return std::nullopt;
  const Square inverse = lu.inverse();
  return Matrix((inverse + inverse.transpose()) / 2);
}

// The parameters of a refinement as the elements in their usual ranges:
// e from 0, a above 0, i from 0 to 180°, Ω from 0 to 180° (nodeTurned
// where it was turned by 180°, ω with it), ω from 0 to 360°, and the
// periastron passage nearest the mean epoch of the points. An element
// held fixed keeps the start's value: T0 is not moved by whole periods, nor
// Ω turned where Ω or ω is held.
Vector usualRanges(Vector v, const std::vector<Point>& points, const FixedElements& fixed, bool& nodeTurned) {
  if (v[2] < 0) v[2] = -v[2], v[6] += 180, v[1] += v[0] / 2;
  if (v[3] < 0) v[3] = -v[3], v[5] += 180;  // −a is the orbit turned half round on the sky
  // i and 360° − i (or −i) give the same constants: i in 0-180°.
  v[4] = core::withinTurn(v[4]);
  if (v[4] > 180) v[4] = 360 - v[4];
  v[5] = core::withinTurn(v[5]);
  if (v[5] >= 180 && !fixed[5] && !fixed[6]) v[5] -= 180, v[6] += 180, nodeTurned = true;
  v[6] = core::withinTurn(v[6]);
  if (fixed[1]) return v;
  Real mean = 0;
  for (const Point& q : points) mean += q.t;
  mean /= static_cast<Real>(points.size());
  v[1] += std::round((mean - v[1]) / v[0]) * v[0];
  return v;
}

}  // namespace

FitOutcome outcomeOf(const Model& model, const Problem& p, const LossRefined& best, LossKind loss) {
  const std::vector<Point>& points = p.points;
  const Vector& refined = best.refined.parameters;
  if (best.refined.leftPeriods)
    return {std::nullopt, FitFailure{FitFailure::kPeriodLeft, points.size(), 0, p.periods}};
  if (!std::isfinite(best.refined.chiSquare) || !(refined[0] > 0) || !(refined[3] != 0)) return undetermined(p);
  if (std::fabs(refined[2]) >= kHighestEccentricity)
    return {std::nullopt,
            FitFailure{FitFailure::kEccentricity, points.size(), static_cast<double>(std::fabs(refined[2])), std::nullopt}};
  FittedOrbit o;
  const Vector v = usualRanges(refined, points, p.fixed, o.nodeTurned);

  const Problem weighted = p.reweighted(best.weights);
  Matrix all(model.residualCount(weighted), 7);
  Vector f(model.residualCount(weighted));
  model.residuals(weighted, v, f);
  model.jacobian(weighted, v, all);
  std::vector<Eigen::Index> free;
  for (Eigen::Index j = 0; j < 7; ++j)
    if (!p.fixed[static_cast<std::size_t>(j)]) free.push_back(j);
  std::optional<Matrix> inverse;
  if (free.size() == core::kElementCount) {
    inverse = inverseNormal<7>(all);
  } else {
    Matrix J(all.rows(), static_cast<Eigen::Index>(free.size()));
    for (std::size_t k = 0; k < free.size(); ++k) J.col(static_cast<Eigen::Index>(k)) = all.col(free[k]);
    inverse = inverseNormal<Eigen::Dynamic>(J);
  }
  if (!inverse) return undetermined(p);
  o.count = points.size();
  o.fixed = p.fixed;
  o.freedom = 2 * points.size() - free.size();
  // The scale of the errors without sigmas: χ²/ν of the residuals as the
  // loss weighs them (for least squares, χ²/ν itself).
  const Real weightedChi = f.squaredNorm();
  Vector plain(model.residualCount(p));
  model.residuals(p, v, plain);
  Real chi = 0;
  for (const Real s : model.pointSquares(p, plain)) chi += s;
  const Real reduced = chi / static_cast<Real>(o.freedom);
  o.chiSquare = static_cast<double>(chi);
  o.reducedChiSquare = static_cast<double>(reduced);
  o.errorsScaled = p.scaled;
  o.loss = loss;
  o.lossSum = static_cast<double>(loss == LossKind::kLeastSquares ? chi : best.lossSum);
  const Matrix covariance = *inverse * (p.scaled ? weightedChi / static_cast<Real>(o.freedom) : Real{1});
  for (Eigen::Index j = 0; j < covariance.rows(); ++j)
    if (!(covariance(j, j) > 0) || !std::isfinite(covariance(j, j))) return undetermined(p);
  // The free parameters' covariance in the places of their elements; a
  // fixed element has none.
  for (std::size_t a = 0; a < free.size(); ++a) {
    const auto j = static_cast<std::size_t>(free[a]);
    const auto ja = static_cast<Eigen::Index>(a);
    o.errors[j] = static_cast<double>(std::sqrt(covariance(ja, ja)));
    for (std::size_t b = 0; b < free.size(); ++b) {
      const auto k = static_cast<std::size_t>(free[b]);
      const auto kb = static_cast<Eigen::Index>(b);
      o.covariance[j][k] = static_cast<double>(covariance(ja, kb));
      o.correlation[j][k] = static_cast<double>(covariance(ja, kb) / std::sqrt(covariance(ja, ja) * covariance(kb, kb)));
    }
  }
  o.elements = model.elementsOf(v);
  const core::PreparedOrbit orbit = core::prepareOrbit(o.elements);
  Real thetaSquares = 0, rhoSquares = 0, first = points.front().t, last = first;
  for (const Point& q : points) {
    const core::EphemerisPoint c = core::orbitPosition(orbit, q.t);
    const measures::Residual r = measures::observedMinusComputed(q.theta, q.rho, c.theta, c.rho);
    thetaSquares += Real{r.theta} * r.theta;
    rhoSquares += Real{r.rho} * r.rho;
    first = std::min(first, Real{q.t});
    last = std::max(last, Real{q.t});
  }
  o.rmsTheta = static_cast<double>(std::sqrt(thetaSquares / static_cast<Real>(points.size())));
  o.rmsRho = static_cast<double>(std::sqrt(rhoSquares / static_cast<Real>(points.size())));
  o.span = static_cast<double>(last - first);
  o.periodBeyondSpan = !p.fixed[0] && Real{o.elements.period} > last - first;
  const double i = o.elements.inclination, sigmaI = o.errors[4];
  o.faceOn = std::min(i, 180 - i) <= std::max(kFaceOnTolerance, 2 * sigmaI);
  o.edgeOn = std::fabs(static_cast<Real>(i) - 90) <= std::max(kEdgeOnTolerance, 2 * sigmaI);
  FitOutcome outcome{o, std::nullopt};
  outcome.evaluations = best.evaluations;
  return outcome;
}

}  // namespace fitting
