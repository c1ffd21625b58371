// The model of a fit: what it computes of a problem's data from the
// orbit's parameters, the whitened residuals (each a residual over its σ,
// or times the root of its weight) and their Jacobian, which the solvers
// take as they come. Today's model is the visual one (visual_model.h); a
// model of measures and radial velocities together is another
// implementation, and the solvers need no change for it.
//
// The parameters are the seven elements in the order of core::kElements,
// as the model reads them (elementsOf), carried in extended precision.
#pragma once

#include <Eigen/Core>
#include <vector>

#include "core/extended_real.h"
#include "core/orbit.h"
#include "fitting/problem.h"

namespace fitting {

using Vector = Eigen::Matrix<core::Real, Eigen::Dynamic, 1>;
using Matrix = Eigen::Matrix<core::Real, Eigen::Dynamic, Eigen::Dynamic>;

class Model {
 public:
  virtual ~Model() = default;
  // The parameters of elements, and the elements the model computes with
  // at parameters (which may stand for the same orbit in another form).
  virtual Vector parametersOf(const core::OrbitalElements& elements) const = 0;
  virtual core::OrbitalElements elementsOf(const Vector& parameters) const = 0;
  // The number of residuals of the problem's data.
  virtual Eigen::Index residualCount(const Problem& problem) const = 0;
  // The residuals at the parameters, into r (of residualCount), and their
  // derivatives by the parameters, into J (residualCount by 7).
  virtual void residuals(const Problem& problem, const Vector& parameters, Vector& r) const = 0;
  virtual void jacobian(const Problem& problem, const Vector& parameters, Matrix& J) const = 0;
  // Each point's squared residual s (what a loss weighs) from the residuals.
  virtual std::vector<core::Real> pointSquares(const Problem& problem, const Vector& r) const = 0;
};

}  // namespace fitting
