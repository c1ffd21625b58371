// What a fit with radial velocities gives beside the fitted orbit
// (result.h): the velocity elements K1, K2, γ and the instruments'
// offsets with their errors, the covariance and correlations of every
// parameter, the velocities' χ² and O − C, and the quantities derived from
// the orbit: masses, the mass ratio and the orbital parallax.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "fitting/radial_velocity.h"

namespace fitting {

// A parallax and its error, milliarcseconds.
struct Parallax {
  double value = 0, error = 0;
};

// A quantity derived from the fitted parameters, its error propagated from
// their covariance (and from the parallax's error where it takes one).
struct DerivedQuantity {
  std::string key;     // m1_sin3i_msun ...
  std::string symbol;  // M1 sin³i ...
  double value = 0, error = 0;
  std::string unit;    // msun, mas, deg; empty for a ratio
};

struct VelocityOrbit {
  VelocityElements elements;
  double k1Error = 0, k2Error = 0, gammaError = 0;
  std::vector<double> offsetErrors;
  // The keys of every parameter (the seven elements', then k1_kms, k2_kms,
  // gamma_kms and offset_kms of each instrument after the first) in the
  // order of the covariance and the correlations.
  std::vector<std::string> names;
  std::vector<std::vector<double>> covariance, correlation;
  std::size_t count = 0;       // the velocities fitted
  double chiSquare = 0;        // theirs alone
  double rmsA = 0, rmsB = 0;   // of their O − C, km/s, unweighted (0 where a component has none)
  bool spectroscopic = false;  // velocities alone: a, i and Ω are not fitted
  std::optional<Parallax> parallax;  // the trigonometric parallax given
  std::vector<DerivedQuantity> derived;
};

}  // namespace fitting
