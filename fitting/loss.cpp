/*
 * Evaluates the Huber and Cauchy losses with their derivatives, and hands out one shared constant
 * object per loss.
 */
#include "fitting/loss.h"

#include <cmath>

namespace fitting {
namespace {

using core::Real;
constexpr Real kC = kLossScale;

}  // namespace

// The branches meet at s = c² = 4 with the value 4; at s = 16 the loss is 12 and the weight 0.5.
Real HuberLoss::value(Real s) const { return s <= kC * kC ? s : 2 * kC * std::sqrt(s) - kC * kC; }
Real HuberLoss::weight(Real s) const { return s <= kC * kC ? 1 : kC / std::sqrt(s); }

Real CauchyLoss::value(Real s) const { return kC * kC * std::log1p(s / (kC * kC)); }
Real CauchyLoss::weight(Real s) const { return 1 / (1 + s / (kC * kC)); }

const Loss& lossOf(LossKind kind) {
  static const LeastSquares leastSquares;
  static const HuberLoss huber;
  static const CauchyLoss cauchy;
  switch (kind) {
    case LossKind::kHuber: return huber;
    case LossKind::kCauchy: return cauchy;
    case LossKind::kLeastSquares: break;
  }
  return leastSquares;
}

}  // namespace fitting
