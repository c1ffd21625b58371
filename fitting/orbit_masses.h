// The masses, the mass ratio and the orbital parallax of an orbit fitted
// with radial velocities, from Kepler's third law:
//   a sin i = (K1 + K2) P √(1 − e²) / 2π   (the relative orbit, metres)
//   G M sin³i = 4π² (a sin i)³ / P²,  M1 : M2 = K2 : K1,
// G M☉ = 1.32712440018e20 m³/s² (IAU 2015 nominal), 1 au = 149597870700 m,
// P in tropical years of 365.242198781 days. With i from the visual orbit,
// a = a sin i / sin i gives M1, M2, their sum and the orbital parallax a″/a
// (au); with a trigonometric parallax ϖ, a = a″/ϖ gives the masses from it.
// With K1 alone (single-lined), the mass function (M2 sin i)³/(M1 + M2)²,
// and with a parallax the masses from a1/a = M2/M.
#pragma once

#include <optional>
#include <vector>

#include "fitting/combined_model.h"
#include "fitting/velocity_result.h"

namespace fitting {

// The derived quantities at the parameters v of the model (the seven
// elements, then the velocity ones), their errors propagated from the
// covariance of the parameters (and from the parallax's error). A fit of
// velocities alone gives those without i.
std::vector<DerivedQuantity> derivedQuantities(const CombinedModel& model, const Vector& v, const Matrix& covariance,
                                               bool spectroscopic, const std::optional<Parallax>& parallax);

}  // namespace fitting
