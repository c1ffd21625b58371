/*
 * Gives the spread of places of sampled orbits at one epoch. preparedOrbits is run once, and its
 * result serves sampledPlaceAt for as many epochs as wanted.
 */
#include "fitting/sampled_places.h"

#include <cmath>

namespace fitting {

std::vector<core::PreparedOrbit> preparedOrbits(const std::vector<Sample>& samples) {
  std::vector<core::PreparedOrbit> orbits;
  orbits.reserve(samples.size());
  for (const Sample& s : samples) orbits.push_back(core::prepareOrbit(s.elements));
  return orbits;
}

SampledPlace sampledPlaceAt(const std::vector<core::PreparedOrbit>& orbits, double t) {
  SampledPlace place;
  place.t = t;
  std::vector<double> rho(orbits.size()), theta(orbits.size());
  double north = 0, east = 0;
  constexpr double kRadian = 3.14159265358979323846 / 180;
  for (std::size_t k = 0; k < orbits.size(); ++k) {
    const core::EphemerisPoint p = core::orbitPosition(orbits[k], t);
    if (!std::isfinite(p.rho) || !std::isfinite(p.theta)) place.finite = false;
    rho[k] = p.rho, theta[k] = p.theta;
    north += std::cos(p.theta * kRadian), east += std::sin(p.theta * kRadian);
  }
  // A NaN would break the sorting in intervalOf, so both intervals stay at zero.
  if (!place.finite) return place;
  place.rho = intervalOf(rho);
  const double mean = std::atan2(east, north) / kRadian;
  // Angles 350, 355 and 10 have their mean at about −1.7 and become −10, −5 and 10; the median −5
  // is then given as 355.
  for (double& th : theta) th = mean + std::remainder(th - mean, 360.0);
  place.theta = intervalOf(theta);
  for (double* end : {&place.theta.median, &place.theta.low68, &place.theta.high68, &place.theta.low95,
                      &place.theta.high95}) {
    *end = std::fmod(*end, 360.0);
    if (*end < 0) *end += 360;
    // A tiny negative end plus 360 can round to 360 itself, which becomes 0.
    if (*end >= 360) *end -= 360;
  }
  return place;
}

}  // namespace fitting
