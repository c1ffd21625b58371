#include "sky/horizon.h"

#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/extended_real.h"

namespace sky {
namespace {

using core::Real;

constexpr Real kRadiansPerDegree = core::kPi / 180;
constexpr double kMinutesPerDay = 1440;
// The Earth rotation angle's rate, turns per day of UT1 (IAU 2000, as
// ERFA's era00 counts it).
constexpr long double kEarthTurnsPerDay = 1.00273781191135448L;

double degrees(double radians) { return static_cast<double>(Real{radians} / kRadiansPerDegree); }
double radians(double degrees) { return static_cast<double>(Real{degrees} * kRadiansPerDegree); }

// An instant as ERFA takes it: the whole days and the rest.
struct Parts {
  double whole, rest;
};
Parts parts(long double t) {
  const long double whole = std::floor(t);
  return {static_cast<double>(whole), static_cast<double>(t - whole)};
}

}  // namespace

NightSky::NightSky(const Site& site, long double reference, bool refraction) : site_(site) {
  const Parts t = parts(reference);
  double eo = 0;
  // UT1 − UTC 0, no polar motion; a pressure of 0 turns refraction off, so
  // that the temperature, humidity and wavelength do not matter. With
  // refraction, the pressure of the standard atmosphere at the height (the
  // approximation ERFA's eraAtco13 documents: 1013.25 hPa × exp(−h / 8150 m)).
  const double pressure = refraction ? 1013.25 * std::exp(-site.height / 8150) : 0;
  eraApco13(t.whole, t.rest, 0, radians(site.longitude), radians(site.latitude), site.height, 0, 0, pressure,
            refraction ? 10 : 0, refraction ? 0.5 : 0, 0.55, &astrom_, &eo);
}

ApparentPlace NightSky::apparent(double ra, double dec) const {
  eraASTROM a = astrom_;  // ERFA takes no const
  ApparentPlace p;
  eraAtciq(radians(ra), radians(dec), 0, 0, 0, 0, &a, &p.ra, &p.dec);
  return p;
}

Horizontal NightSky::horizontal(const ApparentPlace& p, long double t) const {
  eraASTROM a = astrom_;
  const Parts ut1 = parts(t);
  eraAper13(ut1.whole, ut1.rest, &a);
  double azimuth = 0, zenithDistance = 0, hourAngle = 0, dec = 0, ra = 0;
  eraAtioq(p.ra, p.dec, &a, &azimuth, &zenithDistance, &hourAngle, &dec, &ra);
  const double az = degrees(eraAnp(azimuth));
  return {static_cast<double>(90 - Real{degrees(zenithDistance)}), az >= 360 ? 0 : az};
}

Horizontal NightSky::sun(long double t) const {
  const Parts utc = parts(t);
  double tai1 = 0, tai2 = 0, tt1 = 0, tt2 = 0;
  eraUtctai(utc.whole, utc.rest, &tai1, &tai2);
  eraTaitt(tai1, tai2, &tt1, &tt2);
  double heliocentric[2][3], barycentric[2][3];
  eraEpv00(tt1, tt2, heliocentric, barycentric);
  // The Sun from the Earth, and the Earth's velocity in units of c.
  double towards[3], distance = 0, v[3];
  eraSxp(-1, heliocentric[0], towards);
  eraPn(towards, &distance, towards);
  eraSxp(1 / ERFA_DC, barycentric[1], v);
  const double bm1 = std::sqrt(1 - eraPdp(v, v));
  double seen[3], cirs[3];
  eraAb(towards, v, distance, bm1, seen);
  eraASTROM a = astrom_;
  eraRxp(a.bpn, seen, cirs);
  ApparentPlace p;
  eraC2s(cirs, &p.ra, &p.dec);
  p.ra = eraAnp(p.ra);
  return horizontal(p, t);
}

std::optional<long double> NightSky::culmination(const ApparentPlace& p, long double from, long double to) const {
  eraASTROM a = astrom_;
  const Parts ut1 = parts(from);
  eraAper13(ut1.whole, ut1.rest, &a);
  // The hour angle at from, in [0, 2π): the culmination comes when it has
  // run on to 2π.
  const long double hourAngle = eraAnp(a.eral - p.ra);
  const long double wait = hourAngle == 0 ? 0 : (2 * core::kPi - hourAngle) / (2 * core::kPi * kEarthTurnsPerDay);
  if (from + wait <= to) return from + wait;
  return std::nullopt;
}

long double NightSky::highest(const ApparentPlace& p, long double from, long double to) const {
  if (const auto at = culmination(p, from, to)) return *at;
  return horizontal(p, from).altitude >= horizontal(p, to).altitude ? from : to;
}

namespace {

// The instant between a and b at which the place's altitude crosses level,
// from a (where it stands at least level high when upAtA) towards b, which
// may come before a: by the Illinois form of regula falsi (the altitude is
// all but straight over minutes, so that a few steps find the crossing),
// to kWindowTolerance, with a bisection where a step would not narrow the
// bracket.
long double placeCrossing(const NightSky& sky, const ApparentPlace& p, long double a, long double b, double level,
                          bool upAtA) {
  long double fa = sky.horizontal(p, a).altitude - level, fb = sky.horizontal(p, b).altitude - level;
  if (!upAtA) fa = -fa, fb = -fb;  // a on the side of fa >= 0
  for (int side = 0; std::fabs(b - a) > kWindowTolerance;) {
    long double m = fa - fb > 0 ? b - fb * (b - a) / (fb - fa) : (a + b) / 2;
    if (!(std::fabs(m - a) > kWindowTolerance / 4 && std::fabs(b - m) > kWindowTolerance / 4)) {
      // Next to an end: step just past the crossing, so that the bracket closes.
      const long double nudge = (b > a ? 1 : -1) * kWindowTolerance / 2;
      m = std::fabs(m - a) <= kWindowTolerance / 4 ? a + nudge : b - nudge;
    }
    long double fm = sky.horizontal(p, m).altitude - level;
    if (!upAtA) fm = -fm;
    if (fm >= 0) {
      a = m, fa = fm;
      if (side == 1) fb /= 2;
      side = 1;
    } else {
      b = m, fb = fm;
      if (side == -1) fa /= 2;
      side = -1;
    }
  }
  return (a + b) / 2;
}

}  // namespace

namespace {

// The crossing of level from `at` (where the place stands at least that
// high) towards `end`, by sampling every kSunStep; none where it stands so
// high up to `end`.
std::optional<long double> sampledCrossing(const NightSky& sky, const ApparentPlace& p, long double at,
                                           long double end, double level) {
  const long double step = end < at ? -kSunStep : kSunStep;
  for (long double t = at; end < at ? t > end : t < end;) {
    const long double next = end < at ? std::max(end, t + step) : std::min(end, t + step);
    if (!(sky.horizontal(p, next).altitude >= level)) return placeCrossing(sky, p, t, next, level, true);
    t = next;
  }
  return std::nullopt;
}

// The crossing from `at` towards `end` near guess: bisected between the
// instants kGuessBracket either side of guess where they bracket it, else
// found by sampling (refraction near the horizon, which the guess leaves
// out, or a guess beyond the interval that does not hold).
constexpr long double kGuessBracket = 10.0L / 1440;  // days
std::optional<long double> crossingNear(const NightSky& sky, const ApparentPlace& p, long double at,
                                        long double end, double level, long double guess) {
  const bool back = end < at;
  const auto between = [&](long double t) { return back ? std::clamp(t, end, at) : std::clamp(t, at, end); };
  const long double inner = between(back ? guess + kGuessBracket : guess - kGuessBracket);
  const long double outer = between(back ? guess - kGuessBracket : guess + kGuessBracket);
  const bool innerUp = sky.horizontal(p, inner).altitude >= level;
  const bool outerUp = sky.horizontal(p, outer).altitude >= level;
  if (innerUp && !outerUp) return placeCrossing(sky, p, inner, outer, level, true);
  if (innerUp && outerUp && outer == end && (back ? guess < end : guess > end)) return std::nullopt;
  return sampledCrossing(sky, p, at, end, level);
}

}  // namespace

long double NightSky::hourAngle(const ApparentPlace& p, long double t) const {
  eraASTROM a = astrom_;
  const Parts ut1 = parts(t);
  eraAper13(ut1.whole, ut1.rest, &a);
  return eraAnpm(a.eral - p.ra);
}

Window windowAbove(const NightSky& sky, const ApparentPlace& p, long double at, double least, long double from,
                   long double to) {
  // The first guesses: the place's hour angle when it stands least high,
  // cos H = (sin h − sin φ sin δ) / (cos φ cos δ), reached at the Earth's
  // rate of turning from its hour angle at `at`.
  const long double phi = radians(sky.site().latitude), h = radians(least);
  const long double c = (sinl(h) - sinl(phi) * sinl(p.dec)) / (cosl(phi) * cosl(p.dec));
  Window w{from, to, false, false};
  if (c <= -1) return w;  // never below it
  std::optional<long double> rise, set;
  if (c < 1) {
    const long double rate = 2 * core::kPi * kEarthTurnsPerDay, halfArc = acosl(c), now = sky.hourAngle(p, at);
    rise = crossingNear(sky, p, at, from, least, at - (now + halfArc) / rate);
    set = crossingNear(sky, p, at, to, least, at + (halfArc - now) / rate);
  } else {
    rise = sampledCrossing(sky, p, at, from, least);
    set = sampledCrossing(sky, p, at, to, least);
  }
  if (rise) w.from = *rise, w.rises = true;
  if (set) w.to = *set, w.sets = true;
  return w;
}

CivilTime civilTime(long double t) {
  const Parts utc = parts(t);
  int year = 0, month = 0, day = 0, hms[4] = {};
  eraD2dtf("UTC", 0, utc.whole, utc.rest, &year, &month, &day, hms);
  return {year, month, day, hms[0], hms[1], static_cast<double>(hms[2])};
}

Minute minuteWithin(long double t, long double from, long double to) {
  const auto minute = [](long double count) {
    const CivilTime c = civilTime(count / kMinutesPerDay);
    return Minute{c, julianDate(c).value_or(count / kMinutesPerDay)};
  };
  const long double nearest = std::round(t * kMinutesPerDay);
  for (const long double m : {nearest, nearest + 1, nearest - 1}) {
    const Minute at = minute(m);
    if (at.julianDate >= from && at.julianDate <= to) return at;
  }
  const CivilTime c = civilTime(t);
  return {c, julianDate(c).value_or(t)};
}

double depression(Twilight twilight) {
  switch (twilight) {
    case Twilight::kCivil: return 6;
    case Twilight::kNautical: return 12;
    case Twilight::kAstronomical: break;
  }
  return 18;
}

std::optional<long double> localNoon(const Site& site, int year, int month, int day) {
  const auto midnight = julianDate(CivilTime{year, month, day, 0, 0, 0});
  if (!midnight) return std::nullopt;
  return *midnight + 0.5L - static_cast<long double>(site.longitude) / 360;
}

namespace {

// The instant between a and b at which the Sun's altitude crosses level,
// by bisection: below says which side of level the Sun is at a.
long double sunCrossing(const NightSky& sky, long double a, long double b, double level, bool belowAtA) {
  while (b - a > kSunTolerance) {
    const long double m = (a + b) / 2;
    if ((sky.sun(m).altitude < level) == belowAtA)
      a = m;
    else
      b = m;
  }
  return (a + b) / 2;
}

}  // namespace

Night darkNight(const Site& site, int year, int month, int day, double depression) {
  Night night;
  const auto noon = localNoon(site, year, month, day);
  if (!noon) return night;
  night.noon = *noon;
  night.nextNoon = *noon + 1;
  const NightSky sky(site, *noon + 0.5L);
  const double level = -depression;
  const int samples = static_cast<int>(std::lround(1 / kSunStep));
  // Every dark part between the noons; the night is the longest. Near the
  // polar circles the Sun may stand just below the depression at mean noon
  // and rise above it for minutes near true noon: that is no night.
  bool dark = false, found = false;
  long double from = 0, before = night.noon;
  bool belowBefore = false;
  night.lowestSun = 90;
  const auto offer = [&](long double start, long double end) {
    if (!found || end - start > night.to - night.from) night.from = start, night.to = end, found = true;
  };
  for (int k = 0; k <= samples; ++k) {
    const long double t = k == samples ? night.nextNoon : night.noon + k * kSunStep;
    const double altitude = sky.sun(t).altitude;
    if (altitude < night.lowestSun) night.lowestSun = altitude, night.lowestAt = t;
    const bool below = altitude < level;
    if (below && !dark) {
      dark = true;
      from = k == 0 ? t : sunCrossing(sky, before, t, level, belowBefore);
    } else if (!below && dark) {
      dark = false;
      offer(from, sunCrossing(sky, before, t, level, belowBefore));
    }
    before = t, belowBefore = below;
  }
  if (dark) offer(from, night.nextNoon);
  if (!found)
    night.kind = Night::kNoDarkness;
  else if (night.from == night.noon && night.to == night.nextNoon)
    night.kind = Night::kDarkAllDay;
  return night;
}

}  // namespace sky
