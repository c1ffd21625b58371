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

double NightSky::moonSeparation(const ApparentPlace& p, long double t) const {
  // Both turned with the Earth (the Earth rotation angle, UT1 as UTC),
  // where the site stands still: the star's direction from its place of
  // the night, the Moon's less the site's place.
  double moon[3], cirs[3], star[3], site[3];
  moonPlace(t, moon);
  eraASTROM a = astrom_;  // ERFA takes no const
  eraRxp(a.bpn, moon, cirs);
  const double whole = static_cast<double>(std::floor(t)), rest = static_cast<double>(t - std::floor(t));
  double rotation[3][3];
  eraIr(rotation);
  eraRz(eraEra00(whole, rest), rotation);
  double terrestrial[3];
  eraRxp(rotation, cirs, terrestrial);
  eraGd2gc(ERFA_WGS84, site_.longitude * kRadiansPerDegree, site_.latitude * kRadiansPerDegree, site_.height, site);
  eraSxp(1 / ERFA_DAU, site, site);
  eraPmp(terrestrial, site, terrestrial);
  double starCirs[3];
  eraS2c(p.ra, p.dec, starCirs);
  eraRxp(rotation, starCirs, star);
  return eraSepp(terrestrial, star) / kRadiansPerDegree;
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
