// The place of a star's companion at an epoch, its position angle for the
// equinox of the orbit's elements or for the equinox of date.
#pragma once

#include <string>

#include "core/orbit.h"
#include "core/solver.h"
#include "sky/epoch.h"

namespace sky {

enum class Equinox {
  kOrbit,  // θ as the elements give it, as vbephem prints it
  kDate,   // θ precessed from the orbit's equinox to the epoch (precession.h)
};

// What stays the same at every epoch of a run.
struct StarEphemeris {
  core::PreparedOrbit orbit;
  Equinox equinox = Equinox::kOrbit;
  double ra = 0, dec = 0;      // degrees
  double orbitEquinox = 2000;  // the year the elements refer to
};

// ρ and θ at epoch t.
core::EphemerisPoint positionAt(const StarEphemeris& star, double t);

// Why p, the place at p.t, cannot be given: a ρ or θ that is no finite
// number (an orbit whose numbers overflow at that epoch); empty when it can.
std::string positionProblem(const core::EphemerisPoint& p);

// Why θ at epoch t cannot be given for the equinox of date: the star is so
// near the pole that the first-order precession from the orbit's equinox to t
// exceeds kMostShift; empty when it can, and always for kOrbit.
std::string precessionProblem(const StarEphemeris& star, double t);

// The same for every epoch of an ephemeris: the shift grows with
// |t − equinox|, so the ends of an interval bound it; each epoch given one
// by one is its own.
std::string precessionProblem(const StarEphemeris& star, const Epochs& epochs);

}  // namespace sky
