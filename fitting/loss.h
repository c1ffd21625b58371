// The losses a fit minimises, as objects: of a measure's squared residual s
// (its radial and tangential parts together, over σ², or without sigmas
// over σ̂², the robust scale of the residuals), the loss ρ(s) and its
// derivative ρ'(s), the weight of the measure in reweighted least squares.
//
// Least squares is ρ(s) = s. Huber's loss is s up to c², 2c√s − c² beyond;
// Cauchy's c² ln(1 + s/c²); c = kLossScale, so both turn from the squares
// at 2σ.
#pragma once

#include "core/extended_real.h"
#include "fitting/result.h"

namespace fitting {

constexpr double kLossScale = 2;

class Loss {
 public:
  virtual ~Loss() = default;
  virtual LossKind kind() const = 0;
  virtual core::Real value(core::Real s) const = 0;
  virtual core::Real weight(core::Real s) const = 0;
};

class LeastSquares final : public Loss {
 public:
  LossKind kind() const override { return LossKind::kLeastSquares; }
  core::Real value(core::Real s) const override { return s; }
  core::Real weight(core::Real) const override { return 1; }
};

class HuberLoss final : public Loss {
 public:
  LossKind kind() const override { return LossKind::kHuber; }
  core::Real value(core::Real s) const override;
  core::Real weight(core::Real s) const override;
};

class CauchyLoss final : public Loss {
 public:
  LossKind kind() const override { return LossKind::kCauchy; }
  core::Real value(core::Real s) const override;
  core::Real weight(core::Real s) const override;
};

// The loss of each kind.
const Loss& lossOf(LossKind kind);

}  // namespace fitting
