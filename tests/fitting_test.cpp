// The fit's pieces apart: a model written here, with the tests' own solver,
// refined by the library's Levenberg-Marquardt without a change to either;
// elements held fixed; and a fit the same to the bit whatever the number
// of threads its caller gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/fit.h"
#include "fitting/levenberg_marquardt.h"
#include "fitting/loss.h"
#include "fitting/model.h"
#include "fitting/problem.h"
#include "fitting/visual_model.h"
#include "tests/support/made_measures.h"
#include "tests/support/noise.h"
#include "tests/support/thiele_innes.h"

namespace {

using core::Real;
using testsupport::Noise;

constexpr long double kPi = 3.141592653589793238462643383279502884L;
const core::OrbitalElements kTruth{12, 2001.0, 0.4, 1.0, 45, 30, 60};

// count measures over two revolutions whose σ is one length along and
// across the radius, σρ = 0.0175″ (σθ = σρ/ρ): their residuals weigh alike
// in any direction of the plane.
std::vector<measures::Measure> roundErrors(int count, Noise& noise) {
  const core::ElementValues el = core::valuesOf(kTruth);
  std::vector<measures::Measure> ms;
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(1990.0L + noise.uniform() * 2 * kTruth.period);
    measures::Measure m = testsupport::madeMeasure(el.data(), t, 1.0, 0.0175, noise, k + 2);
    m.sigmaTheta = static_cast<double>(0.0175L / m.rho * 180 / kPi);
    ms.push_back(m);
  }
  return ms;
}

// Another model of the same measures: the residuals in north and east,
// x = ρ cos θ and y = ρ sin θ, over σρ, the place by the tests' own
// Thiele-Innes solver and the Jacobian by central differences.
class NorthEastModel final : public fitting::Model {
 public:
  explicit NorthEastModel(const std::vector<measures::Measure>& ms) : measures_(ms) {}
  fitting::Vector parametersOf(const core::OrbitalElements& e) const override {
    fitting::Vector v(7);
    const core::ElementValues values = core::valuesOf(e);
    for (int k = 0; k < 7; ++k) v[k] = values[static_cast<std::size_t>(k)];
    return v;
  }
  core::OrbitalElements elementsOf(const fitting::Vector& v) const override {
    core::ElementValues values{};
    for (int k = 0; k < 7; ++k) values[static_cast<std::size_t>(k)] = static_cast<double>(v[k]);
    return core::elementsOf(values);
  }
  Eigen::Index residualCount(const fitting::Problem&) const override {
    return static_cast<Eigen::Index>(2 * measures_.size());
  }
  void residuals(const fitting::Problem&, const fitting::Vector& v, fitting::Vector& r) const override {
    double el[7];
    for (int k = 0; k < 7; ++k) el[k] = static_cast<double>(v[k]);
    for (std::size_t k = 0; k < measures_.size(); ++k) {
      const measures::Measure& m = measures_[k];
      const testsupport::SkyPosition c = testsupport::thieleInnesPosition(el, m.epoch);
      const Real rad = kPi / 180, sigma = *m.sigmaRho;
      const auto row = static_cast<Eigen::Index>(2 * k);
      r[row] = (m.rho * std::cos(m.theta * rad) - c.rho * std::cos(c.theta * rad)) / sigma;
      r[row + 1] = (m.rho * std::sin(m.theta * rad) - c.rho * std::sin(c.theta * rad)) / sigma;
    }
  }
  void jacobian(const fitting::Problem& p, const fitting::Vector& v, fitting::Matrix& J) const override {
    for (int j = 0; j < 7; ++j) {
      const Real h = 1e-7L * std::max<Real>(1, std::fabs(v[j]));
      fitting::Vector up = v, down = v, ru(J.rows()), rd(J.rows());
      up[j] += h, down[j] -= h;
      residuals(p, up, ru);
      residuals(p, down, rd);
      J.col(j) = (ru - rd) / (2 * h);
    }
  }
  std::vector<Real> pointSquares(const fitting::Problem&, const fitting::Vector& r) const override {
    std::vector<Real> s(measures_.size());
    for (std::size_t k = 0; k < s.size(); ++k) s[k] = r[2 * k] * r[2 * k] + r[2 * k + 1] * r[2 * k + 1];
    return s;
  }

 private:
  const std::vector<measures::Measure>& measures_;
};

