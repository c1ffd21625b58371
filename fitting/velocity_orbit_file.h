// The velocity part of a fit's JSON (orbit_file.h), its member
// "velocity_orbit": the conventions in words, K1, K2, γ and the
// instruments' offsets with their errors, every parameter's covariance and
// correlations, the velocities' χ² and O − C, the parallax given and the
// derived quantities. ephem --orbit reads K1, K2, γ and the offsets back.
#pragma once

#include "fitting/velocity_result.h"
#include "text/json_writer.h"

namespace fitting {

// The conventions of the velocities and of ω, in words.
extern const char* const kVelocityConventions;

// "velocity_orbit" as a member of the object json has open.
void writeVelocityOrbit(text::JsonWriter& json, const VelocityOrbit& orbit);

}  // namespace fitting
