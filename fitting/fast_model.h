// The visual model in double, for the many evaluations of a search or a
// sampler: Kepler's equation (Newton's method from Danby's start) and the
// projection by the Thiele-Innes constants, kLanes epochs at a time in
// SIMD lanes, the sine and cosine by polynomials in the lanes; below 1e-12
// of a from the solver's own places (core::orbitPosition, long double),
// far below any measure's error. An optimiser or a sampler may search with
// it; an orbit reported is refined and given with the solver's own places
// (visual_model.h).
#pragma once

#include <cstddef>
#include <vector>

#include "core/orbit.h"
#include "fitting/model.h"
#include "fitting/problem.h"

namespace fitting {

// The elements as the fast model computes with them: the mean motion
// (radians a year), T0, e, √(1 − e²) and the Thiele-Innes constants A, B,
// F, G (arcseconds), x = ρ cos θ = A X + F Y, y = ρ sin θ = B X + G Y.
struct FastOrbit {
  double motion = 0, periastronTime = 0, eccentricity = 0, root = 1;
  double A = 0, B = 0, F = 0, G = 0;
};
FastOrbit fastOrbitOf(const core::OrbitalElements& elements);

// The places x and y at the epochs t[0] to t[count − 1], and where anomaly
// is given the eccentric anomalies (radians) there.
void fastPlaces(const FastOrbit& orbit, const double* t, std::size_t count, double* x, double* y,
                double* anomaly = nullptr);

// χ² of the problem's points at the elements, each residual along and
// across the radius times the root of its weight, as the visual model
// weighs them: −χ²/2 is the log likelihood of Gaussian errors (up to its
// constant), which a sampler calls.
double fastChiSquare(const Problem& problem, const core::OrbitalElements& elements);

// The visual model (its parameters as visual_model.h reads them) with the
// fast places: the residuals and their analytic Jacobian in double.
class FastVisualModel final : public Model {
 public:
  Vector parametersOf(const core::OrbitalElements& elements) const override;
  core::OrbitalElements elementsOf(const Vector& parameters) const override;
  Eigen::Index residualCount(const Problem& problem) const override;
  void residuals(const Problem& problem, const Vector& parameters, Vector& r) const override;
  void jacobian(const Problem& problem, const Vector& parameters, Matrix& J) const override;
  std::vector<core::Real> pointSquares(const Problem& problem, const Vector& r) const override;
};

}  // namespace fitting
