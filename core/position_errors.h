// How well a position is known: the uncertainties of ρ and θ at an epoch
// from those of the elements, propagated to first order through the
// position's derivatives.
#pragma once

#include <array>

#include "core/orbit.h"

namespace core {

// The companion's place in the plane of the sky at epoch t, x = ρ cos θ
// (north) and y = ρ sin θ (east), arcseconds, by the Thiele-Innes form
// x = A X + F Y, y = B X + G Y (X = cos E − e, Y = √(1−e²) sin E, E from
// eccentricAnomaly), with its derivatives with respect to the elements in
// their order P, T0, e, a, i, Ω, ω: per year, per year, per unit of e, per
// arcsecond and per degree. Expects elements the solver takes.
struct PlaneDerivatives {
  long double x = 0, y = 0;
  std::array<long double, 7> dx{}, dy{};
};
PlaneDerivatives planeDerivatives(const OrbitalElements& elements, double t);

// σρ (arcseconds) and σθ (degrees).
struct PositionErrors {
  double rho = 0, theta = 0;
};

// The uncertainties of ρ and θ at epoch t from the elements' uncertainties,
// taken as independent (the catalogue gives no covariances): σ² is the sum
// over the elements with an uncertainty of (∂/∂element · σ_element)², the
// derivatives analytic, by the Thiele-Innes form of the position. An element
// without an uncertainty counts as exact. Expects elements the solver takes.
PositionErrors positionErrors(const OrbitalElements& elements, const ElementUncertainties& errors, double t);

// The covariance of the seven elements in the order of PlaneDerivatives,
// each in its element's unit (year, year, 1, arcsecond, degree), as a fit
// gives it.
using ElementCovariance = std::array<std::array<double, 7>, 7>;

// The uncertainties of ρ and θ at epoch t from the full covariance of the
// elements, their correlations included: σ² = g C gᵀ, g the gradient of ρ
// (or of θ) in the elements. Expects elements the solver takes.
PositionErrors correlatedPositionErrors(const OrbitalElements& elements, const ElementCovariance& covariance, double t);

// Whether any element has an uncertainty.
bool hasUncertainties(const ElementUncertainties& errors);

}  // namespace core
