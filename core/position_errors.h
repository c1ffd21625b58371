// How well a position is known: the uncertainties of ρ and θ at an epoch
// from those of the elements, propagated to first order through the
// position's derivatives.
#pragma once

#include "core/orbit.h"

namespace core {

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

// Whether any element has an uncertainty.
bool hasUncertainties(const ElementUncertainties& errors);

}  // namespace core
