#include "sky/star_position.h"

#include <cmath>
#include <vector>

#include "sky/precession.h"
#include "text/number_text.h"

namespace sky {

core::EphemerisPoint positionAt(const StarEphemeris& star, double t) {
  core::EphemerisPoint p = core::orbitPosition(star.orbit, t);
  if (star.equinox == Equinox::kDate) p.theta = precessedPositionAngle(p.theta, star.ra, star.dec, star.orbitEquinox, t);
  return p;
}

std::string positionProblem(const core::EphemerisPoint& p) {
  if (std::isfinite(p.rho) && std::isfinite(p.theta)) return {};
  return "the position at epoch " + text::shortestText(p.t) + " is no finite number: the orbit cannot be computed there";
}

std::string precessionProblem(const StarEphemeris& star, double t) {
  if (star.equinox != Equinox::kDate || shiftHolds(positionAngleShift(star.ra, star.dec, star.orbitEquinox, t)))
    return {};
  return "the first-order precession of the position angle does not hold so near the pole (declination " +
         text::shortestText(star.dec) + "\u00b0): from the equinox " + text::shortestText(star.orbitEquinox) +
         " to " + text::shortestText(t) + " it would turn theta by more than " + text::shortestText(kMostShift) +
         "\u00b0; give --equinox orbit";
}

std::string precessionProblem(const StarEphemeris& star, const Epochs& epochs) {
  std::vector<double> bounds = epochs.at;
  if (bounds.empty()) bounds = {epochs.interval.at(0), epochs.interval.at(epochs.interval.count - 1)};
  for (const double t : bounds)
    if (std::string problem = precessionProblem(star, t); !problem.empty()) return problem;
  return {};
}

}  // namespace sky
