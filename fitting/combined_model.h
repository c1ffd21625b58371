// The combined model of measures and radial velocities: the visual model's
// residuals of the points (visual_model.h), then each velocity's residual
// over its σ (or times the root of its weight) against V_A or V_B
// (radial_velocity.h, whose conventions it takes), with the analytic
// Jacobian.
//
// Its parameters are the seven elements, then K1 where A has velocities,
// K2 where B has, γ, and an offset for each instrument after the first.
// The velocities do not depend on a, i and Ω: a problem of velocities alone
// (a spectroscopic orbit: P, T0, e, ω, K1[, K2], γ) holds those three fixed.
// A robust loss weighs the points alone; the velocities are fitted by
// least squares.
#pragma once

#include <cstddef>

#include "fitting/model.h"
#include "fitting/radial_velocity.h"

namespace fitting {

// Where the velocity parameters stand among the model's.
struct VelocityLayout {
  Eigen::Index k1 = -1, k2 = -1, gamma = 7, firstOffset = 8;  // -1: not a parameter
  std::size_t offsets = 0;
  Eigen::Index count = 8;  // of all the parameters
};
VelocityLayout layoutOf(const VelocityPoints& velocities);

class CombinedModel final : public Model {
 public:
  explicit CombinedModel(const VelocityPoints& velocities) : layout_(layoutOf(velocities)) {}
  const VelocityLayout& layout() const { return layout_; }

  // The parameters of the elements and of the velocity elements.
  Vector parametersOf(const core::OrbitalElements& elements, const VelocityElements& velocities) const;
  VelocityElements velocityElementsOf(const Vector& parameters, const VelocityPoints& velocities) const;

  Vector parametersOf(const core::OrbitalElements& elements) const override;
  core::OrbitalElements elementsOf(const Vector& parameters) const override;
  Eigen::Index residualCount(const Problem& problem) const override;
  void residuals(const Problem& problem, const Vector& parameters, Vector& r) const override;
  void jacobian(const Problem& problem, const Vector& parameters, Matrix& J) const override;
  std::vector<core::Real> pointSquares(const Problem& problem, const Vector& r) const override;

 private:
  VelocityLayout layout_;
};

}  // namespace fitting
