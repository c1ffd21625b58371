/*
 * Models the points' plane positions by seven orbital elements, giving the residuals and their
 * derivatives. Each point fills two rows, radial then tangential, scaled by the root of its
 * weight, so the squares sum to χ². Residuals and Jacobian both evaluate the orbit through
 * elementsOf, so a change to that mapping must be carried into the Jacobian's chain rule.
 */
#include "fitting/visual_model.h"

#include <cmath>

#include "core/position_errors.h"
#include "core/solver.h"

namespace fitting {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;

}  // namespace

Vector VisualModel::parametersOf(const core::OrbitalElements& e) const {
  Vector v(7);
  v << e.period, e.periastronTime, e.eccentricity, e.semiaxis, e.inclination, e.node, e.periastronLongitude;
  return v;
}

core::OrbitalElements VisualModel::elementsOf(const Vector& v) const {
  Real P = v[0], T0 = v[1], e = v[2], w = v[6];
  // A negative e stands for the same ellipse with its periastron at the opposite end, so a step
  // across e = 0 stays continuous. P = 10, T0 = 2000, e = -0.1, ω = 30° become T0 = 2005, e = 0.1,
  // ω = 210°.
  if (e < 0) {
    e = -e;
    w += 180;
    T0 += P / 2;
  }
  e = std::min(e, kEvaluatedEccentricity);
  return {static_cast<double>(P), static_cast<double>(T0), static_cast<double>(e), static_cast<double>(v[3]),
          static_cast<double>(v[4]), static_cast<double>(v[5]), static_cast<double>(w)};
}

Eigen::Index VisualModel::residualCount(const Problem& problem) const {
  return static_cast<Eigen::Index>(2 * problem.points.size());
}

// Writes into r without sizing it: the caller provides residualCount rows.
void VisualModel::residuals(const Problem& problem, const Vector& v, Vector& r) const {
  const core::PreparedOrbit orbit = core::prepareOrbit(elementsOf(v));
  const std::vector<Point>& points = problem.points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point& q = points[k];
    const core::EphemerisPoint c = core::orbitPosition(orbit, q.t);
    const Real angle = Real{c.theta} * kRadian, rho = c.rho;
    const Real dx = q.x - rho * std::cos(angle), dy = q.y - rho * std::sin(angle);
    const auto row = static_cast<Eigen::Index>(2 * k);
    r[row] = (dx * q.cosTheta + dy * q.sinTheta) * std::sqrt(q.radial);
    r[row + 1] = (dy * q.cosTheta - dx * q.sinTheta) * std::sqrt(q.tangential);
  }
}

void VisualModel::jacobian(const Problem& problem, const Vector& v, Matrix& J) const {
  const core::OrbitalElements el = elementsOf(v);
  // d(elements)/d(parameters) where e < 0 stands for the turned orbit.
  const bool turned = v[2] < 0;
  const std::vector<Point>& points = problem.points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point& q = points[k];
    const core::PlaneDerivatives d = core::planeDerivatives(el, q.t);
    const auto row = static_cast<Eigen::Index>(2 * k);
    for (int j = 0; j < 7; ++j) {
      Real dx = d.dx[j], dy = d.dy[j];
      // The turned orbit's T0 is T0 + P/2, so P also acts through half of T0's derivative; its e
      // is -e, which flips that column. The constant 180° on ω adds nothing.
      if (turned && j == 0) dx += d.dx[1] / 2, dy += d.dy[1] / 2;
      if (turned && j == 2) dx = -dx, dy = -dy;
      // Negative because the residual is observed minus computed.
      J(row, j) = -(dx * q.cosTheta + dy * q.sinTheta) * std::sqrt(q.radial);
      J(row + 1, j) = -(dy * q.cosTheta - dx * q.sinTheta) * std::sqrt(q.tangential);
    }
  }
}

// Expects f in the two-row layout of residuals, weights already applied.
std::vector<Real> VisualModel::pointSquares(const Problem& problem, const Vector& f) const {
  std::vector<Real> s(problem.points.size());
  for (std::size_t k = 0; k < s.size(); ++k) {
    const auto row = static_cast<Eigen::Index>(2 * k);
    s[k] = f[row] * f[row] + f[row + 1] * f[row + 1];
  }
  return s;
}

}  // namespace fitting