TEST(FittingModels, AnotherModelIsRefinedByTheSameSolverToTheSameMinimum) {
  // With errors of one length in every direction the residuals along and
  // across the radius are those in north and east turned: one χ², one
  // minimum, found from a start off the truth by either model.
  Noise noise(31);
  const std::vector<measures::Measure> ms = roundErrors(40, noise);
  const fitting::Problem problem = fitting::problemOf(ms);
  const core::OrbitalElements start{12.3, 2001.2, 0.35, 1.05, 48, 27, 64};
  const fitting::VisualModel visual;
  const NorthEastModel northEast(ms);
  const fitting::Loss& squares = fitting::lossOf(fitting::LossKind::kLeastSquares);
  const fitting::LossRefined a = fitting::refineWithLoss(visual, problem, visual.parametersOf(start), squares);
  const fitting::LossRefined b = fitting::refineWithLoss(northEast, problem, northEast.parametersOf(start), squares);
  ASSERT_TRUE(std::isfinite(a.lossSum) && std::isfinite(b.lossSum));
  EXPECT_NEAR(static_cast<double>(b.lossSum), static_cast<double>(a.lossSum), 1e-6 * static_cast<double>(a.lossSum));
  const fitting::FitOutcome fit = fitting::refineOrbit(ms, start);
  ASSERT_TRUE(fit.orbit);
  const core::ElementValues errors = fit.orbit->errors;
  const core::ElementValues byVisual = core::valuesOf(visual.elementsOf(a.refined.parameters));
  const core::ElementValues byNorthEast = core::valuesOf(northEast.elementsOf(b.refined.parameters));
  for (std::size_t k = 0; k < core::kElementCount; ++k)
    EXPECT_NEAR(byNorthEast[k], byVisual[k], 1e-4 * errors[k]) << core::kElements[k].key;
}

TEST(FittingFixedElements, StayAtTheStartAndTakeNoPartInTheErrors) {
  Noise noise(32);
  const std::vector<measures::Measure> ms = roundErrors(40, noise);
  core::OrbitalElements start = kTruth;
  start.period = 12.4, start.semiaxis = 0.97, start.node = 33;  // e and i at the truth, held there
  fitting::FixedElements fixed{};
  fixed[2] = fixed[4] = true;
  const fitting::FitOutcome held = fitting::refineOrbit(ms, start, fixed);
  const fitting::FitOutcome free = fitting::refineOrbit(ms, start);
  ASSERT_TRUE(held.orbit && free.orbit);
  const fitting::FittedOrbit& o = *held.orbit;
  EXPECT_EQ(o.elements.eccentricity, kTruth.eccentricity);
  EXPECT_EQ(o.elements.inclination, kTruth.inclination);
  EXPECT_EQ(o.freedom, 2 * ms.size() - 5);
  for (const std::size_t k : {2u, 4u}) {
    EXPECT_EQ(o.errors[k], 0) << core::kElements[k].key;
    for (std::size_t j = 0; j < core::kElementCount; ++j) {
      EXPECT_EQ(o.covariance[k][j], 0);
      EXPECT_EQ(o.covariance[j][k], 0);
    }
  }
  // The free elements near the free fit's, within its errors; none better
  // fixed than with every element free.
  const core::ElementValues heldValues = core::valuesOf(o.elements), freeValues = core::valuesOf(free.orbit->elements);
  for (const std::size_t k : {0u, 1u, 3u, 5u, 6u}) {
    EXPECT_NEAR(heldValues[k], freeValues[k], 3 * free.orbit->errors[k]) << core::kElements[k].key;
    EXPECT_GT(o.errors[k], 0) << core::kElements[k].key;
    EXPECT_LE(o.errors[k], free.orbit->errors[k] * (1 + 1e-12)) << core::kElements[k].key;
  }
  EXPECT_GE(o.chiSquare, free.orbit->chiSquare * (1 - 1e-12));
}

TEST(FittingThreads, AFitIsTheSameToTheBitInAnyNumberOfThreads) {
  Noise noise(33);
  std::vector<measures::Measure> ms = roundErrors(45, noise);
  ms[7].theta = ms[7].theta < 180 ? ms[7].theta + 180 : ms[7].theta - 180;  // a flip to handle
  fitting::FitOptions options;
  options.loss = fitting::LossKind::kHuber;
  const fitting::MeasuresFit one = fitting::fitMeasures(ms, options);
  ASSERT_TRUE(one.outcome.orbit);
  ASSERT_EQ(one.handled.size(), 1u);
  for (const unsigned threads : {2u, 3u, 4u, 8u}) {
    options.threads = threads;
    const fitting::MeasuresFit many = fitting::fitMeasures(ms, options);
    ASSERT_TRUE(many.outcome.orbit) << threads;
    EXPECT_EQ(core::valuesOf(many.outcome.orbit->elements), core::valuesOf(one.outcome.orbit->elements)) << threads;
    EXPECT_EQ(many.outcome.orbit->covariance, one.outcome.orbit->covariance) << threads;
    EXPECT_EQ(many.outcome.orbit->lossSum, one.outcome.orbit->lossSum) << threads;
    EXPECT_EQ(many.outcome.evaluations, one.outcome.evaluations) << threads;
  }
}

}  // namespace
