#include "catalogue/star.h"

#include "sky/precession.h"

namespace catalogue {

PreparedStar prepareStar(const Orbit& orbit, sky::Equinox equinox) {
  PreparedStar p;
  if (!orbit.problem.empty()) {
    p.error = orbit.problem;
    return p;
  }
  if (equinox == sky::Equinox::kDate && !orbit.equinox) {
    p.error = "its EQUINOX \"" + orbit.texts.equinox + "\" is no year from " +
              std::to_string(static_cast<int>(sky::kEarliestEquinox)) + " to " +
              std::to_string(static_cast<int>(sky::kLatestEquinox));
    return p;
  }
  p.ephemeris = {core::prepareOrbit(orbit.elements), equinox, orbit.ra, orbit.dec,
                 orbit.equinox.value_or(sky::kBlankEquinox)};
  return p;
}

}  // namespace catalogue
