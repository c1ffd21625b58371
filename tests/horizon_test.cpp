// The horizon of a site: altitudes and azimuths of stars and of the Sun and
// the ends of twilight, held against astropy. The tables below were made
// offline by
//     /usr/bin/python3 scripts/horizon_against_astropy.py
// with Debian's python3-astropy 5.2 (AltAz of an ICRS SkyCoord and of
// get_sun, no refraction, UT1 taken as UTC; the script says how): the
// equator, 50° N, 35° S, 70° N in summer (no darkness) and 88° N in winter
// (dark all day), with a circumpolar star (Polaris at 50° N, alpha Cen at
// 35° S) and one that never rises (alpha Cen at 50° N). Every altitude and
// azimuth must agree within 0.05°, and a twilight time within the time the
// Sun's altitude takes to change by 0.05° there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "sky/horizon.h"
#include "sky/site.h"

namespace {

constexpr double kTolerance = 0.05;  // degrees

// The Julian date of UTC of "YYYY-MM-DDTHH:MM:SS[.sss]".
long double utc(const std::string& text) {
  sky::CivilTime c;
  std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &c.year, &c.month, &c.day, &c.hour, &c.minute, &c.second);
  return *sky::julianDate(c);
}

double angleGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

struct StarCase {
  sky::Site site;
  double ra, dec;
  const char* utc;
  double altitude, azimuth;
};

struct SunCase {
  sky::Site site;
  const char* utc;
  double altitude, azimuth;
};

struct NightCase {
  sky::Site site;
  const char* date;
  double depression;
  sky::Night::Kind kind;
  const char *evening, *morning;
  double eveningRate, morningRate;  // degrees a minute
  double lowest;
};

TEST(Horizon, StarsStandWhereAstropyHasThem) {
  // site; ra, dec (ICRS, degrees); UTC; astropy's altitude and azimuth
  const StarCase cases[] = {
      {{0.0, -78.5, 2800.0}, 101.287155, -16.716116, "2026-12-26T05:00:00", 70.377584, 149.082152},  // equator
      {{0.0, -78.5, 2800.0}, 279.234735, 38.783689, "2026-06-21T04:30:00", 46.649950, 24.089241},  // equator
      {{50.0, 14.78, 500.0}, 101.287155, -16.716116, "2026-12-25T23:10:00", 23.118945, 174.959779},  // 50N
      {{50.0, 14.78, 500.0}, 37.954561, 89.264109, "2026-12-25T20:00:00", 50.617908, 359.966635},  // 50N
      {{50.0, 14.78, 500.0}, 37.954561, 89.264109, "2026-12-26T08:00:00", 49.382312, 0.040650},  // 50N
      {{50.0, 14.78, 500.0}, 219.899077, -60.833975, "2026-12-26T05:00:00", -24.635981, 161.735735},  // 50N
      {{50.0, 14.78, 500.0}, 219.899077, -60.833975, "2026-05-01T22:00:00", -21.673637, 171.824075},  // 50N
      {{50.0, 14.78, 500.0}, 279.234735, 38.783689, "2026-08-15T21:00:00", 74.756819, 228.327285},  // 50N
      {{-35.0, 149.1, 600.0}, 219.899077, -60.833975, "2026-12-25T12:00:00", 7.725948, 169.096216},  // 35S
      {{-35.0, 149.1, 600.0}, 219.899077, -60.833975, "2026-06-21T10:00:00", 62.986408, 167.483134},  // 35S
      {{-35.0, 149.1, 600.0}, 95.987958, -52.695661, "2026-12-25T14:00:00", 72.167083, 174.160681},  // 35S
      {{70.0, 25.0, 0.0}, 279.234735, 38.783689, "2026-06-21T22:00:00", 57.896712, 158.684675},  // 70N
      {{70.0, 25.0, 0.0}, 37.954561, 89.264109, "2026-06-21T11:00:00", 70.367786, 358.497053},  // 70N
  };
  for (const StarCase& c : cases) {
    const long double t = utc(c.utc);
    const sky::NightSky sky(c.site, t);
    const sky::Horizontal h = sky.horizontal(sky.apparent(c.ra, c.dec), t);
    EXPECT_NEAR(h.altitude, c.altitude, kTolerance) << c.site.latitude << " " << c.ra << " " << c.utc;
    EXPECT_LT(angleGap(h.azimuth, c.azimuth), kTolerance) << c.site.latitude << " " << c.ra << " " << c.utc;
    // The sky of the night, made hours earlier, still places the star.
    const sky::NightSky evening(c.site, t - 0.3L);
    EXPECT_NEAR(evening.horizontal(evening.apparent(c.ra, c.dec), t).altitude, c.altitude, kTolerance) << c.utc;
  }
}

