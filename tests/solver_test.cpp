#include "core/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "tests/support/thiele_innes.h"

using core::eccentricAnomaly;
using core::orbitPosition;
using core::reduceTurns;

namespace {

// The orbit of the worked example: P = 10 a, T0 = 2000, e = 0.5, a = 1",
// Ω = 30°, ω = 40°; the inclination varies.
core::OrbitalElements example(double inclination) {
  core::OrbitalElements el;
  el.period = 10, el.periastronTime = 2000, el.eccentricity = 0.5, el.semiaxis = 1;
  el.inclination = inclination, el.node = 30, el.periastronLongitude = 40;
  return el;
}

TEST(OrbitPosition, WorkedExamplesAtTheThreeInclinations) {
  int passes = 0;
  const double m = (2003.3L - 2000) * 36.0L;  // M at t = 2003.3, n = 36°/a
  const double bigE = eccentricAnomaly(m, 0.5, &passes);
  EXPECT_NEAR(bigE, 137.9775, 5e-5);
  EXPECT_EQ(passes, 4);
  const struct {
    double inclination, theta, rho, tolerance;
  } cases[] = {
      {0, 224.994, 1.37144, 5e-4},    // θ = Ω + v + ω, ρ = r
      {180, 195.006, 1.37144, 5e-4},  // the motion runs backwards: Ω − (v + ω)
      {90, 210, 1.32475, 5e-6},       // edge-on: θ is Ω or Ω + 180°
  };
  for (const auto& c : cases) {
    const core::EphemerisPoint p = orbitPosition(example(c.inclination), 2003.3);
    EXPECT_EQ(p.t, 2003.3);
    EXPECT_NEAR(p.theta, c.theta, c.tolerance) << c.inclination;
    EXPECT_NEAR(p.rho, c.rho, 5e-6) << c.inclination;
  }
}

TEST(OrbitPosition, QuadrantsAndSpecialValues) {
  core::OrbitalElements el;
  el.period = 10, el.periastronTime = 2000, el.eccentricity = 0.3, el.semiaxis = 2;
  el.node = 360;  // lands exactly on 360 at periastron: kept as 360, not 0
  EXPECT_EQ(orbitPosition(el, 2000).theta, 360.0);
  EXPECT_DOUBLE_EQ(orbitPosition(el, 2000).rho, 2 * (1 - 0.3));

  el.eccentricity = 0, el.node = 0, el.periastronLongitude = 150;  // θ: −30, 330, 510, 150
  const core::EphemerisPoint p = orbitPosition(el, 2000);
  EXPECT_NEAR(p.theta, 150, 1e-12);
  EXPECT_DOUBLE_EQ(p.rho, 2);

  el.semiaxis = 0;  // ρ is a negative zero before its sign is cleared: θ is not turned
  const core::EphemerisPoint zero = orbitPosition(el, 2000);
  EXPECT_EQ(zero.rho, 0);
  EXPECT_FALSE(std::signbit(zero.rho));
  EXPECT_NEAR(zero.theta, 330, 1e-12);
}

TEST(OrbitPosition, AtPeriastronTheAngleFollowsTheNodeAndPeriastron) {
  core::OrbitalElements el = example(60);
  int passes = 0;
  EXPECT_EQ(eccentricAnomaly(0, 0.5, &passes), 0);
  EXPECT_EQ(passes, 1);
  const core::EphemerisPoint p = orbitPosition(el, 2000);
  EXPECT_DOUBLE_EQ(p.rho * std::cos((p.theta - 30) * M_PI / 180) / std::cos(40 * M_PI / 180), 0.5);
  EXPECT_NEAR(std::tan((p.theta - 30) * M_PI / 180), std::tan(40 * M_PI / 180) * 0.5, 1e-12);
}

// A circular orbit at v + ω = 90° or 270°, where cos(v + ω) is only a rounding
// residue: the companion stands at r·|cos i| from the primary on the line at
// 90° to the node, on the side given by the sign of sin(v + ω)·cos i (the
// projection of the orbit's unit vector, x = −r sin Ω cos i, y = r cos Ω cos i
// at v + ω = 90°).
TEST(OrbitPosition, OnTheLineAtRightAnglesToTheNode) {
  const struct {
    double omega, t, argument;  // ω, the epoch, and v + ω there
  } places[] = {{0, 2003, 90}, {0, 2009, 270}, {60, 2001, 90}, {150, 2004, 270}};
  const long double rad = 3.141592653589793238462643383279502884L / 180;
  for (const auto& place : places) {
    for (double inclination : {0.0, 30.0, 61.0, 120.0, 150.0, 180.0}) {
      for (double node : {0.0, 45.0, 200.0, 300.0}) {
        core::OrbitalElements el;
        el.period = 12, el.periastronTime = 2000, el.semiaxis = 2;  // e = 0, n = 30°/a
        el.inclination = inclination, el.node = node, el.periastronLongitude = place.omega;
        const long double cosI = std::cos(inclination * rad);
        const double side = (place.argument == 90 ? 1 : -1) * (cosI > 0 ? 1 : -1);
        const double theta = std::fmod(node + 90 * side + 360, 360.0);
        const core::EphemerisPoint p = orbitPosition(el, place.t);
        const std::string name = std::to_string(place.argument) + " i " + std::to_string(inclination) +
                                 " node " + std::to_string(node);
        EXPECT_NEAR(p.rho, static_cast<double>(2 * std::fabs(cosI)), 1e-15) << name;
        EXPECT_NEAR(p.theta, theta, 1e-9) << name;
      }
    }
  }
}

TEST(OrbitPosition, WholePeriodsLaterTheSamePlace) {
  const core::OrbitalElements el = example(35);
  const core::EphemerisPoint base = orbitPosition(el, 2003.3);
  for (int k : {1, -7, 100, 1000}) {
    const core::EphemerisPoint later = orbitPosition(el, 2003.3 + 10.0 * k);
    EXPECT_NEAR(later.rho, base.rho, 1e-9) << k;
    EXPECT_NEAR(later.theta, base.theta, 1e-8) << k;
  }
}

double keplerResidual(double bigE, double m, double e) {
  return std::fabs(bigE - (e * 180.0L / 3.141592653589793238462643383279502884L) * core::sinDeg(bigE) - m);
}

TEST(EccentricAnomaly, PlainNewtonSettlesQuicklyUpToE097) {
  for (double e : {0.0, 0.5, 0.9, 0.97}) {
    int worst = 0;
    for (double m = -720; m <= 720; m += 0.05) {
      int passes = 0;
      const double bigE = eccentricAnomaly(m, e, &passes);
      worst = std::max(worst, passes);
      ASSERT_LT(keplerResidual(bigE, m, e), 1e-7) << e << " " << m;
    }
    if (e == 0) {
      EXPECT_EQ(worst, 1);
    }
    if (e <= 0.9) {
      EXPECT_LE(worst, 10) << e;
    }
    EXPECT_LT(worst, core::kNewtonPassLimit) << e;
  }
}

TEST(EccentricAnomaly, FallbackSolvesEveryEccentricityAndRevolution) {
  for (double e : {0.98, 0.99, 0.995, 0.999, 0.9999, 0.99999, 0.999999}) {
    for (double m = -1080; m <= 1440; m += 0.37) {
      const double bigE = eccentricAnomaly(m, e);
      ASSERT_LT(keplerResidual(bigE, m, e), 1e-7) << e << " " << m;
    }
    for (double m : {1e-9, -1e-9, 1e-3, 359.999999, 360.0, 7200.000001}) {
      const double bigE = eccentricAnomaly(m, e);
      ASSERT_LT(keplerResidual(bigE, m, e), 1e-7) << e << " " << m;
    }
  }
  EXPECT_TRUE(std::isnan(eccentricAnomaly(std::numeric_limits<double>::infinity(), 0.5)));
  EXPECT_TRUE(std::isnan(eccentricAnomaly(std::nan(""), 0.5)));
}

double bySubtraction(double theta) {
  while (theta > 360) theta = static_cast<double>(static_cast<long double>(theta) - 360.0L);
  return theta;
}

TEST(ReduceTurns, AgreesWithRepeatedSubtraction) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> spread(-10, 2e6);
  for (int k = 0; k < 300; ++k) {
    const double theta = spread(random);
    ASSERT_EQ(reduceTurns(theta), bySubtraction(theta)) << theta;
  }
  for (double theta : {360.0, 720.0, 360.5, 1080.0, 0.0, -5.0, 359.9999999999999})
    EXPECT_EQ(reduceTurns(theta), bySubtraction(theta)) << theta;
  EXPECT_EQ(reduceTurns(720), 360);
}

