// sinDeg, cosDeg, sinCosDeg and tanDeg against their definition, bit for bit:
// sinl and cosl of the extended argument (x·π)/180, rounded to double; and
// arctangent against atanl rounded to double. The
// program computes most of these values by its own reduction and series and
// keeps them only where an error bound proves the rounding; a bound too
// small, a flaw in the reduction or a wrong quadrant shows here as a
// differing double.
//
// Each sample holds 10^6 arguments; VBEPHEM_ANGLE_CASES sets another number
// (the long run: VBEPHEM_ANGLE_CASES=100000000 ./tests/angle_functions_test).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/solver.h"

namespace {

using Real = long double;
const Real kPi = 3.141592653589793238462643383279502884L;

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", x);
  return text;
}

// Every angle function at x against the library, compared as bit patterns
// (so that −0 and 0 differ, and NaNs are compared too).
::testing::AssertionResult agreesWithLibrary(double x) {
  const Real angle = (x * kPi) / 180.0L;
  const double sine = static_cast<double>(sinl(angle));
  const double cosine = static_cast<double>(cosl(angle));
  const double tangent = static_cast<double>(static_cast<Real>(sine) / cosine);
  const core::SinCos both = core::sinCosDeg(x);
  const struct {
    const char* name;
    double got, expected;
  } values[] = {
      {"sinDeg", core::sinDeg(x), sine},          {"cosDeg", core::cosDeg(x), cosine},
      {"sinCosDeg.sin", both.sin, sine},            {"sinCosDeg.cos", both.cos, cosine},
      {"tanDeg", core::tanDeg(x), tangent},
  };
  for (const auto& v : values)
    if (bits(v.got) != bits(v.expected))
      return ::testing::AssertionFailure() << v.name << "(" << hex(x) << ") = " << hex(v.got) << ", the library's "
                                           << hex(v.expected);
  return ::testing::AssertionSuccess();
}

