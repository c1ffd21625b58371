// The fit of an orbit, on measures made here from known elements with
// Gaussian errors of known σ: it finds the elements without a starting
// orbit, its errors cover the truth as often as 1σ should, and it refuses
// what fixes no orbit.
#include "fitting/fit.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/made_measures.h"
#include "tests/support/noise.h"

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

using testsupport::Noise;

// count measures at random epochs over revolutions periods of the orbit
// (tests/support/made_measures.h).
std::vector<measures::Measure> measuresOf(const core::OrbitalElements& truth, int count, long double revolutions,
                                          double sigmaTheta, double sigmaRho, Noise& noise) {
  std::vector<measures::Measure> ms;
  const long double first = 1990.0L;
  const double el[7] = {truth.period,      truth.periastronTime, truth.eccentricity,       truth.semiaxis,
                        truth.inclination, truth.node,           truth.periastronLongitude};
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(first + noise.uniform() * revolutions * truth.period);
    ms.push_back(testsupport::madeMeasure(el, t, sigmaTheta, sigmaRho, noise, k + 2));
  }
  return ms;
}

// The fitted element minus the true one, angles and T0 brought to the
// nearest turn and revolution.
long double difference(const core::OrbitalElements& fit, const core::OrbitalElements& truth, int k) {
  const auto angle = [](long double d) { return d - 360 * std::round(d / 360); };
  switch (k) {
    case 0: return static_cast<long double>(fit.period) - truth.period;
    case 1: {
      const long double d = static_cast<long double>(fit.periastronTime) - truth.periastronTime;
      return d - truth.period * std::round(d / truth.period);
    }
    case 2: return static_cast<long double>(fit.eccentricity) - truth.eccentricity;
    case 3: return static_cast<long double>(fit.semiaxis) - truth.semiaxis;
    case 4: return static_cast<long double>(fit.inclination) - truth.inclination;
    case 5: return angle(static_cast<long double>(fit.node) - truth.node);
    default: return angle(static_cast<long double>(fit.periastronLongitude) - truth.periastronLongitude);
  }
}

const char* const kNames[] = {"P", "T0", "e", "a", "i", "node", "omega"};

struct OrbitCase {
  const char* name;
  core::OrbitalElements truth;  // Ω below 180°, as the fit gives it
  int count;
  long double revolutions;
  double sigmaTheta, sigmaRho;
};

const OrbitCase kOrbits[] = {
    {"circular, nearly face-on", {10, 1993.2, 0, 1.0, 20, 40, 0}, 40, 2.5, 0.8, 0.015},
    {"moderate, inclined", {25, 2004.7, 0.3, 0.8, 60, 120, 250}, 50, 1.5, 1.0, 0.02},
    {"one revolution, edge-on and beyond", {60, 2010.0, 0.5, 2.0, 100, 10, 80}, 30, 1.1, 0.5, 0.03},
    {"short, retrograde", {5, 1991.1, 0.7, 0.4, 140, 170, 300}, 60, 3.0, 1.5, 0.01},
    {"very eccentric, nearly face-on retrograde", {40, 2020.5, 0.9, 3.0, 160, 75, 120}, 45, 1.8, 0.6, 0.03},
};

TEST(FitOrbit, FindsKnownElementsWithoutAStartWithinFourOfItsSigmas) {
  Noise noise(20260101);
  for (const OrbitCase& c : kOrbits) {
    const auto ms = measuresOf(c.truth, c.count, c.revolutions, c.sigmaTheta, c.sigmaRho, noise);
    const fitting::FitOutcome out = fitting::fitOrbit(ms);
    ASSERT_TRUE(out.orbit) << c.name << ": failure " << out.failure->why;
    const fitting::FittedOrbit& o = *out.orbit;
    EXPECT_FALSE(o.errorsScaled) << c.name;
    EXPECT_EQ(o.count, static_cast<std::size_t>(c.count)) << c.name;
    EXPECT_EQ(o.freedom, static_cast<std::size_t>(2 * c.count - 7)) << c.name;
    // χ²/ν of 2N − 7 ≥ 53 degrees of freedom lies within 0.5 to 1.6 but
    // once in many thousand.
    EXPECT_GT(o.reducedChiSquare, 0.5) << c.name;
    EXPECT_LT(o.reducedChiSquare, 1.6) << c.name;
    for (int k = 0; k < 7; ++k)
      EXPECT_LE(std::fabs(difference(o.elements, c.truth, k)), 4 * o.errors[k])
          << c.name << ": " << kNames[k] << " fitted " << (&o.elements.period)[k] << " ± " << o.errors[k]
          << ", true " << (&c.truth.period)[k];
    EXPECT_GE(o.elements.node, 0) << c.name;
    EXPECT_LT(o.elements.node, 180) << c.name;
    EXPECT_FALSE(o.periodBeyondSpan) << c.name;
    // The RMS of O − C is that of the noise: its σ within a third.
    EXPECT_NEAR(o.rmsRho, c.sigmaRho, c.sigmaRho / 3) << c.name;
  }
}

