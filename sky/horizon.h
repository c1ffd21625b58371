// The sky of one night at a site: where a star and the Sun stand above the
// horizon, when a star culminates, and the dark part of the night, by ERFA.
//
// Times are Julian dates of UTC (ERFA's quasi Julian dates). UT1 is taken
// as UTC (their difference, under 0.9 s, turns the sky by under 0.004°);
// polar motion is left out, and so is refraction unless asked for:
// altitudes are then the geometric ones, the airless sky's. A star is
// placed from its catalogue place (ICRS, J2000) without proper motion or
// parallax.
#pragma once

#include <erfa.h>

#include <optional>

#include "sky/epoch.h"
#include "sky/site.h"

namespace sky {

// A direction above the horizon: altitude and azimuth in degrees, the
// azimuth from north through east, in [0°, 360°).
struct Horizontal {
  double altitude = 0, azimuth = 0;
};

// A star's apparent place of the night (CIRS right ascension and
// declination, radians), ready to be turned to the horizon.
struct ApparentPlace {
  double ra = 0, dec = 0;
};

// A minute of UTC: its civil time and the Julian date of it, the very one
// sky::julianDate gives, so that the epoch of the printed minute is the
// epoch an ephemeris at that minute has.
struct Minute {
  CivilTime civil;
  long double julianDate = 0;
};

// The sky of a night: ERFA's astrometry parameters (eraApco13: the
// IAU 2006/2000A precession-nutation, the Earth's place and velocity for
// the annual aberration, the light deflection by the Sun, the site) worked
// out once, at the instant reference, and taken for the whole night: over
// a day they change the places by under 0.5″. Only the Earth's rotation
// is followed from instant to instant.
class NightSky {
 public:
  // With refraction, altitudes are the observed ones: ERFA's refraction
  // model (eraRefco, as eraApco13 sets it up) for the standard pressure of
  // the site's height, 10 °C, 50 % relative humidity and light of 0.55 µm.
  NightSky(const Site& site, long double reference, bool refraction = false);

  const Site& site() const { return site_; }

  // The star at J2000 right ascension ra and declination dec (degrees).
  ApparentPlace apparent(double ra, double dec) const;

  // Where the place stands at the instant t (eraAtioq).
  Horizontal horizontal(const ApparentPlace& p, long double t) const;

  // Where the Sun's centre stands at the instant t: its geocentric place
  // from ERFA's Earth ephemeris (eraEpv00) at t with the annual aberration,
  // the light time and its parallax (under 9″) left out.
  Horizontal sun(long double t) const;

  // The instant from `from` to `to` at which the place stands highest:
  // its first upper culmination (the hour angle 0, from the Earth rotation
  // angle, which runs at a constant rate) where one falls in the interval,
  // else the end at which it stands higher.
  long double highest(const ApparentPlace& p, long double from, long double to) const;

  // The place's hour angle at the instant t, radians in (−π, π].
  long double hourAngle(const ApparentPlace& p, long double t) const;

  // The first upper culmination from `from` to `to`; none where none falls
  // in the interval.
  std::optional<long double> culmination(const ApparentPlace& p, long double from, long double to) const;

  // The Moon's centre seen from the site at the instant t (ERFA's
  // eraMoon98, with the Moon's parallax: the site's offset from the
  // Earth's centre), and the angle, in degrees, between it and a place.
  struct MoonSight {
    double direction[3];    // from the site, turned with the Earth
    double rotation[3][3];  // the Earth's turn at t (the Earth rotation angle, UT1 as UTC)
  };
  MoonSight moonAt(long double t) const;
  double moonSeparation(const ApparentPlace& p, const MoonSight& moon) const;
  double moonSeparation(const ApparentPlace& p, long double t) const { return moonSeparation(p, moonAt(t)); }

 private:
  Site site_;
  eraASTROM astrom_{};
};

// The stretch of time around the instant `at` in which the place stands
// at least `least` degrees high, within `from` to `to`: it rises where the
// stretch begins after `from` and sets where it ends before `to`. Each
// crossing is guessed from the hour angle at which the place stands that
// high and bisected to kWindowTolerance within ten minutes of the guess,
// or, where the guess does not bracket it, found by sampling the altitude
// every kSunStep from `at`. `at` itself must stand at least that high.
struct Window {
  long double from = 0, to = 0;
  bool rises = false, sets = false;
};
constexpr long double kWindowTolerance = 1.0L / 86400;  // a second, in days
Window windowAbove(const NightSky& sky, const ApparentPlace& p, long double at, double least, long double from,
                   long double to);

// The fraction of the Moon's disc lit by the Sun at the instant t, 0 new
// to 1 full: (1 + cos i) / 2 of its phase angle i (the angle at the Moon
// between the Sun and the Earth, from eraMoon98 and eraEpv00).
double moonIlluminated(long double t);

// The whole minute of UTC nearest to t that lies from `from` to `to`; t
// itself where no whole minute does (an interval shorter than a minute).
// The Julian date of the minute is sky::julianDate's of its civil time.
Minute minuteWithin(long double t, long double from, long double to);

// The civil time of UTC of the instant t, to the second.
CivilTime civilTime(long double t);

// The kinds of twilight, by how far the Sun's centre is below the horizon
// when it ends in the evening and begins in the morning.
enum class Twilight { kCivil, kNautical, kAstronomical };
double depression(Twilight twilight);  // 6°, 12°, 18°

// The dark part of the local night that begins on a date at a site: from
// the end of the evening twilight to the beginning of the morning twilight,
// searched for from the local mean noon of the date (12 h UTC less the
// site's longitude at 15° an hour) to the next one; where the Sun goes
// below the depression more than once in that day, the longest stretch. The Sun's altitude is
// sampled every kSunStep and each crossing of -depression is bisected to
// kSunTolerance.
struct Night {
  enum Kind {
    kDark,        // from the evening's end of twilight to the morning's beginning
    kDarkAllDay,  // the Sun stays below -depression from noon to noon: the whole interval
    kNoDarkness,  // the Sun stays above -depression (the white nights of high latitudes in summer)
  } kind = kDark;
  long double noon = 0, nextNoon = 0;  // the interval searched
  long double from = 0, to = 0;        // the dark part (kDark, kDarkAllDay)
  double lowestSun = 0;                // the lowest altitude of the Sun sampled, degrees
  long double lowestAt = 0;            // when
};
constexpr long double kSunStep = 10.0L / 1440;          // ten minutes, in days
constexpr long double kSunTolerance = 0.01L / 86400;    // a hundredth of a second, in days
Night darkNight(const Site& site, int year, int month, int day, double depression);

// The local mean noon of a date at a site: 12 h UTC less the longitude at
// 15° an hour; nothing when the date is none.
std::optional<long double> localNoon(const Site& site, int year, int month, int day);

}  // namespace sky
