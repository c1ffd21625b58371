// The fit's engine on the measures the field has: elements held at a
// published orbit's values while the others are corrected from a short
// arc, a period search over many revolutions, starts that run away, and
// many wild measures. The measures are made here from known elements with
// Gaussian errors of known σ (tests/support/made_measures.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/solver.h"
#include "fitting/fast_model.h"
#include "fitting/fit.h"
#include "fitting/levenberg_marquardt.h"
#include "fitting/loss.h"
#include "fitting/outcome.h"
#include "fitting/visual_model.h"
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

namespace {

// The fitted element minus the true one, T0 to the nearest revolution and
// the angles to the nearest turn.
long double offBy(const core::OrbitalElements& fit, const core::OrbitalElements& truth, std::size_t k) {
  const core::ElementValues f = core::valuesOf(fit), t = core::valuesOf(truth);
  long double d = static_cast<long double>(f[k]) - t[k];
  if (k == 1) d -= truth.period * std::round(d / truth.period);
  if (k >= 4) d = angleDifference(d);
  return d;
}

TEST(FitPeriods, TheDefaultRangeFindsOrbitsSeenOverThreeTenthsToThirtyRevolutions) {
  // Periods of 0.5 to 500 y seen over 0.3 to 30 revolutions, four measures
  // a revolution at least and 40 at least, at random epochs: without
  // --period, each set over more than 3 revolutions is fitted, and each
  // fitted set's elements lie within 3σ of the truth; a set over fewer may
  // be refused, for what it names.
  const double periods[] = {0.5, 5, 50, 500};
  const double revolutions[] = {0.3, 1, 3, 5, 10, 30};
  Noise noise(4);
  std::string off;
  int k = 0;
  for (const double P : periods)
    for (const double n : revolutions) {
      ++k;
      const double e = 0.1 + 0.15 * (k % 5), i = 20 + 27 * (k % 6);
      const core::OrbitalElements truth{P, 2000 + 0.3 * P, e, 1.0, i, 10 + 23.0 * (k % 7), 15 + 47.0 * (k % 7)};
      const int count = std::max(40, static_cast<int>(4 * n));
      const auto ms = madeSet(truth, count, n, 0.5, 0.01, noise);
      fitting::FitOptions options;
      options.threads = 4;
      const fitting::MeasuresFit fit = fitting::fitMeasures(ms, options);
      const std::string name = "P " + std::to_string(P) + " over " + std::to_string(n) + " revolutions";
      if (!fit.outcome.orbit) {
        EXPECT_LE(n, 3) << name << " refused: " << fit.outcome.failure->why;
        continue;
      }
      const fitting::FittedOrbit& o = *fit.outcome.orbit;
      for (std::size_t j = 0; j < 7; ++j)
        if (std::fabs(offBy(o.elements, truth, j)) > 3 * o.errors[j])
          off += "\n" + name + ": element " + std::to_string(j) + " off by " +
                 std::to_string(static_cast<double>(offBy(o.elements, truth, j) / o.errors[j])) + " sigma";
    }
  EXPECT_EQ(off, "");
}

}  // namespace