// How far y lies from the nearest midpoint between two doubles, in units of
// the last place of y's 64-bit significand.
Real unitsFromRoundingBoundary(Real y) {
  if (y == 0) return std::numeric_limits<Real>::infinity();
  const double d = static_cast<double>(y);
  const double neighbour = std::nextafter(d, y > d ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
  const Real midpoint = (static_cast<Real>(d) + neighbour) / 2;
  return fabsl(y - midpoint) / ldexpl(1.0L, std::ilogb(y) - 63);
}

long sampleSize() {
  const char* text = std::getenv("VBEPHEM_ANGLE_CASES");
  return text != nullptr ? std::atol(text) : 1000000;
}

// The angles the solver meets: sums like v + ω and θ − Ω within two turns,
// E/2, inclinations; mean and eccentric anomalies of any size, from
// far-off epochs and short periods (past 2^24° the library's own reduction
// is used); angles crowded next to multiples of the reduction's step,
// 1.40625° (π/128), and of 45°, where the reduction cancels most digits and
// one value is near 0 or both near √½; and angles
// whose sine or cosine lies within 64 units of the 64-bit significand of a
// double's rounding boundary, where the check decides.
TEST(AngleFunctions, AgreeBitForBitWithTheLibrary) {
  std::mt19937_64 random(12);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto withinTwoTurns = [&] { return 1440 * (unit(random) - 0.5); };
  const auto anySize = [&] {
    const double x = std::ldexp(1 + unit(random), static_cast<int>(std::floor(100 * unit(random))) - 50);
    return unit(random) < 0.5 ? -x : x;
  };
  const auto nearStepMultiple = [&] {
    const double step = unit(random) < 0.5 ? 45 : 1.40625;
    const double count = unit(random) < 0.5 ? 1024 : 0x1p25;  // both sides of the 2^24° limit
    const double multiple = step * std::floor(count * (unit(random) - 0.5));
    switch (random() % 3) {
      case 0: return multiple;
      case 1: return std::nextafter(multiple, unit(random) < 0.5 ? -1e300 : 1e300);
      default: return multiple + std::ldexp(unit(random) - 0.5, -static_cast<int>(random() % 60));
    }
  };
  const auto nearRoundingBoundary = [&] {
    for (;;) {
      const double x = unit(random) < 0.8 ? withinTwoTurns() : anySize();
      const Real angle = (x * kPi) / 180.0L;
      if (unitsFromRoundingBoundary(sinl(angle)) < 64 || unitsFromRoundingBoundary(cosl(angle)) < 64) return x;
    }
  };

  const long cases = sampleSize();
  for (long k = 0; k < cases; ++k) {
    double x = 0;
    switch (k % 4) {
      case 0: x = withinTwoTurns(); break;
      case 1: x = anySize(); break;
      case 2: x = nearStepMultiple(); break;
      default: x = nearRoundingBoundary(); break;
    }
    ASSERT_TRUE(agreesWithLibrary(x)) << "case " << k;
  }
}

// Arguments at the edges of each way through: zeros and their signs, the
// quadrant boundaries, the last angles reduced here and the first left to the
// library, tiny angles (sines the check leaves to the library), the
// smallest doubles, and what is no finite angle.
TEST(AngleFunctions, EdgesAgreeBitForBitWithTheLibrary) {
  const double limit = 0x1p24, least = 0x1p-500;
  const double inf = std::numeric_limits<double>::infinity();
  const double edges[] = {0.0, -0.0, 45, std::nextafter(45.0, 0.0), -45, 90, -90, 135, 180, 270, 360, 720,
                          1.40625, std::nextafter(1.40625, 0.0), 0.703125, std::nextafter(0.703125, 1.0),
                          std::nextafter(limit, 0.0), limit, -std::nextafter(limit, 0.0), -limit,
                          least, std::nextafter(least, 0.0), -least, 1e-100, -0x1p-400, 1e-20, 0x1p-62,
                          std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::min(), 1e-300, 1e300, -1e300, inf, -inf,
                          std::numeric_limits<double>::quiet_NaN()};
  for (const double x : edges) EXPECT_TRUE(agreesWithLibrary(x));
}

// The arctangent's arguments in the solver: tan(E/2)·√((1+e)/(1−e)) and
// cos i·tan(v + ω), any size. The sample: magnitudes from 2^-70 to 2^70
// with all 64 bits of the significand in use,
// values next to the table's points k/64 and their inverses 64/k, where the
// reduced argument is near 0 or the reduction changes, and values whose
// arctangent lies within 64 units of the 64-bit significand of a double's
// rounding boundary.
TEST(Arctangent, AgreesBitForBitWithTheLibrary) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto signedValue = [&](Real magnitude) { return unit(random) < 0.5 ? -magnitude : magnitude; };
  // A product of two doubles in extended precision, as the solver forms its
  // arguments: all 64 bits of the significand in use.
  const auto anySize = [&] {
    const Real significand = static_cast<Real>(1 + unit(random)) * (1 + unit(random));
    return signedValue(ldexpl(significand, static_cast<int>(std::floor(140 * unit(random))) - 70));
  };
  const auto nearTablePoint = [&] {
    const Real point = (1 + std::floor(64 * unit(random))) / 64;
    const Real nudged = point + ldexpl(unit(random) - 0.5, -static_cast<int>(random() % 66));
    return signedValue(unit(random) < 0.5 ? nudged : 1 / nudged);
  };
  const auto nearRoundingBoundary = [&] {
    for (;;) {
      const Real y = unit(random) < 0.5 ? anySize() : signedValue(4 * static_cast<Real>(unit(random)));
      if (unitsFromRoundingBoundary(atanl(y)) < 64) return y;
    }
  };
  const long cases = sampleSize();
  for (long k = 0; k < cases; ++k) {
    const Real y = k % 3 == 0 ? anySize() : k % 3 == 1 ? nearTablePoint() : nearRoundingBoundary();
    const double expected = static_cast<double>(atanl(y));
    ASSERT_EQ(bits(core::arctangent(y)), bits(expected)) << "case " << k << ": arctangent(" << hex(static_cast<double>(y)) << "…)";
  }
  const Real inf = std::numeric_limits<Real>::infinity();
  for (const Real y : {0.0L, -0.0L, 1.0L, -1.0L, 1.0L / 64, 64.0L, 1.0L / 128, 0x1p-900L, 0x1p900L,
                       std::nextafter(0x1p900L, 1e4000L), std::nextafter(0x1p-900L, 0.0L), std::numeric_limits<Real>::min(),
                       std::numeric_limits<Real>::denorm_min(), std::numeric_limits<Real>::max(), inf, -inf,
                       std::numeric_limits<Real>::quiet_NaN()})
    EXPECT_EQ(bits(core::arctangent(y)), bits(static_cast<double>(atanl(y)))) << hex(static_cast<double>(y));
}

}  // namespace
