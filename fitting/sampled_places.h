// The places of sampled orbits at an epoch: ρ and θ of every sample by the
// solver's own positions, as the median with its 68 % and 95 % intervals.
// θ is taken about the samples' mean direction, so that its interval does
// not break at 0°: its median and ends are then given in 0-360°, and an
// interval may run across 0° (355 to 5).
#pragma once

#include <vector>

#include "core/solver.h"
#include "fitting/sample_summary.h"

namespace fitting {

struct SampledPlace {
  double t = 0;
  Interval rho, theta;
  bool finite = true;  // every sample's place is a finite number
};

std::vector<core::PreparedOrbit> preparedOrbits(const std::vector<Sample>& samples);

SampledPlace sampledPlaceAt(const std::vector<core::PreparedOrbit>& orbits, double t);

}  // namespace fitting
