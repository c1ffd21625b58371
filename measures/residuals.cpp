#include "measures/residuals.h"

#include <algorithm>
#include <cmath>

#include "core/angle_wrap.h"
#include "core/solver.h"

namespace measures {

Residual observedMinusComputed(double thetaObserved, double rhoObserved, double thetaComputed,
                               double rhoComputed) {
  Residual r;
  r.theta = core::wrapAngle(static_cast<double>(static_cast<long double>(thetaObserved) - thetaComputed));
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
  return {m, c, observedMinusComputed(m.theta, m.rho, c.theta, c.rho), {}};
}

std::optional<ResidualProblem::Why> problemOf(const sky::StarEphemeris& star, const Measure& m,
                                              const core::EphemerisPoint& computed) {
  if (!sky::precessionHolds(star, m.epoch)) return ResidualProblem::kPrecessionFails;
  if (!sky::isFinitePlace(computed)) return ResidualProblem::kPlaceNotFinite;
  return std::nullopt;
}

bool probableFlip(const MeasureResidual& r) {
  const Measure& m = r.measure;
  const long double flipped = core::wrapAngle(r.residual.theta - 180.0);
  const long double angleLimit = m.sigmaTheta ? 3.0L * *m.sigmaTheta : kFlipAngle;
  const long double separationLimit = m.sigmaRho ? 3.0L * *m.sigmaRho : kFlipSeparation * r.computed.rho;
  return std::fabs(r.residual.theta) > 90 && std::fabs(flipped) <= angleLimit &&
         std::fabs(static_cast<long double>(r.residual.rho)) <= separationLimit;
}

void Flagging::add(const MeasureResidual& r) {
  if (!r.measure.used || probableFlip(r)) return;
  ++count_;
  squares_[0] += static_cast<long double>(r.residual.theta) * r.residual.theta;
  squares_[1] += static_cast<long double>(r.residual.rho) * r.residual.rho;
}

Flags Flagging::flagsOf(const MeasureResidual& r) const {
  Flags f;
  if (!r.measure.used) {
    f.unused = true;
    return f;
  }
  if (probableFlip(r)) {
    f.flip = true;
    return f;
  }
  // The RMS of the others: this measure's square taken out of the sums.
  const auto exceeds = [&](double residual, const std::optional<double>& sigma, int k) {
    const long double own = static_cast<long double>(residual) * residual;
    long double error = 0;
    if (sigma) error = *sigma;
    else if (count_ > 1) error = std::sqrt(std::max(0.0L, squares_[k] - own) / static_cast<long double>(count_ - 1));
    else return false;
    return std::fabs(static_cast<long double>(residual)) > clip_ * error;
  };
  f.outlier = exceeds(r.residual.theta, r.measure.sigmaTheta, 0) || exceeds(r.residual.rho, r.measure.sigmaRho, 1);
  return f;
}

ResidualReport residualsOf(const sky::StarEphemeris& star, const MeasureFile& file, double clip) {
  ResidualReport r;
  for (const Measure& m : file.measures)
    if (!sky::precessionHolds(star, m.epoch)) {
      r.problem = ResidualProblem{ResidualProblem::kPrecessionFails, m.line, m.epoch};
      return r;
    }
  Flagging flagging(clip);
  for (const Measure& m : file.measures) {
    MeasureResidual row = residualOf(star, m);
    if (!sky::isFinitePlace(row.computed)) {
      r.rows.clear();
      r.problem = ResidualProblem{ResidualProblem::kPlaceNotFinite, m.line, m.epoch};
      return r;
    }
    flagging.add(row);
    r.rows.push_back(std::move(row));
  }
  RunningSummary summary, unflagged;
  for (MeasureResidual& row : r.rows) {
    row.flags = flagging.flagsOf(row);
    if (row.flags.unused) continue;
    summary.add(row.residual);
    if (!row.flags.any()) unflagged.add(row.residual);
  }
  r.summary = summary.summary();
  r.unflagged = unflagged.summary();
  return r;
}

}  // namespace measures
