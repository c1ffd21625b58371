// The visual model: each measure's residual in the plane of the sky, along
// the radius and across it, against the solver's own place of the orbit
// (core::orbitPosition), with the analytic Jacobian of the Thiele-Innes
// form (core::planeDerivatives).
//
// Its parameters are the elements, but a negative e stands for the same
// orbit as e > 0 with ω turned by 180° and periastron half a period later,
// and e at or beyond 1 is computed at kEvaluatedEccentricity, so that a
// refinement may pass through e = 0 and beyond 1 and come back.
#pragma once

#include "fitting/model.h"

namespace fitting {

// The eccentricity the model is computed with while the refinement passes
// beyond it (the solver takes e below 1).
constexpr core::Real kEvaluatedEccentricity = 0.9999L;

class VisualModel final : public Model {
 public:
  Vector parametersOf(const core::OrbitalElements& elements) const override;
  core::OrbitalElements elementsOf(const Vector& parameters) const override;
  Eigen::Index residualCount(const Problem& problem) const override;
  void residuals(const Problem& problem, const Vector& parameters, Vector& r) const override;
  void jacobian(const Problem& problem, const Vector& parameters, Matrix& J) const override;
  std::vector<core::Real> pointSquares(const Problem& problem, const Vector& r) const override;
};

}  // namespace fitting
