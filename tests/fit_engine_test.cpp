// The fit's engine on the measures the field has: elements held at a
// published orbit's values while the others are corrected from a short
// arc, a period search over many revolutions, starts that run away, and
// many wild measures. The measures are made here from known elements with
// Gaussian errors of known σ (tests/support/made_measures.h).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fitting/fit.h"
#include "tests/support/made_measures.h"
#include "tests/support/noise.h"

namespace {

using testsupport::Noise;

// count measures at random epochs from first over revolutions periods.
std::vector<measures::Measure> madeSet(const core::OrbitalElements& truth, int count, long double revolutions,
                                       double sigmaTheta, double sigmaRho, Noise& noise, long double first = 1990) {
  const double el[7] = {truth.period,      truth.periastronTime, truth.eccentricity,       truth.semiaxis,
                        truth.inclination, truth.node,           truth.periastronLongitude};
  std::vector<measures::Measure> ms;
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(first + noise.uniform() * revolutions * truth.period);
    ms.push_back(testsupport::madeMeasure(el, t, sigmaTheta, sigmaRho, noise, k + 2));
  }
  return ms;
}

long double angleDifference(long double d) { return d - 360 * std::round(d / 360); }

// A published orbit, of 70 Oph (Eggenberger et al. 2008 as the orbits
// file gives it), Ω brought below 180° with ω turned.
const core::OrbitalElements k70Oph{88.38, 1895.94, 0.499, 4.554, 121.16, 122.12, 194.0};

TEST(FitFixed, HoldsTheNamedElementsAndCountsOnlyTheOthers) {
  Noise noise(31);
  const auto ms = madeSet(k70Oph, 12, 0.15, 0.5, 0.02, noise, 2000);
  core::OrbitalElements start = k70Oph;
  start.semiaxis *= 1.05;
  start.node += 3;
  fitting::FitOptions options;
  options.start = start;
  options.fixed = {true, true, true, false, true, false, true};
  const fitting::MeasuresFit fit = fitting::fitMeasures(ms, options);
  ASSERT_TRUE(fit.outcome.orbit);
  const fitting::FittedOrbit& o = *fit.outcome.orbit;
  EXPECT_EQ(o.fixed, options.fixed);
  EXPECT_EQ(o.freedom, 2 * ms.size() - 2);
  // Held: the start's values, to the bit (T0 a whole number of periods on),
  // with no error, covariance or correlation.
  EXPECT_EQ(o.elements.period, start.period);
  EXPECT_EQ(o.elements.eccentricity, start.eccentricity);
  EXPECT_EQ(o.elements.inclination, start.inclination);
  EXPECT_EQ(o.elements.periastronLongitude, start.periastronLongitude);
  const long double turns = (static_cast<long double>(o.elements.periastronTime) - start.periastronTime) / start.period;
  EXPECT_NEAR(turns, std::round(turns), 1e-12L);
  for (const std::size_t k : {0, 1, 2, 4, 6}) {
    EXPECT_EQ(o.errors[k], 0) << k;
    for (std::size_t j = 0; j < 7; ++j) EXPECT_EQ(o.covariance[k][j], 0) << k << ' ' << j;
  }
  // The free ones corrected from the start towards the truth.
  EXPECT_NEAR(o.elements.semiaxis, k70Oph.semiaxis, 4 * o.errors[3]);
  EXPECT_NEAR(static_cast<double>(angleDifference(static_cast<long double>(o.elements.node) - k70Oph.node)), 0,
              4 * o.errors[5]);
  EXPECT_GT(o.errors[3], 0);
  // Elements held without a start to hold them at: refused.
  options.start.reset();
  EXPECT_EQ(fitting::fitMeasures(ms, options).outcome.failure->why, fitting::FitFailure::kFixedWithoutStart);
}

TEST(FitFixed, AShortArcCorrectsNodeAndSemiaxisWithHonestErrors) {
  // 10 measures over 15 % of the published orbit, P, T0, e, i and ω held at
  // the truth, a and Ω fitted from a start 5 % and 3° off: each one's 1σ
  // interval holds the truth in 68.3 % of the sets, over 200 sets within
  // 60 to 76 % (±8 %, some 2.4 binomial σ).
  constexpr int kSets = 200;
  Noise noise(20270104);
  std::array<int, 2> covered{};
  int fitted = 0;
  for (int s = 0; s < kSets; ++s) {
    const auto ms = madeSet(k70Oph, 10, 0.15, 0.6, 0.03, noise, 1990 + 0.4L * s);
    core::OrbitalElements start = k70Oph;
    start.semiaxis *= 1.05;
    start.node -= 3;
    fitting::FitOptions options;
    options.start = start;
    options.fixed = {true, true, true, false, true, false, true};
    const fitting::MeasuresFit fit = fitting::fitMeasures(ms, options);
    if (!fit.outcome.orbit) continue;
    ++fitted;
    const fitting::FittedOrbit& o = *fit.outcome.orbit;
    if (std::fabs(o.elements.semiaxis - k70Oph.semiaxis) <= o.errors[3]) ++covered[0];
    if (std::fabs(angleDifference(static_cast<long double>(o.elements.node) - k70Oph.node)) <= o.errors[5])
      ++covered[1];
  }
  EXPECT_EQ(fitted, kSets);
  RecordProperty("coverage", "a " + std::to_string(covered[0]) + ", node " + std::to_string(covered[1]) + " of " +
                                 std::to_string(kSets));
  for (const int c : covered) {
    EXPECT_GE(c, 0.60 * kSets) << "a " << covered[0] << ", node " << covered[1] << " of " << kSets;
    EXPECT_LE(c, 0.76 * kSets) << "a " << covered[0] << ", node " << covered[1] << " of " << kSets;
  }
}

}  // namespace
