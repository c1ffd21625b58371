// An orbit made ready to compute: its elements prepared for the solver and
// the equinox they refer to.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/orbit_value.h"
#include "sky/star_position.h"

namespace catalogue {

struct PreparedStar {
  sky::StarEphemeris ephemeris;
  // Why the star cannot be computed: its elements, an EQUINOX that is no
  // year, or (for the equinox of date) no place in the sky.
  std::string error;
};

// Prepares an orbit for the equinox of its elements or of date; for the
// equinox of date its EQUINOX text must be a year or blank, and its place
// known.
PreparedStar prepareStar(const Orbit& orbit, sky::Equinox equinox);
PreparedStar prepareStar(const OrbitValue& orbit, sky::Equinox equinox);

}  // namespace catalogue
