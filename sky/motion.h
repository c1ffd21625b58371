// How fast a pair's companion moves: the rates of its separation and
// position angle at an epoch.
#pragma once

#include "core/orbit.h"
#include "sky/star_position.h"

namespace sky {

// dρ/dt in arcseconds a year and dθ/dt in degrees a year.
struct Motion {
  double rho = 0, theta = 0;
};

// The rates at epoch t of the star whose orbit has the elements (those the
// solver takes): the orbit's own, analytic, from the derivatives of the
// place in the plane of the sky (core::planeDerivatives: the place moves
// with t as it moves against T0, the other way), dρ/dt = (x ẋ + y ẏ)/ρ and
// dθ/dt = (x ẏ − y ẋ)/ρ²; for the equinox of date, with the turn of the
// meridians by the precession added, the change of a fixed angle turned by
// the precession owner (PositionAngleTurn) from t − kRateHalfSpan to
// t + kRateHalfSpan, divided by the span. At ρ = 0 the rates are 0.
Motion motionAt(const core::OrbitalElements& elements, const StarEphemeris& star, double t);
constexpr double kRateHalfSpan = 0.5;  // years

}  // namespace sky
