// The precession of position angles, held against astropy (Debian's
// python3-astropy: a star and a companion 1" from it along θ in its FK5
// frame of one equinox, both turned to the FK5 frame of another, θ read
// again with position_angle; astropy's FK5 precesses by IAU 2006), and the
// library underneath against ERFA's own published test values. The stars
// are placed in astropy's FK5 of J2000, the mean equator of J2000; the
// ICRS places the program takes are theirs through the IAU 2006 frame bias
// (astropy's own ICRS to FK5 differs from it by some 20 mas, which near the
// pole would turn θ by 1e-3°).
#include <gtest/gtest.h>

#include <erfa.h>

#include <cmath>

#include "sky/epoch.h"
#include "sky/precession.h"
#include "sky/star_position.h"

namespace {

// The difference of two position angles, across north.
double angleGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

TEST(Precession, AgreesWithAstropy) {
  const struct {
    double ra, dec, theta, from, to, astropy;
  } cases[] = {
      // the equator, two centuries either way
      {89.999995944393, 0.000001894166, 100, 2000, 2200, 101.112567424488},
      {89.999995944393, 0.000001894166, 100, 2200, 2000, 98.887432575391},
      {249.999995944394, -0.000003358655, 10, 1950, 2026, 9.602789754324},  // an orbit of equinox 1950, to 2026
      {44.999999277787, 60.000004603291, 300, 2000, 1800, 298.497165704009},
      {44.999999277787, 60.000004603291, 300, 1800, 2000, 301.502834291179},
      {120.000052460786, 84.999999332458, 45, 2000, 2200, 54.691904512517},
      {300.000052460786, -84.999999332458, 200, 2026, 1826, 212.029980868440},
      // Polaris' place: +8.17° from 2000 to 2026
      {37.950100644082, 89.264004804695, 10, 2000, 2026, 18.172184022805},
      {37.950100644082, 89.264004804695, 10, 2026, 2000, 1.827815961892},
      {37.950100644082, 89.264004804695, 10, 1900, 2100, 75.054243019906},
      {199.999979475562, -89.300004985343, 270, 2100, 1900, 326.167049361105},
      {9.999995330178, 30.000004874664, 359.99, 2000, 2026, 0.019544069143},  // across north
  };
  for (const auto& c : cases) {
    const double turned = sky::precessedPositionAngle(c.theta, c.ra, c.dec, c.from, c.to);
    EXPECT_LT(angleGap(turned, c.astropy), 1e-6) << c.ra << " " << c.dec << " " << c.from << " to " << c.to;
    EXPECT_GE(turned, 0);
    EXPECT_LT(turned, 360);
    // One function both ways: turned back, θ comes back.
    EXPECT_LT(angleGap(sky::precessedPositionAngle(turned, c.ra, c.dec, c.to, c.from), c.theta), 1e-9);
  }
  EXPECT_EQ(sky::precessedPositionAngle(360, 10, 20, 2000, 2000), 360);  // no turn at all
}

// Past the years of IAU 2006 the long-term precession takes over; at the
// seams the two agree, so θ does not jump there.
TEST(Precession, TheLongTermPrecessionContinuesIau2006) {
  for (const double seam : {sky::kIau2006From, sky::kIau2006To}) {
    const double inside = sky::precessedPositionAngle(100, 45, 60, 2000, seam);
    const double beyond = sky::precessedPositionAngle(100, 45, 60, 2000, std::nextafter(seam, seam < 2000 ? 0.0 : 1e4));
    EXPECT_LT(angleGap(inside, beyond), 1e-4) << seam;
  }
  const double far = sky::precessedPositionAngle(100, 45, 60, 2000, -100000);
  EXPECT_TRUE(std::isfinite(far));
}

TEST(Precession, OnlyThePoleItselfIsRefused) {
  EXPECT_NEAR(sky::poleDistance(0, 90, 2000) * 3600, 0.0, 0.1);  // the frame bias: mas
  EXPECT_NEAR(sky::poleDistance(37.95, 89.264, 2000), 0.736, 1e-3);
  EXPECT_NEAR(sky::poleDistance(0, -45, 2000), 45, 1e-3);
  EXPECT_TRUE(sky::precessionHolds(37.95, 89.264, 2000, 2100));
  EXPECT_TRUE(sky::precessionHolds(37.95, 89.264, 2000, -100000));
  EXPECT_FALSE(sky::precessionHolds(0, 90, 2000, 2026));
  // The pole of 2000 in J2000 places is no star at the pole of 2100: the
  // pole has moved 0.56° by then.
  EXPECT_FALSE(sky::precessionHolds(0, 90, 2100, 2000));
}

// An interval is refused where any of its epochs lies at the pole, not only
// its ends: a star that the pole of date passes over in 2100 (J2000 place
// of the pole of 2100 worked out from the star's own place at 2100).
TEST(Precession, AnIntervalThatPassesThePoleIsRefused) {
  // The direction of the pole of B2100 in J2000 places: the third row of
  // the precession matrix of 2100.
  double djm0 = 0, djm = 0, m[3][3];
  eraEpb2jd(2100, &djm0, &djm);
  eraPmat06(djm0, djm, m);
  double ra = 0, dec = 0;
  eraC2s(m[2], &ra, &dec);
  ra = eraAnp(ra) * 180 / M_PI, dec = dec * 180 / M_PI;
  EXPECT_LT(sky::poleDistance(ra, dec, 2100) * 3600, 1e-3);
  sky::StarEphemeris star;
  star.equinox = sky::Equinox::kDate;
  star.ra = ra, star.dec = dec, star.orbitEquinox = 2000;
  sky::Epochs epochs;
  epochs.interval = sky::makeSequence(2000, 2200, 0.25).sequence;
  const auto refused = sky::precessionFailsAt(star, epochs);
  ASSERT_TRUE(refused);
  EXPECT_NEAR(*refused, 2100, 0.01);
  epochs.interval = sky::makeSequence(2000, 2090, 0.25).sequence;  // it ends before the pole comes
  EXPECT_FALSE(sky::precessionFailsAt(star, epochs));
  star.equinox = sky::Equinox::kOrbit;
  epochs.interval = sky::makeSequence(2000, 2200, 0.25).sequence;
  EXPECT_FALSE(sky::precessionFailsAt(star, epochs));
}

// ERFA's own test values (its test suite, t_erfa_c.c), so that a library
// that is not the one the programs were built for shows here.
TEST(Erfa, PublishedTestValues) {
  double a[3] = {1.0, 0.1, 0.2}, b[3] = {-3.0, 1e-3, 0.2};
  EXPECT_NEAR(eraPap(a, b), 0.3671514267841113674, 1e-12);
  EXPECT_NEAR(eraEpb(2415019.8135, 30103.18648), 1982.418424159278580, 1e-12);
  double u1 = 0, u2 = 0;
  EXPECT_EQ(eraDtf2d("UTC", 1994, 6, 30, 23, 59, 60.13599, &u1, &u2), 0);  // a leap second
  EXPECT_NEAR(u1 + u2, 2449534.49999, 1e-6);
}

}  // namespace