// Far beyond 2^56 the subtraction rounds and would take ages; any value it
// passes through must reduce to the same result as the value it started at.
TEST(ReduceTurns, FollowsTheRoundedSubtractionAboveTwoToThe56) {
  for (int binade = 56; binade <= 61; ++binade) {
    for (double offset : {0.0, 1.0, 5000.0, 1e6}) {
      const double start = std::ldexp(1.0, binade) + std::ldexp(offset, binade - 52);
      double theta = start;
      for (int pass = 0; pass < 20000; ++pass)
        theta = static_cast<double>(static_cast<long double>(theta) - 360.0L);
      ASSERT_LT(theta, start);
      EXPECT_EQ(reduceTurns(start), reduceTurns(theta)) << binade << " " << offset;
      const double r = reduceTurns(start);
      EXPECT_TRUE(r > 0 && r <= 360) << r;
    }
  }
}

TEST(ReduceTurns, ValuesThatNoSubtractionChanges) {
  // 1e300 is a multiple of 360 as a double, and the turn it lands on is kept.
  EXPECT_EQ(std::fmod(1e300, 360.0), 0);
  EXPECT_EQ(reduceTurns(1e300), 360);
  const double stuck = 0x1p62 + 1024;  // θ − 360 rounds back to θ
  EXPECT_EQ(static_cast<double>(stuck - 360.0L), stuck);
  EXPECT_EQ(reduceTurns(stuck), std::fmod(stuck, 360.0));
  EXPECT_TRUE(std::isnan(reduceTurns(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(reduceTurns(std::nan(""))));
  core::OrbitalElements el = example(20);
  el.node = 1e300;
  const core::EphemerisPoint p = orbitPosition(el, 2003.3);
  EXPECT_TRUE(p.theta >= 0 && p.theta <= 360) << p.theta;
}

}  // namespace

namespace {

// The angle functions are sin((x·π)/180) and cos((x·π)/180) of the extended
// library functions, rounded to double; the solver's own reduction of the
// argument must never change one of those doubles.
TEST(AngleFunctions, AreTheLibrarysExtendedSineAndCosine) {
  const long double pi = 3.141592653589793238462643383279502884L;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  long checked = 0;
  for (int k = 0; k < 3000000; ++k) {
    // Angles of every size up to 1e8 degrees, and angles next to multiples of 45°.
    double x = std::ldexp(unit(random) - 0.5, static_cast<int>(k % 28));
    if (k % 5 == 0) x = 45.0 * std::floor(x) + std::ldexp(unit(random) - 0.5, -(k % 40));
    const long double a = (x * pi) / 180.0L;
    const core::SinCos sc = core::sinCosDeg(x);
    ASSERT_EQ(sc.sin, static_cast<double>(sinl(a))) << x;
    ASSERT_EQ(sc.cos, static_cast<double>(cosl(a))) << x;
    ++checked;
  }
  EXPECT_EQ(core::tanDeg(30), static_cast<double>(static_cast<long double>(core::sinDeg(30)) / core::cosDeg(30)));
  EXPECT_EQ(core::radToDeg(1), static_cast<double>((1 * 180.0L) / pi));
}

}  // namespace

namespace {

std::array<double, 7> asArray(const core::OrbitalElements& el) {
  return {el.period, el.periastronTime, el.eccentricity, el.semiaxis,
          el.inclination, el.node, el.periastronLongitude};
}

// The distance on the sky (arcseconds) between two positions.
double apart(double rho1, double theta1, double rho2, double theta2) {
  const long double rad = 3.141592653589793238462643383279502884L / 180;
  return static_cast<double>(std::hypot(rho1 * std::cos(theta1 * rad) - rho2 * std::cos(theta2 * rad),
                                        rho1 * std::sin(theta1 * rad) - rho2 * std::sin(theta2 * rad)));
}

// The solver against the tests' Thiele-Innes solver, which reaches the place
// by another route: over random orbits of every shape and orientation, the
// two places lie within a few parts in 10^12 of the semi-axis.
TEST(OrbitPosition, AgreesWithTheThieleInnesMethod) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(0, 1);
  double worst = 0;
  for (int k = 0; k < 100000; ++k) {
    core::OrbitalElements el;
    el.period = 1 + 500 * unit(random);
    el.periastronTime = 1800 + 400 * unit(random);
    el.eccentricity = k % 10 == 0 ? 1 - std::pow(10.0, -1 - 5 * unit(random)) : 0.97 * unit(random);
    el.semiaxis = 20 * unit(random);
    el.inclination = 180 * unit(random);
    el.node = 360 * unit(random);
    el.periastronLongitude = 360 * unit(random);
    const double t = 1700 + 600 * unit(random);
    const testsupport::SkyPosition expected = testsupport::thieleInnesPosition(asArray(el).data(), t);
    const core::EphemerisPoint got = orbitPosition(el, t);
    const double distance = apart(got.rho, got.theta, expected.rho, expected.theta) / el.semiaxis;
    worst = std::max(worst, distance);
    ASSERT_LT(distance, 1e-9) << k << ": e " << el.eccentricity << " rho " << got.rho << " / " << expected.rho
                              << ", theta " << got.theta << " / " << expected.theta;
  }
  std::cout << "largest distance from the Thiele-Innes place: " << worst << " of a\n";
}

// Epochs computed side by side give each epoch the very place it has alone:
// lanes that end Newton's iteration at different passes, one that needs the
// safeguarded solver, the right-angle case, a NaN epoch and a count that
// leaves a remainder after the groups.
TEST(OrbitPositions, EachEpochGetsTheBitsItHasAlone) {
  core::OrbitalElements rightAngle;  // e = 0, P = 12: v + ω = 90° at 2003, 270° at 2009
  rightAngle.period = 12, rightAngle.periastronTime = 2000, rightAngle.semiaxis = 2;
  rightAngle.inclination = 61, rightAngle.node = 45;
  core::OrbitalElements nearlyParabolic = example(35);
  nearlyParabolic.eccentricity = 0.999999;
  const std::vector<double> epochs = {2003,   2003.3, 2009,   2000.0001, 1999.9999, std::nan(""),
                                      2047.5, 1850.2, 2000.5, 2001.25,   2000,      2099.9};
  for (const core::OrbitalElements& el : {example(35), example(90), rightAngle, nearlyParabolic}) {
    const core::PreparedOrbit orbit = core::prepareOrbit(el);
    for (std::size_t count = 0; count <= epochs.size(); ++count) {
      std::vector<core::EphemerisPoint> points(count);
      core::orbitPositions(orbit, std::span(epochs.data(), count), points);
      for (std::size_t k = 0; k < count; ++k) {
        const core::EphemerisPoint alone = orbitPosition(orbit, epochs[k]);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(points[k].rho), std::bit_cast<std::uint64_t>(alone.rho))
            << "e " << el.eccentricity << ", epoch " << epochs[k] << " of " << count;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(points[k].theta), std::bit_cast<std::uint64_t>(alone.theta))
            << "e " << el.eccentricity << ", epoch " << epochs[k] << " of " << count;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(points[k].t), std::bit_cast<std::uint64_t>(epochs[k]));
      }
    }
  }
}

}  // namespace

