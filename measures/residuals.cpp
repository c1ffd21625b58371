#include "measures/residuals.h"

#include <cmath>

#include "core/solver.h"

namespace measures {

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

void RunningSummary::add(const Residual& r) {
  ++count_;
  const long double parts[3] = {r.theta, r.rho, r.distance};
  for (int k = 0; k < 3; ++k) {
    sums_[k] += parts[k];
    squares_[k] += parts[k] * parts[k];
  }
}

Summary RunningSummary::summary() const {
  Summary s;
  s.count = count_;
  if (count_ == 0) return s;
  const auto n = static_cast<long double>(count_);
  const auto stats = [&](int k) {
    return Statistics{static_cast<double>(sums_[k] / n), static_cast<double>(std::sqrt(squares_[k] / n))};
  };
  s.theta = stats(0), s.rho = stats(1), s.distance = stats(2);
  return s;
}

Summary summarise(const std::vector<Residual>& all) {
  RunningSummary s;
  for (const Residual& r : all) s.add(r);
  return s.summary();
}

MeasureResidual residualOf(const sky::StarEphemeris& star, const Measure& m) {
  const core::EphemerisPoint c = sky::positionAt(star, m.epoch);
  return {m, c, observedMinusComputed(m.theta, m.rho, c.theta, c.rho)};
}

std::optional<ResidualProblem::Why> problemOf(const sky::StarEphemeris& star, const Measure& m,
                                              const core::EphemerisPoint& computed) {
  if (!sky::precessionHolds(star, m.epoch)) return ResidualProblem::kPrecessionFails;
  if (!sky::isFinitePlace(computed)) return ResidualProblem::kPlaceNotFinite;
  return std::nullopt;
}

ResidualReport residualsOf(const sky::StarEphemeris& star, const MeasureFile& file) {
  ResidualReport r;
  for (const Measure& m : file.measures)
    if (!sky::precessionHolds(star, m.epoch)) {
      r.problem = ResidualProblem{ResidualProblem::kPrecessionFails, m.line, m.epoch};
      return r;
    }
  RunningSummary summary;
  for (const Measure& m : file.measures) {
    MeasureResidual row = residualOf(star, m);
    if (!sky::isFinitePlace(row.computed)) {
      r.rows.clear();
      r.problem = ResidualProblem{ResidualProblem::kPlaceNotFinite, m.line, m.epoch};
      return r;
    }
    summary.add(row.residual);
    r.rows.push_back(std::move(row));
  }
  r.summary = summary.summary();
  return r;
}

}  // namespace measures