TEST(FitOrbit, WithoutSigmasScalesTheErrorsByTheReducedChiSquare) {
  // Rows whose σ is the same length along and across the radius (σθ = σρ/ρ)
  // weigh every residual alike, as rows without σ do: the two fits have one
  // minimum, and the errors without σ are those with σ times √(χ²/ν) of
  // the fit with σ.
  Noise noise(7);
  const core::OrbitalElements truth{12, 2001.0, 0.4, 1.0, 45, 30, 60};
  auto ms = measuresOf(truth, 40, 2, 1.0, 0.0175, noise);
  for (auto& m : ms) m.sigmaTheta = static_cast<double>(0.0175L / m.rho * 180 / kPi);
  const fitting::FitOutcome given = fitting::refineOrbit(ms, truth);
  for (auto& m : ms) m.sigmaTheta.reset(), m.sigmaRho.reset();
  const fitting::FitOutcome none = fitting::refineOrbit(ms, truth);
  ASSERT_TRUE(given.orbit && none.orbit);
  EXPECT_FALSE(given.orbit->errorsScaled);
  EXPECT_TRUE(none.orbit->errorsScaled);
  const double scale = std::sqrt(given.orbit->reducedChiSquare);
  for (int k = 0; k < 7; ++k)
    EXPECT_NEAR(none.orbit->errors[k] / given.orbit->errors[k], scale, 1e-6 * scale) << kNames[k];
  // Correlations are the covariance's, symmetric with ones on the diagonal.
  for (int j = 0; j < 7; ++j) {
    EXPECT_NEAR(none.orbit->correlation[j][j], 1, 1e-12);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(none.orbit->correlation[j][k], none.orbit->correlation[k][j]);
  }
}

// The sets of the statistical test below. Under the sanitizers, which
// make the fit some twenty times slower, a reduced count: it checks that
// the path runs clean, not the figures.
#ifdef VBEPHEM_SANITIZE
constexpr int kStatisticalSets = 12;
#else
constexpr int kStatisticalSets = 200;
#endif

// A random orbit and its measures: e 0 to 0.95, i 10° to 170°, 30 to 60
// measures over 0.8 to 3 revolutions, Gaussian errors of σθ = 1° and σρ =
// 1 % of a; in a third of the sets one measure's θ is turned by 180° (a
// quadrant flip), in another third one measure's ρ is off by 12 σρ (an
// outlier), in the last third both.
struct StatisticalSet {
  core::OrbitalElements truth;
  std::vector<measures::Measure> measures;
};

StatisticalSet statisticalSet(Noise& noise, int index) {
  StatisticalSet s;
  core::OrbitalElements& t = s.truth;
  t.period = static_cast<double>(std::exp(std::log(2.0L) + noise.uniform() * std::log(50.0L)));  // 2 to 100 y
  t.periastronTime = static_cast<double>(1990 + t.period * noise.uniform());
  t.eccentricity = static_cast<double>(0.95L * noise.uniform());
  t.semiaxis = static_cast<double>(0.2 + 3 * noise.uniform());
  t.inclination = static_cast<double>(10 + 160 * noise.uniform());
  t.node = static_cast<double>(180 * noise.uniform());
  t.periastronLongitude = static_cast<double>(360 * noise.uniform());
  const int count = 30 + static_cast<int>(31 * noise.uniform());
  const long double revolutions = 0.8L + 2.2L * noise.uniform();
  const double sigmaRho = 0.01 * t.semiaxis;
  s.measures = measuresOf(t, count, revolutions, 1.0, sigmaRho, noise);
  const auto any = [&] { return static_cast<std::size_t>(noise.uniform() * count); };
  if (index % 3 != 1) {
    measures::Measure& m = s.measures[any()];
    m.theta = m.theta < 180 ? m.theta + 180 : m.theta - 180;
  }
  if (index % 3 != 0) {
    measures::Measure& m = s.measures[any()];
    m.rho += 12 * sigmaRho;
  }
  return s;
}

