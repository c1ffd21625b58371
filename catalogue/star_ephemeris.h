// The place of a catalogue orbit's companion at an epoch, its position angle
// for the equinox of the orbit's elements or for the equinox of date.
#pragma once

#include <string>

#include "app/ephemeris.h"
#include "app/solver.h"
#include "catalogue/star_search.h"

namespace catalogue {

enum class Equinox {
  kOrbit,  // θ as the elements give it, as vbephem prints it
  kDate,   // θ precessed from the orbit's equinox to the epoch (precession.h)
};

// What stays the same at every epoch of a run.
struct StarEphemeris {
  solver::PreparedOrbit orbit;
  Equinox equinox = Equinox::kOrbit;
  double ra = 0, dec = 0;   // degrees
  double orbitEquinox = 2000;  // the year the elements refer to
};

struct PreparedStar {
  StarEphemeris ephemeris;
  std::string error;  // why the star cannot be computed: its elements, or an EQUINOX that is no year
};

// Prepares an orbit whose problem is empty; for kDate its EQUINOX text
// must be a year or blank.
PreparedStar prepareStar(const Orbit& orbit, Equinox equinox);

// ρ and θ at epoch t.
EphemerisPoint positionAt(const StarEphemeris& star, double t);

// Why p, the place at p.t, cannot be given: a ρ or θ that is no finite
// number (an orbit whose numbers overflow at that epoch); empty when it can.
std::string positionProblem(const EphemerisPoint& p);

// Why θ at epoch t cannot be given for the equinox of date: the star is so
// near the pole that the first-order precession from the orbit's equinox to t
// exceeds precession::kMostShift; empty when it can, and always for kOrbit.
// The shift grows with |t − equinox|, so the ends of an interval bound it.
std::string precessionProblem(const StarEphemeris& star, double t);

}  // namespace catalogue
