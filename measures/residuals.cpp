#include "measures/residuals.h"

#include <cmath>

#include "core/solver.h"

namespace measures {
namespace {

// Mean and root mean square of the values that part picks out of each
// residual, in extended precision.
template <typename Part>
std::optional<Statistics> statistics(const std::vector<Residual>& all, Part part) {
  if (all.empty()) return std::nullopt;
  long double sum = 0, squares = 0;
  for (const Residual& r : all) {
    const long double x = part(r);
    sum += x;
    squares += x * x;
  }
  const long double n = static_cast<long double>(all.size());
  return Statistics{static_cast<double>(sum / n), static_cast<double>(std::sqrt(squares / n))};
}

}  // namespace

double wrapAngle(double degrees) {
  double a = std::fmod(degrees, 360.0);  // exact, in (−360, 360)
  if (a > 180) a = static_cast<double>(static_cast<long double>(a) - 360);
  if (a <= -180) a = static_cast<double>(static_cast<long double>(a) + 360);
  return a;
}

Residual observedMinusComputed(double thetaObserved, double rhoObserved, double thetaComputed,
                               double rhoComputed) {
  Residual r;
  r.theta = wrapAngle(static_cast<double>(static_cast<long double>(thetaObserved) - thetaComputed));
  r.rho = static_cast<double>(static_cast<long double>(rhoObserved) - rhoComputed);
  // The chord between the two places, d² = (ρo − ρc)² + 4 ρo ρc sin²(Δθ/2),
  // which, unlike the law of cosines, keeps its digits when d is small.
  const long double half = core::sinDeg(r.theta / 2);
  const long double squared = static_cast<long double>(r.rho) * r.rho +
                              4.0L * rhoObserved * rhoComputed * half * half;
  r.distance = static_cast<double>(std::sqrt(squared));
  return r;
}

Summary summarise(const std::vector<Residual>& all) {
  Summary s;
  s.count = all.size();
  s.theta = statistics(all, [](const Residual& r) { return r.theta; });
  s.rho = statistics(all, [](const Residual& r) { return r.rho; });
  s.distance = statistics(all, [](const Residual& r) { return r.distance; });
  return s;
}

ResidualReport residualsOf(const sky::StarEphemeris& star, const MeasureFile& file) {
  ResidualReport r;
  for (const Measure& m : file.measures)
    if (!sky::precessionHolds(star, m.epoch)) {
      r.problem = ResidualProblem{ResidualProblem::kPrecessionFails, m.line, m.epoch};
      return r;
    }
  std::vector<Residual> all;
  for (const Measure& m : file.measures) {
    const core::EphemerisPoint c = sky::positionAt(star, m.epoch);
    if (!sky::isFinitePlace(c)) {
      r.rows.clear();
      r.problem = ResidualProblem{ResidualProblem::kPlaceNotFinite, m.line, m.epoch};
      return r;
    }
    all.push_back(observedMinusComputed(m.theta, m.rho, c.theta, c.rho));
    r.rows.push_back({m, c, all.back()});
  }
  r.summary = summarise(all);
  return r;
}

}  // namespace measures