TEST(Horizon, TheSunStandsWhereAstropyHasIt) {
  const SunCase cases[] = {
      {{0.0, -78.5, 2800.0}, "2026-12-26T05:00:00", -66.377232, 188.266915},  // equator
      {{0.0, -78.5, 2800.0}, "2026-06-21T04:30:00", -64.063677, 335.420770},  // equator
      {{50.0, 14.78, 500.0}, "2026-12-25T23:10:00", -63.316711, 4.523888},  // 50N
      {{50.0, 14.78, 500.0}, "2026-12-25T20:00:00", -45.987144, 290.189850},  // 50N
      {{50.0, 14.78, 500.0}, "2026-12-26T08:00:00", 6.375784, 138.929229},  // 50N
      {{50.0, 14.78, 500.0}, "2026-12-26T05:00:00", -17.884967, 105.291959},  // 50N
      {{50.0, 14.78, 500.0}, "2026-05-01T22:00:00", -23.474717, 344.758070},  // 50N
      {{50.0, 14.78, 500.0}, "2026-08-15T21:00:00", -20.488949, 327.388114},  // 50N
      {{-35.0, 149.1, 600.0}, "2026-12-25T12:00:00", -24.673143, 211.256657},  // 35S
      {{-35.0, 149.1, 600.0}, "2026-06-21T10:00:00", -36.051915, 275.216221},  // 35S
      {{-35.0, 149.1, 600.0}, "2026-12-25T14:00:00", -31.612127, 180.993205},  // 35S
      {{70.0, 25.0, 0.0}, "2026-06-21T22:00:00", 3.516622, 354.966523},  // 70N
      {{70.0, 25.0, 0.0}, "2026-06-21T11:00:00", 43.094110, 192.029497},  // 70N
  };
  for (const SunCase& c : cases) {
    const long double t = utc(c.utc);
    const sky::Horizontal h = sky::NightSky(c.site, t - 0.4L).sun(t);
    EXPECT_NEAR(h.altitude, c.altitude, kTolerance) << c.site.latitude << " " << c.utc;
    EXPECT_LT(angleGap(h.azimuth, c.azimuth), kTolerance) << c.site.latitude << " " << c.utc;
  }
}

TEST(Horizon, TwilightEndsWhenAstropysSunCrossesTheDepression) {
  // site, date, depression; kind, the dark part's ends by astropy's Sun,
  // the rate of its altitude at each (degrees a minute), its lowest
  // altitude sampled every ten minutes
  const NightCase cases[] = {
      {{0.0, -78.5, 2800.0}, "2026-03-20", 18, sky::Night::kDark, "2026-03-21T00:33:16.380", "2026-03-21T10:09:10.313", 0.250047, 0.250044, -89.264866},  // equator
      {{50.0, 14.78, 500.0}, "2026-12-25", 18, sky::Night::kDark, "2026-12-25T17:02:58.122", "2026-12-26T04:59:15.475", 0.155016, 0.155066, -63.372983},  // 50N
      {{50.0, 14.78, 500.0}, "2026-06-21", 18, sky::Night::kNoDarkness, "", "", 0.000000, 0.000000, -16.564439},  // 50N
      {{50.0, 14.78, 500.0}, "2026-06-21", 12, sky::Night::kDark, "2026-06-21T21:04:11.785", "2026-06-22T01:01:24.409", 0.074548, 0.074548, -16.564439},  // 50N
      {{-35.0, 149.1, 600.0}, "2026-12-25", 18, sky::Night::kDark, "2026-12-25T11:05:47.795", "2026-12-25T17:01:37.169", 0.138385, 0.138386, -31.618738},  // 35S
      {{-35.0, 149.1, 600.0}, "2026-06-21", 6, sky::Night::kDark, "2026-06-21T07:27:29.730", "2026-06-21T20:43:22.418", 0.186322, 0.186324, -78.431270},  // 35S
      {{70.0, 25.0, 0.0}, "2026-06-21", 18, sky::Night::kNoDarkness, "", "", 0.000000, 0.000000, 3.434961},  // 70N
      {{70.0, 25.0, 0.0}, "2026-06-21", 6, sky::Night::kNoDarkness, "", "", 0.000000, 0.000000, 3.434961},  // 70N
      {{88.0, 15.0, 0.0}, "2026-12-21", 18, sky::Night::kDarkAllDay, "2026-12-21T11:00:00.000", "2026-12-22T11:00:00.000", 0.000000, 0.000000, -25.439571},  // 88N
      // below -6° at mean noon, just above it near true noon, then below for 23 h
      {{81.66, 0.0, 0.0}, "2027-02-10", 6, sky::Night::kDark, "2027-02-10T12:26:43.532", "2027-02-11T11:09:23.750", 0.001706, 0.010098, -22.506830},  // 82N
  };
  for (const NightCase& c : cases) {
    int y = 0, m = 0, d = 0;
    std::sscanf(c.date, "%d-%d-%d", &y, &m, &d);
    const sky::Night n = sky::darkNight(c.site, y, m, d, c.depression);
    const std::string name = std::to_string(c.site.latitude) + " " + c.date + " " + std::to_string(c.depression);
    ASSERT_EQ(n.kind, c.kind) << name;
    EXPECT_NEAR(n.lowestSun, c.lowest, kTolerance) << name;
    if (c.kind == sky::Night::kNoDarkness) continue;
    const double minutesOff[] = {static_cast<double>((n.from - utc(c.evening)) * 1440),
                                 static_cast<double>((n.to - utc(c.morning)) * 1440)};
    if (c.kind == sky::Night::kDarkAllDay) {
      EXPECT_LT(std::fabs(minutesOff[0]), 1e-3) << name;  // from noon to noon
      EXPECT_LT(std::fabs(minutesOff[1]), 1e-3) << name;
      continue;
    }
    EXPECT_LT(std::fabs(minutesOff[0]) * c.eveningRate, kTolerance) << name << " evening " << minutesOff[0] << " min";
    EXPECT_LT(std::fabs(minutesOff[1]) * c.morningRate, kTolerance) << name << " morning " << minutesOff[1] << " min";
  }
}

