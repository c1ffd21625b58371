/*
 * Turns measures into weighted points and judges whether they can carry a fit. problemOf settles
 * one weighting for the whole set, reweighted scales those weights in a copy, and whyNoFit looks
 * only at the number of points, their epochs and their places.
 */
#include "fitting/problem.h"

#include <algorithm>
#include <cmath>

namespace fitting {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;

}  // namespace

std::size_t fixedCount(const FixedElements& fixed) {
  return static_cast<std::size_t>(std::count(fixed.begin(), fixed.end(), true));
}

Problem Problem::reweighted(const std::vector<Real>& factors) const {
  // The copy keeps scaled, fixed, velocities and periods; factors needs an entry for each point,
  // in the same order.
  Problem p = *this;
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    p.points[k].radial = points[k].radial * factors[k];
    p.points[k].tangential = points[k].tangential * factors[k];
  }
  return p;
}

Problem problemOf(const std::vector<measures::Measure>& measures) {
  Problem p;
  // A single used measure lacking either sigma moves every point to plain weights, as 1/σ² and
  // bare weights share no scale; unused rows have no say.
  const bool allSigmas = std::all_of(measures.begin(), measures.end(), [](const measures::Measure& m) {
    return !m.used || (m.sigmaTheta && m.sigmaRho);
  });
  p.scaled = !allSigmas;
  for (const measures::Measure& m : measures) {
    if (!m.used) continue;
    Point q;
    q.t = m.epoch;
    q.theta = m.theta;
    q.rho = m.rho;
    const Real angle = Real{m.theta} * kRadian, rho = m.rho;
    q.cosTheta = std::cos(angle);
    q.sinTheta = std::sin(angle);
    q.x = rho * q.cosTheta;
    q.y = rho * q.sinTheta;
    const Real weight = m.weight ? Real{*m.weight} : 1;
    if (allSigmas) {
      const Real sigmaRho = *m.sigmaRho;
      // At ρ = 2 a σθ of 0.5° becomes 2 × 0.5 × π/180 ≈ 0.0175, in ρ's unit.
      Real across = rho * (Real{*m.sigmaTheta} * kRadian);
      if (!(across > 0)) across = sigmaRho;  // at ρ = 0 the angle gives no length
      q.radial = weight / (sigmaRho * sigmaRho);
      q.tangential = weight / (across * across);
    } else {
      q.radial = q.tangential = weight;
    }
    p.points.push_back(q);
  }
  return p;
}

std::optional<FitFailure> whyNoFit(const std::vector<Point>& points) {
  // The reason set here stands until a later test replaces it; returning early on a short list
  // also keeps the dereferences below off an empty one.
  FitFailure failure{FitFailure::kTooFewMeasures, points.size(), 0, std::nullopt};
  if (points.size() < kFewestMeasures) return failure;
  const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                            [](const Point& a, const Point& b) { return a.t < b.t; });
  failure.span = static_cast<double>(Real{hi->t} - lo->t);
  // Distances are taken from the first point alone, so one pass is enough. With every place at the
  // origin both stay 0, and the <= below still reports no motion.
  Real widest = 0, farthest = 0;
  for (const Point& q : points) {
    widest = std::max(widest, std::hypot(q.x, q.y));
    farthest = std::max(farthest, std::hypot(q.x - points.front().x, q.y - points.front().y));
  }
  if (!(failure.span >= kShortestSpan))
    failure.why = FitFailure::kNoSpan;
  else if (farthest <= kSamePlace * widest)
    failure.why = FitFailure::kNoMotion;
  else
    return std::nullopt;
  return failure;
}

}  // namespace fitting
