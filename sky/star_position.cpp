#include "sky/star_position.h"

#include <cmath>

#include "sky/precession.h"
#include "text/number_text.h"

namespace sky {

core::EphemerisPoint positionAt(const StarEphemeris& star, double t) {
  core::EphemerisPoint p = core::orbitPosition(star.orbit, t);
  if (star.equinox == Equinox::kDate) p.theta = precessedPositionAngle(p.theta, star.ra, star.dec, equinoxEpoch(star.orbitEquinox), t);
  return p;
}

void positionsAt(const StarEphemeris& star, std::span<const double> epochs, std::span<core::EphemerisPoint> points) {
  core::orbitPositions(star.orbit, epochs, points);
  if (star.equinox != Equinox::kDate) return;
  const PositionAngleTurn turn(star.ra, star.dec, equinoxEpoch(star.orbitEquinox));
  for (core::EphemerisPoint& p : points) p.theta = turn.to(p.theta, p.t);
}

bool isFinitePlace(const core::EphemerisPoint& p) { return std::isfinite(p.rho) && std::isfinite(p.theta); }

bool precessionHolds(const StarEphemeris& star, double t) {
  return star.equinox != Equinox::kDate || precessionHolds(star.ra, star.dec, equinoxEpoch(star.orbitEquinox), t);
}

namespace {

// The first epoch from k to j of the interval, whose distances from the
// pole are dk and dj, that lies within the limit, or none: halved until
// each part is passed over whole. The distances between two epochs are at
// least (dk + dj − drift · span) / 2.
std::optional<double> nearPoleBetween(const StarEphemeris& star, const EpochSequence& s, std::uint64_t k,
                                      std::uint64_t j, double dk, double dj) {
  if (dk <= kPoleDistanceLimit) return s.at(k);
  if (dj <= kPoleDistanceLimit) return s.at(j);
  const long double span = static_cast<long double>(s.at(j)) - s.at(k);
  if (j - k <= 1 || (static_cast<long double>(dk) + dj - kPoleDrift * span) / 2 > kPoleDistanceLimit)
    return std::nullopt;
  const std::uint64_t m = k + (j - k) / 2;
  const double dm = poleDistance(star.ra, star.dec, s.at(m));
  if (auto t = nearPoleBetween(star, s, k, m, dk, dm)) return t;
  return nearPoleBetween(star, s, m, j, dm, dj);
}

}  // namespace

std::optional<double> precessionFailsAt(const StarEphemeris& star, const Epochs& epochs) {
  if (star.equinox != Equinox::kDate || epochs.count() == 0) return std::nullopt;
  if (poleDistance(star.ra, star.dec, equinoxEpoch(star.orbitEquinox)) <= kPoleDistanceLimit) return epochs[0];
  if (!epochs.at.empty()) {
    for (const double t : epochs.at)
      if (!precessionHolds(star, t)) return t;
    return std::nullopt;
  }
  const EpochSequence& s = epochs.interval;
  const std::uint64_t last = s.count - 1;
  return nearPoleBetween(star, s, 0, last, poleDistance(star.ra, star.dec, s.at(0)),
                         poleDistance(star.ra, star.dec, s.at(last)));
}

std::string notFiniteText(double t) {
  return "the position at epoch " + text::shortestText(t) + " is no finite number: the orbit cannot be computed there";
}

std::string precessionFailureText(const StarEphemeris& star, double t) {
  const double equinox = equinoxEpoch(star.orbitEquinox);
  const bool atEquinox = poleDistance(star.ra, star.dec, equinox) <= kPoleDistanceLimit;
  const double when = atEquinox ? equinox : t;
  return "the position angle cannot be precessed so near the pole, where it has no north: at " +
         std::string(atEquinox ? "the orbit's equinox " : "epoch ") + text::shortestText(atEquinox ? star.orbitEquinox : t) +
         " the star lies " + text::shortestText(poleDistance(star.ra, star.dec, when) * 3600) +
         "\" from the celestial pole (within 1\" is refused)";
}

}  // namespace sky