namespace {

// 100 measures over two revolutions, 30 of them wild by 10° to 40° in θ and
// up to 30 % in ρ (lines 2 to 101, the wild ones each third).
struct WildSet {
  std::vector<measures::Measure> measures;
  std::vector<long> wild;
};
WildSet wildSet(const core::OrbitalElements& truth) {
  Noise noise(77);
  WildSet s{madeSet(truth, 100, 2, 0.5, 0.01, noise), {}};
  for (std::size_t k = 0; k < s.measures.size(); k += 3) {
    if (s.wild.size() == 30) break;
    measures::Measure& m = s.measures[k];
    m.theta = std::fmod(m.theta + (k % 2 ? 1 : -1) * (10 + 30 * static_cast<double>(noise.uniform())) + 360, 360);
    m.rho *= 0.7 + 0.6 * static_cast<double>(noise.uniform());
    s.wild.push_back(m.line);
  }
  return s;
}

TEST(FitRobust, ManyWildMeasuresAreWeighedLittleOrLeftOutWhereAsked) {
  const core::OrbitalElements truth{12, 2001, 0.3, 1, 50, 40, 100};
  const WildSet set = wildSet(truth);
  fitting::FitOptions options;
  options.threads = 4;
  // By default: none handled, the orbit that of Cauchy's loss, near the
  // truth where least squares is pulled off; the wild ones named.
  const fitting::MeasuresFit robust = fitting::fitMeasures(set.measures, options);
  ASSERT_TRUE(robust.outcome.orbit);
  EXPECT_TRUE(robust.robustInstead);
  EXPECT_EQ(robust.outcome.orbit->loss, fitting::LossKind::kCauchy);
  EXPECT_TRUE(robust.handled.empty());
  std::vector<long> named;
  for (const fitting::Handled& h : robust.notHandled) named.push_back(h.line);
  EXPECT_EQ(named, set.wild);
  // Forced: the outliers left out however many, the rest fitted by least
  // squares as their errors say.
  options.robust.forced = true;
  const fitting::MeasuresFit forced = fitting::fitMeasures(set.measures, options);
  ASSERT_TRUE(forced.outcome.orbit);
  EXPECT_FALSE(forced.robustInstead);
  std::vector<long> left;
  for (const fitting::Handled& h : forced.handled)
    if (h.what == fitting::Handled::kOutlierLeftOut) left.push_back(h.line);
  EXPECT_EQ(left, set.wild);
  EXPECT_EQ(forced.outcome.orbit->count, 70u);
  EXPECT_LT(forced.outcome.orbit->reducedChiSquare, 1.5);
  for (const fitting::MeasuresFit* fit : {&robust, &forced})
    for (const std::size_t j : {0, 5}) {
      const fitting::FittedOrbit& o = *fit->outcome.orbit;
      EXPECT_LE(std::fabs(offBy(o.elements, truth, j)), 3 * o.errors[j]) << j << (fit == &robust ? " robust" : "");
    }
}

TEST(FitRunaway, ARefinementThatLeavesThePeriodsSearchedIsAbandonedAtOnce) {
  // Measures of a 30-year orbit refined from a 23-year start with the
  // periods searched 12 to 16 y: P runs past 24 y (1.5 times 16) and the
  // refinement ends there, its loss infinite, after a few evaluations.
  Noise noise(3);
  const core::OrbitalElements truth{30, 2000, 0.4, 1, 60, 40, 100};
  const auto ms = madeSet(truth, 40, 1.5, 0.5, 0.01, noise);
  fitting::FitOptions options;
  options.periods = fitting::PeriodRange{12, 16};
  core::OrbitalElements start = truth;
  start.period = 23;
  const fitting::VisualModel model;
  fitting::Problem p = fitting::problemOf(ms);
  p.periods = options.periods;
  const fitting::LossRefined r =
      fitting::bestRefinement(model, p, {model.parametersOf(start)}, fitting::lossOf(fitting::LossKind::kLeastSquares), 1);
  EXPECT_TRUE(r.refined.leftPeriods);
  EXPECT_FALSE(std::isfinite(r.lossSum));
  EXPECT_LT(r.evaluations, 200u);
  EXPECT_EQ(fitting::outcomeOf(model, p, r, fitting::LossKind::kLeastSquares).failure->why,
            fitting::FitFailure::kPeriodLeft);
  // Without the periods, the same start finds the orbit.
  p.periods.reset();
  const fitting::LossRefined free =
      fitting::bestRefinement(model, p, {model.parametersOf(start)}, fitting::lossOf(fitting::LossKind::kLeastSquares), 1);
  EXPECT_NEAR(static_cast<double>(free.refined.parameters[0]), 30, 1);
}

}  // namespace

