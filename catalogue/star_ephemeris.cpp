#include "catalogue/star_ephemeris.h"

#include <cmath>

#include "app/orbit_report.h"
#include "catalogue/precession.h"

namespace catalogue {

PreparedStar prepareStar(const Orbit& orbit, Equinox equinox) {
  PreparedStar p;
  if (!orbit.problem.empty()) {
    p.error = orbit.problem;
    return p;
  }
  const auto year = precession::equinoxYear(orbit.equinox);
  if (equinox == Equinox::kDate && !year) {
    p.error = "its EQUINOX \"" + orbit.equinox + "\" is no year from " +
              std::to_string(static_cast<int>(precession::kEarliestEquinox)) + " to " +
              std::to_string(static_cast<int>(precession::kLatestEquinox));
    return p;
  }
  p.ephemeris = {solver::prepareOrbit(orbit.elements), equinox, orbit.ra, orbit.dec, year.value_or(precession::kBlankEquinox)};
  return p;
}

EphemerisPoint positionAt(const StarEphemeris& star, double t) {
  EphemerisPoint p = solver::orbitPosition(star.orbit, t);
  if (star.equinox == Equinox::kDate)
    p.theta = precession::shiftedPositionAngle(
        p.theta, precession::positionAngleShift(star.ra, star.dec, star.orbitEquinox, t));
  return p;
}

std::string positionProblem(const EphemerisPoint& p) {
  if (std::isfinite(p.rho) && std::isfinite(p.theta)) return {};
  return "the position at epoch " + orbitReport::shortest(p.t) + " is no finite number: the orbit cannot be computed there";
}

std::string precessionProblem(const StarEphemeris& star, double t) {
  if (star.equinox != Equinox::kDate ||
      precession::shiftHolds(precession::positionAngleShift(star.ra, star.dec, star.orbitEquinox, t)))
    return {};
  return "the first-order precession of the position angle does not hold so near the pole (declination " +
         orbitReport::shortest(star.dec) + "\u00b0): from the equinox " + orbitReport::shortest(star.orbitEquinox) +
         " to " + orbitReport::shortest(t) + " it would turn theta by more than " +
         orbitReport::shortest(precession::kMostShift) + "\u00b0; give --equinox orbit";
}

}  // namespace catalogue
