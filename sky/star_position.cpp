#include "sky/star_position.h"

#include <cmath>
#include <vector>

#include "sky/precession.h"

namespace sky {

core::EphemerisPoint positionAt(const StarEphemeris& star, double t) {
  core::EphemerisPoint p = core::orbitPosition(star.orbit, t);
  if (star.equinox == Equinox::kDate) p.theta = precessedPositionAngle(p.theta, star.ra, star.dec, star.orbitEquinox, t);
  return p;
}

void positionsAt(const StarEphemeris& star, std::span<const double> epochs, std::span<core::EphemerisPoint> points) {
  core::orbitPositions(star.orbit, epochs, points);
  if (star.equinox != Equinox::kDate) return;
  for (core::EphemerisPoint& p : points)
    p.theta = precessedPositionAngle(p.theta, star.ra, star.dec, star.orbitEquinox, p.t);
}

bool isFinitePlace(const core::EphemerisPoint& p) { return std::isfinite(p.rho) && std::isfinite(p.theta); }

bool precessionHolds(const StarEphemeris& star, double t) {
  return star.equinox != Equinox::kDate || shiftHolds(positionAngleShift(star.ra, star.dec, star.orbitEquinox, t));
}

std::optional<double> precessionFailsAt(const StarEphemeris& star, const Epochs& epochs) {
  std::vector<double> bounds = epochs.at;
  if (bounds.empty()) bounds = {epochs.interval.at(0), epochs.interval.at(epochs.interval.count - 1)};
  for (const double t : bounds)
    if (!precessionHolds(star, t)) return t;
  return std::nullopt;
}

}  // namespace sky