namespace {

const core::OrbitalElements kFastOrbits[] = {
    {10, 1993.2, 0, 1.0, 20, 40, 0},       {25, 2004.7, 0.3, 0.8, 60, 120, 250}, {60, 2010, 0.5, 2.0, 100, 10, 80},
    {5, 1991.1, 0.7, 0.4, 140, 170, 300}, {40, 2020.5, 0.97, 3.0, 160, 75, 120}, {0.5, 2000, 0.99, 0.02, 89, 5, 359},
};

TEST(FastModel, PlacesAgreeWithTheSolversOwnWithinATrillionthOfA) {
  // Over two revolutions, periastron passages among them, 1001 epochs (not
  // a whole number of lanes).
  for (const core::OrbitalElements& el : kFastOrbits) {
    std::vector<double> t;
    for (int k = 0; k <= 1000; ++k) t.push_back(el.periastronTime - el.period + 2 * el.period * k / 1000.0);
    std::vector<double> x(t.size()), y(t.size());
    fitting::fastPlaces(fitting::fastOrbitOf(el), t.data(), t.size(), x.data(), y.data());
    const core::PreparedOrbit orbit = core::prepareOrbit(el);
    double worst = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
      const core::EphemerisPoint c = core::orbitPosition(orbit, t[k]);
      const long double angle = c.theta * 3.141592653589793238L / 180;
      worst = std::max({worst, static_cast<double>(std::fabs(x[k] - c.rho * std::cos(angle))),
                        static_cast<double>(std::fabs(y[k] - c.rho * std::sin(angle)))});
    }
    EXPECT_LE(worst, 1e-12 * el.semiaxis) << "e " << el.eccentricity;
  }
}

TEST(FastModel, ResidualsJacobianAndChiSquareAgreeWithTheVisualModel) {
  Noise noise(8);
  const fitting::VisualModel exact;
  const fitting::FastVisualModel fast;
  for (const core::OrbitalElements& el : kFastOrbits) {
    const fitting::Problem p = fitting::problemOf(madeSet(el, 37, 1.5, 0.5, 0.01, noise));
    // The orbit a little off the measures' own, and as the refinement may
    // carry it, e < 0 for the turned orbit.
    fitting::Vector v = exact.parametersOf(el);
    v[3] *= 1.01, v[5] += 0.5;
    fitting::Vector turned = v;
    turned[2] = -v[2], turned[6] -= 180, turned[1] -= v[0] / 2;
    for (int which = 0; which < 2; ++which) {
      const fitting::Vector& at = which == 0 ? v : turned;
      const Eigen::Index rows = exact.residualCount(p);
      fitting::Vector r(rows), f(rows);
      fitting::Matrix J(rows, 7), K(rows, 7);
      exact.residuals(p, at, r), fast.residuals(p, at, f);
      exact.jacobian(p, at, J), fast.jacobian(p, at, K);
      EXPECT_LE(static_cast<double>((r - f).cwiseAbs().maxCoeff()), 1e-8) << "e " << el.eccentricity;
      for (Eigen::Index j = 0; j < 7; ++j)
        EXPECT_LE(static_cast<double>((J.col(j) - K.col(j)).norm()), 1e-8 * static_cast<double>(J.col(j).norm()) + 1e-12)
            << "e " << el.eccentricity << " column " << j;
      if (which == 0) {
        EXPECT_NEAR(fitting::fastChiSquare(p, exact.elementsOf(at)), static_cast<double>(r.squaredNorm()),
                    1e-9 * static_cast<double>(r.squaredNorm()));
      }
    }
  }
}

}  // namespace

namespace {

TEST(FitPeriods, ASearchOverManyRevolutionsIsTheSameToTheBitInAnyNumberOfThreads) {
  // 300 measures over 25 revolutions: the coarse search's frequencies are
  // shared out among the threads, each run of them turning its phases on.
  Noise noise(12);
  const auto ms = madeSet({2, 2000, 0.4, 0.05, 45, 30, 200}, 300, 25, 0.8, 0.001, noise);
  fitting::FitOptions options;
  const fitting::MeasuresFit one = fitting::fitMeasures(ms, options);
  ASSERT_TRUE(one.outcome.orbit);
  EXPECT_NEAR(one.outcome.orbit->elements.period, 2, 3 * one.outcome.orbit->errors[0]);
  for (const unsigned threads : {3u, 4u}) {
    options.threads = threads;
    const fitting::MeasuresFit many = fitting::fitMeasures(ms, options);
    ASSERT_TRUE(many.outcome.orbit) << threads;
    EXPECT_EQ(core::valuesOf(many.outcome.orbit->elements), core::valuesOf(one.outcome.orbit->elements)) << threads;
    EXPECT_EQ(many.outcome.orbit->nodes, one.outcome.orbit->nodes) << threads;
  }
}

}  // namespace
