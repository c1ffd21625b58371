// The Moon of a night: its place from ERFA's eraMoon98 and its phase.
#include <erfa.h>
#include <erfam.h>

#include <cmath>

#include "sky/horizon.h"

namespace sky {
namespace {

constexpr double kRadiansPerDegree = ERFA_DPI / 180;

// The instant t of UTC as TT, in ERFA's two parts.
void terrestrialTime(long double t, double& tt1, double& tt2) {
  const double whole = static_cast<double>(std::floor(t)), rest = static_cast<double>(t - std::floor(t));
  double tai1 = 0, tai2 = 0;
  eraUtctai(whole, rest, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
}

// The Moon's geocentric place (GCRS, au) at the instant t of UTC.
void moonPlace(long double t, double moon[3]) {
  double tt1 = 0, tt2 = 0, pv[2][3];
  terrestrialTime(t, tt1, tt2);
  eraMoon98(tt1, tt2, pv);
  eraCp(pv[0], moon);
}

}  // namespace

NightSky::MoonSight NightSky::moonAt(long double t) const {
  // Both turned with the Earth, where the site stands still: the Moon's
  // direction less the site's place, and (moonSeparation) the star's.
  MoonSight sight{};
  double moon[3], cirs[3], site[3];
  moonPlace(t, moon);
  eraASTROM a = astrom_;  // ERFA takes no const
  eraRxp(a.bpn, moon, cirs);
  const double whole = static_cast<double>(std::floor(t)), rest = static_cast<double>(t - std::floor(t));
  eraIr(sight.rotation);
  eraRz(eraEra00(whole, rest), sight.rotation);
  eraRxp(sight.rotation, cirs, sight.direction);
  eraGd2gc(ERFA_WGS84, site_.longitude * kRadiansPerDegree, site_.latitude * kRadiansPerDegree, site_.height, site);
  eraSxp(1 / ERFA_DAU, site, site);
  eraPmp(sight.direction, site, sight.direction);
  return sight;
}

double NightSky::moonSeparation(const ApparentPlace& p, const MoonSight& moon) const {
  MoonSight m = moon;  // ERFA takes no const
  double starCirs[3], star[3];
  eraS2c(p.ra, p.dec, starCirs);
  eraRxp(m.rotation, starCirs, star);
  return eraSepp(m.direction, star) / kRadiansPerDegree;
}

double moonIlluminated(long double t) {
  double tt1 = 0, tt2 = 0, heliocentric[2][3], barycentric[2][3], moon[3];
  terrestrialTime(t, tt1, tt2);
  eraEpv00(tt1, tt2, heliocentric, barycentric);
  moonPlace(t, moon);
  // From the Moon: the Sun (the Earth's heliocentric place reversed, less
  // the Moon's) and the Earth.
  double toSun[3], toEarth[3];
  eraSxp(-1, heliocentric[0], toSun);
  eraPmp(toSun, moon, toSun);
  eraSxp(-1, moon, toEarth);
  return (1 + std::cos(eraSepp(toSun, toEarth))) / 2;
}

}  // namespace sky
