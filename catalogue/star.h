// A catalogue orbit made ready to compute: its elements prepared for the
// solver and the equinox they refer to.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "sky/star_position.h"

namespace catalogue {

struct PreparedStar {
  sky::StarEphemeris ephemeris;
  std::string error;  // why the star cannot be computed: its elements, or an EQUINOX that is no year
};

// Prepares an orbit whose problem is empty; for the equinox of date its
// EQUINOX text must be a year or blank.
PreparedStar prepareStar(const Orbit& orbit, sky::Equinox equinox);

}  // namespace catalogue