// Elements the solver takes give finite places at every epoch of the years
// the programs accept: the corners of the limits, each at the ends and the
// middle of those years; one step past a limit is refused.
TEST(ElementsProblem, WithinTheLimitsEveryPlaceIsFinite) {
  const double periods[] = {1e-6, -1e-6, 1e6, -1e308};
  const double periastrons[] = {1e6, -1e6, 0};
  const double eccentricities[] = {0, 0.5, 0.999999999};
  const double axes[] = {1e6, -1e6, 1e-300};
  const double angles[] = {0, 1e300, -1e300};
  for (const double P : periods)
    for (const double T : periastrons)
      for (const double e : eccentricities)
        for (const double a : axes)
          for (const double angle : angles) {
            const core::OrbitalElements el{P, T, e, a, angle, -angle, angle};
            ASSERT_EQ(core::elementsProblem(el), core::ElementsProblem::kNone);
            for (const double t : {-1e5, 0.0, 1e5}) {
              const core::EphemerisPoint p = orbitPosition(el, t);
              EXPECT_TRUE(std::isfinite(p.rho) && std::isfinite(p.theta))
                  << P << " " << T << " " << e << " " << a << " " << angle << " at " << t;
            }
          }
  const core::OrbitalElements fine{10, 2000, 0.5, 1, 30, 40, 50};
  const struct {
    core::OrbitalElements el;
    core::ElementsProblem problem;
  } refused[] = {
      {{0, 2000, 0.5, 1, 30, 40, 50}, core::ElementsProblem::kPeriodZero},
      {{std::nextafter(1e-6, 0.0), 2000, 0.5, 1, 30, 40, 50}, core::ElementsProblem::kPeriodTooShort},
      {{10, std::nextafter(1e6, 2e6), 0.5, 1, 30, 40, 50}, core::ElementsProblem::kPeriastronTooFar},
      {{10, 2000, 0.5, std::nextafter(-1e6, -2e6), 30, 40, 50}, core::ElementsProblem::kSemiaxisTooWide},
      {{10, 2000, 1, 1, 30, 40, 50}, core::ElementsProblem::kEccentricity},
      {{10, 2000, -0.0001, 1, 30, 40, 50}, core::ElementsProblem::kEccentricity},
      {{10, 2000, 0.5, 1, 30, std::numeric_limits<double>::infinity(), 50}, core::ElementsProblem::kNotFinite},
      {{10, 2000, 0.5, 1, 30, 40, std::numeric_limits<double>::quiet_NaN()}, core::ElementsProblem::kNotFinite},
  };
  EXPECT_EQ(core::elementsProblem(fine), core::ElementsProblem::kNone);
  for (const auto& r : refused) EXPECT_EQ(core::elementsProblem(r.el), r.problem) << r.el.period;
}