// The best time of a star is its culmination where it falls in the
// interval, else the higher end; found from the hour angle, it is held
// against a scan of the altitudes a second apart.
TEST(Horizon, AStarStandsHighestAtItsCulminationOrAnEnd) {
  const sky::Site site{50, 14.78, 500};
  const long double from = utc("2026-12-25T17:00:00"), to = utc("2026-12-26T05:00:00");
  const sky::NightSky sky(site, (from + to) / 2);
  const struct {
    double ra, dec;
  } stars[] = {{101.287155, -16.716116}, {37.954561, 89.264109}, {219.899077, -60.833975}, {279.234735, 38.783689},
               {200, 10}, {30, 40}};
  for (const auto& s : stars) {
    const sky::ApparentPlace p = sky.apparent(s.ra, s.dec);
    const long double best = sky.highest(p, from, to);
    long double scanned = from;
    double top = -90;
    for (long double t = from; t <= to; t += 1.0L / 86400) {
      const double a = sky.horizontal(p, t).altitude;
      if (a > top) top = a, scanned = t;
    }
    EXPECT_LT(std::fabs(static_cast<double>(best - scanned) * 86400), 5) << s.ra;  // seconds
    EXPECT_NEAR(sky.horizontal(p, best).altitude, top, 1e-5) << s.ra;
  }
}

TEST(Site, ReadsLatitudeLongitudeAndHeight) {
  const sky::SiteReading a = sky::parseSite("49.91,14.78,500");
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(a.site.latitude, 49.91);
  EXPECT_EQ(a.site.longitude, 14.78);
  EXPECT_EQ(a.site.height, 500);
  const sky::SiteReading b = sky::parseSite(" -35 , -70.5 ");
  ASSERT_TRUE(b.ok()) << b.error;
  EXPECT_EQ(b.site.longitude, -70.5);
  EXPECT_EQ(b.site.height, 0);
  const struct {
    const char* text;
    const char* error;
  } refused[] = {
      {"49.91", "is no site: write LAT,LON or LAT,LON,HEIGHT"},
      {"49.91,14.78,500,1", "is no site: write LAT,LON or LAT,LON,HEIGHT"},
      {"49.91,east", "is no site: its longitude \"east\" is no number"},
      {"91,0", "is no place on Earth: the latitude 91 is not from -90 to 90"},
      {"-90.5,0", "is no place on Earth: the latitude -90.5"},
      {"45,181", "is no place on Earth: the longitude 181 is not from -180 to 180"},
      {"45,10,12000", "is no place on Earth: the height 12000 m"},
      {"45,10,-1000", "is no place on Earth: the height -1000 m"},
      {"nan,10", "is no site: its latitude \"nan\" is no number"},
  };
  for (const auto& r : refused) {
    const sky::SiteReading s = sky::parseSite(r.text);
    EXPECT_EQ(s.error.rfind(r.error, 0), 0u) << r.text << ": " << s.error;
  }
}

}  // namespace