TEST(FitMeasures, FindsTheMinimumOfTheTruthAndItsErrorsCoverTheTruthAsOneSigmaShould) {
  // Each set fitted without a start and refined from the truth, both with
  // the flips corrected and the outliers left out as by default. The fit
  // finds the truth's minimum where its χ² is no worse than the
  // refinement's (within 1e-6 of it, or 1e-4); at least 99 % must. Each
  // element's 1σ interval should hold the truth in 68.3 % of the sets: over
  // 200 sets within 62 to 74 % (±6 %, some 1.8 binomial σ).
  Noise noise(20261225);
  std::vector<StatisticalSet> sets;
  for (int k = 0; k < kStatisticalSets; ++k) sets.push_back(statisticalSet(noise, k));
  struct Outcome {
    fitting::MeasuresFit fit, truth;
  };
  std::vector<Outcome> outcomes(sets.size());
  {
    // Four sets at a time, each fit searching its grid in its own threads.
    std::atomic<std::size_t> next = 0;
    std::vector<std::jthread> threads;
    for (int w = 0; w < 4; ++w)
      threads.emplace_back([&] {
        for (std::size_t k; (k = next++) < sets.size();) {
          fitting::FitOptions options;
          options.threads = 4;
          outcomes[k].fit = fitting::fitMeasures(sets[k].measures, options);
          fitting::FitOptions fromTruth = options;
          fromTruth.start = sets[k].truth;
          outcomes[k].truth = fitting::fitMeasures(sets[k].measures, fromTruth);
        }
      });
  }
  int found = 0;
  std::array<int, 7> covered{};
  std::string missed;
  for (std::size_t k = 0; k < sets.size(); ++k) {
    const auto& fit = outcomes[k].fit.outcome.orbit;
    const auto& truth = outcomes[k].truth.outcome.orbit;
    if (fit && (!truth || fit->chiSquare <= truth->chiSquare * (1 + 1e-6) + 1e-4))
      ++found;
    else
      missed += " " + std::to_string(k) + " (chi2 " + (fit ? std::to_string(fit->chiSquare) : "none") + " against " +
                (truth ? std::to_string(truth->chiSquare) : "none") + ")";
    if (!fit) continue;
    for (int e = 0; e < 7; ++e)
      if (std::fabs(difference(fit->elements, sets[k].truth, e)) <= fit->errors[e]) ++covered[e];
  }
  const double n = static_cast<double>(sets.size());
  std::ostringstream figures;
  figures << "of " << sets.size() << " sets the fit found the truth's minimum in " << found << " ("
          << 100 * found / n << " %)" << (missed.empty() ? "" : "; missed:" + missed) << "\n1-sigma coverage:";
  for (int e = 0; e < 7; ++e) figures << ' ' << kNames[e] << ' ' << 100 * covered[e] / n << " %";
  std::cout << figures.str() << '\n';
  RecordProperty("figures", figures.str());
#ifdef VBEPHEM_SANITIZE
  EXPECT_GE(found, kStatisticalSets - 1) << figures.str();
#else
  EXPECT_GE(found, 0.99 * n) << figures.str();
  for (int e = 0; e < 7; ++e) {
    EXPECT_GE(covered[e], 0.62 * n) << kNames[e] << "\n" << figures.str();
    EXPECT_LE(covered[e], 0.74 * n) << kNames[e] << "\n" << figures.str();
  }
#endif
}

TEST(FitOrbit, RefusesWhatFixesNoOrbit) {
  Noise noise(99);
  const core::OrbitalElements orbit{20, 2000, 0.4, 1, 50, 60, 70};
  const auto ms = measuresOf(orbit, 20, 1.5, 1, 0.02, noise);
  using W = fitting::FitFailure;
  struct Case {
    const char* name;
    std::vector<measures::Measure> measures;
    std::optional<fitting::PeriodRange> periods;
    W::Why why;
  };
  auto seven = std::vector<measures::Measure>(ms.begin(), ms.begin() + 7);
  auto nineTwoUnused = std::vector<measures::Measure>(ms.begin(), ms.begin() + 9);
  nineTwoUnused[0].used = nineTwoUnused[4].used = false;
  auto oneEpoch = ms;
  for (auto& m : oneEpoch) m.epoch = 2003.5;
  // Epochs 5e-8 y (1.6 s) apart: the twenty span half a minute, less than
  // three of the shortest period the solver takes.
  auto oneMinute = ms;
  for (std::size_t k = 0; k < oneMinute.size(); ++k) oneMinute[k].epoch = static_cast<double>(2003.5L + 5e-8L * k);
  // The same place, also as θ 0° and 360°, or as ρ = 0 at any θ.
  auto onePlace = ms, zeroAndFullTurn = ms, atTheStar = ms;
  for (std::size_t k = 0; k < ms.size(); ++k) {
    onePlace[k].theta = 123.4, onePlace[k].rho = 1.5;
    zeroAndFullTurn[k].theta = k % 2 ? 0 : 360, zeroAndFullTurn[k].rho = 0.8;
    atTheStar[k].theta = 10.0 * k, atTheStar[k].rho = 0;
  }
  auto onePlaceButOne = onePlace;
  onePlaceButOne[7].rho = 1.501;
  const Case cases[] = {
      {"seven measures", seven, std::nullopt, W::kTooFewMeasures},
      {"nine rows, two of them unused", nineTwoUnused, std::nullopt, W::kTooFewMeasures},
      {"every measure at one epoch", oneEpoch, std::nullopt, W::kNoSpan},
      {"every measure within a minute", oneMinute, std::nullopt, W::kNoSpan},
      {"every measure at one place", onePlace, std::nullopt, W::kNoMotion},
      {"at one place, as 0 and 360 degrees", zeroAndFullTurn, std::nullopt, W::kNoMotion},
      {"every rho 0", atTheStar, std::nullopt, W::kNoMotion},
      {"shortest period above the longest", ms, fitting::PeriodRange{30, 10}, W::kBadPeriodRange},
      {"negative period", ms, fitting::PeriodRange{-5, 10}, W::kBadPeriodRange},
      {"infinite period", ms, fitting::PeriodRange{5, INFINITY}, W::kBadPeriodRange},
      {"periods from an hour to a million years", ms, fitting::PeriodRange{1e-4, 1e6}, W::kSearchTooWide},
  };
  for (const Case& c : cases) {
    const fitting::FitOutcome out = fitting::fitOrbit(c.measures, c.periods);
    ASSERT_TRUE(out.failure) << c.name;
    EXPECT_FALSE(out.orbit) << c.name;
    EXPECT_EQ(out.failure->why, c.why) << c.name;
  }
  // Seven used of nine: the count said is that of the used measures.
  EXPECT_EQ(fitting::fitOrbit(nineTwoUnused).failure->count, 7u);
  // A span too short is said with its length; one measure 1 mas off the
  // place of the others is motion, whatever becomes of the fit.
  EXPECT_NEAR(fitting::fitOrbit(oneMinute).failure->span, 19 * 5e-8, 1e-12);
  EXPECT_EQ(fitting::fitOrbit(oneEpoch).failure->span, 0);
  const fitting::FitOutcome moved = fitting::fitOrbit(onePlaceButOne);
  EXPECT_TRUE(moved.orbit || moved.failure->why != W::kNoMotion);
}

TEST(FitOrbit, RefusesAnEccentricityDrivenToOne) {
  Noise noise(5);
  const core::OrbitalElements orbit{30, 2000, 0.997, 2, 50, 60, 70};
  const auto ms = measuresOf(orbit, 40, 1.5, 0.5, 0.01, noise);
  const fitting::FitOutcome out = fitting::fitOrbit(ms);
  ASSERT_TRUE(out.failure);
  EXPECT_EQ(out.failure->why, fitting::FitFailure::kEccentricity);
  EXPECT_GE(out.failure->eccentricity, fitting::kHighestEccentricity);
}

TEST(FitOrbit, SaysWhenLessThanOneRevolutionWasSeen) {
  Noise noise(11);
  const core::OrbitalElements orbit{50, 2000, 0.3, 1.5, 50, 60, 70};
  const auto ms = measuresOf(orbit, 40, 0.6, 0.3, 0.005, noise);
  const fitting::FitOutcome out = fitting::fitOrbit(ms);
  ASSERT_TRUE(out.orbit);
  EXPECT_TRUE(out.orbit->periodBeyondSpan);
  EXPECT_LT(out.orbit->span, out.orbit->elements.period);
}

}  // namespace
