// The errors of a position from the elements' errors: each element's
// derivative against central differences of the solver, and all of them
// together against the spread of positions computed by the solver from
// elements drawn at random within their errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/position_errors.h"
#include "core/solver.h"

namespace {

using core::ElementUncertainties;
using core::OrbitalElements;

// The difference of two position angles, across north, signed.
double angleStep(double to, double from) { return std::remainder(to - from, 360.0); }

// Each element alone: σ equals |∂ρ/∂p|·σp (and the same for θ), the
// derivative taken by central differences of the solver (to 1e-3: the
// solver's Newton iteration stops within 1e-7° of E, which the differences
// divide by their step).
TEST(PositionErrors, EachElementAgreesWithDifferencesOfTheSolver) {
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 300; ++n) {
    const OrbitalElements el{2 + 200 * unit(random), 1900 + 200 * unit(random), 0.9 * unit(random),
                             0.1 + 5 * unit(random),  180 * unit(random),        360 * unit(random),
                             360 * unit(random)};
    const double t = 1950 + 100 * unit(random);
    // The element, its step for the differences and the σ given.
    const struct {
      double OrbitalElements::*element;
      std::optional<double> ElementUncertainties::*error;
      double step;
    } elements[] = {
        {&OrbitalElements::period, &ElementUncertainties::period, 1e-5 * el.period},
        {&OrbitalElements::periastronTime, &ElementUncertainties::periastronTime, 1e-5},
        {&OrbitalElements::eccentricity, &ElementUncertainties::eccentricity, 1e-6},
        {&OrbitalElements::semiaxis, &ElementUncertainties::semiaxis, 1e-6 * el.semiaxis},
        {&OrbitalElements::inclination, &ElementUncertainties::inclination, 1e-5},
        {&OrbitalElements::node, &ElementUncertainties::node, 1e-5},
        {&OrbitalElements::periastronLongitude, &ElementUncertainties::periastronLongitude, 1e-5},
    };
    for (const auto& x : elements) {
      OrbitalElements up = el, down = el;
      up.*x.element += x.step;
      down.*x.element -= x.step;
      const core::EphemerisPoint pu = core::orbitPosition(up, t), pd = core::orbitPosition(down, t);
      const double sigma = 0.01;
      const double dRho = std::fabs(pu.rho - pd.rho) / (2 * x.step) * sigma;
      const double dTheta = std::fabs(angleStep(pu.theta, pd.theta)) / (2 * x.step) * sigma;
      ElementUncertainties u;
      u.*x.error = sigma;
      const core::PositionErrors got = core::positionErrors(el, u, t);
      const double rho = core::orbitPosition(el, t).rho;
      EXPECT_NEAR(got.rho, dRho, 1e-3 * dRho + 1e-9 * el.semiaxis) << n << " rho";
      // θ's derivative grows as ρ goes to 0; tolerances alike in the plane.
      EXPECT_NEAR(got.theta, dTheta, 1e-3 * dTheta + 1e-7 * el.semiaxis / rho) << n << " theta";
    }
  }
}

// All elements at once, independent: the spread of the solver's positions
// from elements drawn from normal distributions of the given σ matches
// the propagated σ where the errors are small enough for the first order.
TEST(PositionErrors, AllElementsTogetherAgreeWithSampling) {
  const struct {
    OrbitalElements el;
    double t;
  } orbits[] = {
      {{50.09, 1994.543, 0.5923, 7.5, 136.53, 44.57, 147.27}, 2026.25},  // 70 Oph-like
      {{50.13, 1994.57, 0.59, 7.50, 136.3, 45.4, 149.4}, 2040},
      {{169.1, 2005.1, 0.33, 3.66, 148.0, 36.9, 251.6}, 2026},
      {{12.9 / 365.242198781, 2000.0, 0.1, 0.005, 60, 100, 20}, 2026.25},
  };
  for (const auto& o : orbits) {
    ElementUncertainties u;
    // The errors of P and T0 move the phase by a thousandth of a turn.
    const double span = std::max(std::fabs(o.t - o.el.periastronTime), o.el.period);
    u.period = 1e-3 * o.el.period * o.el.period / span, u.periastronTime = 1e-3 * o.el.period;
    u.eccentricity = 0.002;
    u.semiaxis = 0.01 * o.el.semiaxis, u.inclination = 0.3, u.node = 0.2, u.periastronLongitude = 0.3;
    const core::PositionErrors expected = core::positionErrors(o.el, u, o.t);
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(0, 1);
    const core::EphemerisPoint centre = core::orbitPosition(o.el, o.t);
    constexpr int kSamples = 40000;
    double sumRho = 0, sumRho2 = 0, sumTheta = 0, sumTheta2 = 0;
    for (int k = 0; k < kSamples; ++k) {
      OrbitalElements d = o.el;
      d.period += *u.period * normal(random);
      d.periastronTime += *u.periastronTime * normal(random);
      d.eccentricity += *u.eccentricity * normal(random);
      d.semiaxis += *u.semiaxis * normal(random);
      d.inclination += *u.inclination * normal(random);
      d.node += *u.node * normal(random);
      d.periastronLongitude += *u.periastronLongitude * normal(random);
      const core::EphemerisPoint p = core::orbitPosition(d, o.t);
      const double dTheta = angleStep(p.theta, centre.theta);
      sumRho += p.rho, sumRho2 += p.rho * p.rho, sumTheta += dTheta, sumTheta2 += dTheta * dTheta;
    }
    const double rhoSpread = std::sqrt(sumRho2 / kSamples - std::pow(sumRho / kSamples, 2));
    const double thetaSpread = std::sqrt(sumTheta2 / kSamples - std::pow(sumTheta / kSamples, 2));
    // 40000 samples give a spread to 0.4 %; the first order holds to a few.
    EXPECT_NEAR(expected.rho, rhoSpread, 0.03 * rhoSpread) << o.t;
    EXPECT_NEAR(expected.theta, thetaSpread, 0.03 * thetaSpread) << o.t;
  }
}

// The full covariance of a fit, correlations included: the spread of the
// solver's positions from elements drawn from the correlated normal
// distribution (by the covariance's Cholesky factor) matches σ = √(g C gᵀ);
// and the correlations matter here, so that a propagation that took only
// the diagonal would fail.
TEST(PositionErrors, ACorrelatedCovarianceAgreesWithSampling) {
  // A fit of an orbit like Sirius's to 14 measures (vborbit fit of the
  // example measures), the covariance scaled by 1/100 to stay in the first
  // order's range.
  const OrbitalElements el{49.679244646158146, 1994.5258055275701, 0.5898214064842716, 7.4996680427339095,
                           135.77925378374962, 46.31423709802951,  149.29788459580388};
  core::ElementCovariance c = {{
      {1.0318809774730766, 0.023636807950537374, -0.007801317970141829, -0.04511906526508751, 1.4732670413806528,
       0.632416119688043, 2.6572238304828764},
      {0.023636807950537374, 0.002501625845975528, -9.715695262033361e-05, -0.001237663434855142,
       0.043664790660330494, 0.000195442466135139, 0.05303913591533678},
      {-0.007801317970141829, -9.715695262033361e-05, 8.013361096504047e-05, 0.0003990926593747888,
       -0.011382109061313398, -0.008612281378092121, -0.024682250654978928},
      {-0.04511906526508751, -0.001237663434855142, 0.0003990926593747888, 0.002750592872940496,
       -0.07189382459387104, -0.043241757070000233, -0.13826989145137925},
      {1.4732670413806528, 0.043664790660330494, -0.011382109061313398, -0.07189382459387104, 2.286450274323408,
       0.9133186932985057, 3.9119314730859984},
      {0.632416119688043, 0.000195442466135139, -0.008612281378092121, -0.043241757070000233, 0.9133186932985057,
       1.2884098942780005, 2.666836813999572},
      {2.6572238304828764, 0.05303913591533678, -0.024682250654978928, -0.13826989145137925, 3.9119314730859984,
       2.666836813999572, 8.122366487580617},
  }};
  for (auto& row : c)
    for (double& x : row) x /= 100;
  // The lower Cholesky factor L, C = L Lᵀ.
  double L[7][7] = {};
  for (int j = 0; j < 7; ++j)
    for (int k = 0; k <= j; ++k) {
      double sum = c[j][k];
      for (int m = 0; m < k; ++m) sum -= L[j][m] * L[k][m];
      L[j][k] = j == k ? std::sqrt(sum) : sum / L[k][k];
    }
  ElementUncertainties diagonal;
  double OrbitalElements::*const members[7] = {
      &OrbitalElements::period, &OrbitalElements::periastronTime, &OrbitalElements::eccentricity,
      &OrbitalElements::semiaxis, &OrbitalElements::inclination, &OrbitalElements::node,
      &OrbitalElements::periastronLongitude};
  std::optional<double> ElementUncertainties::*const errors[7] = {
      &ElementUncertainties::period, &ElementUncertainties::periastronTime, &ElementUncertainties::eccentricity,
      &ElementUncertainties::semiaxis, &ElementUncertainties::inclination, &ElementUncertainties::node,
      &ElementUncertainties::periastronLongitude};
  for (int k = 0; k < 7; ++k) diagonal.*errors[k] = std::sqrt(c[k][k]);
  for (const double t : {2005.0, 2026.25, 2040.0}) {
    const core::PositionErrors expected = core::correlatedPositionErrors(el, c, t);
    const core::EphemerisPoint centre = core::orbitPosition(el, t);
    std::mt19937_64 random(11);
    std::normal_distribution<double> normal(0, 1);
    constexpr int kSamples = 40000;
    double sumRho = 0, sumRho2 = 0, sumTheta = 0, sumTheta2 = 0;
    for (int n = 0; n < kSamples; ++n) {
      double z[7];
      for (double& x : z) x = normal(random);
      OrbitalElements d = el;
      for (int j = 0; j < 7; ++j)
        for (int k = 0; k <= j; ++k) d.*members[j] += L[j][k] * z[k];
      const core::EphemerisPoint p = core::orbitPosition(d, t);
      const double dTheta = angleStep(p.theta, centre.theta);
      sumRho += p.rho, sumRho2 += p.rho * p.rho, sumTheta += dTheta, sumTheta2 += dTheta * dTheta;
    }
    const double rhoSpread = std::sqrt(sumRho2 / kSamples - std::pow(sumRho / kSamples, 2));
    const double thetaSpread = std::sqrt(sumTheta2 / kSamples - std::pow(sumTheta / kSamples, 2));
    EXPECT_NEAR(expected.rho, rhoSpread, 0.03 * rhoSpread) << t;
    EXPECT_NEAR(expected.theta, thetaSpread, 0.03 * thetaSpread) << t;
    const core::PositionErrors independent = core::positionErrors(el, diagonal, t);
    EXPECT_GT(std::fabs(independent.rho - expected.rho) + std::fabs(independent.theta - expected.theta) * 0.1,
              0.2 * (expected.rho + 0.1 * expected.theta))
        << t << ": the correlations should matter here";
  }
  // A diagonal covariance is the independent errors.
  core::ElementCovariance d{};
  for (int k = 0; k < 7; ++k) d[k][k] = c[k][k];
  const core::PositionErrors a = core::correlatedPositionErrors(el, d, 2026.25), b = core::positionErrors(el, diagonal, 2026.25);
  EXPECT_NEAR(a.rho, b.rho, 1e-15 * b.rho);
  EXPECT_NEAR(a.theta, b.theta, 1e-15 * b.theta);
}

TEST(PositionErrors, NoErrorsGiveNone) {
  const OrbitalElements el{50.09, 1994.543, 0.5923, 7.5, 136.53, 44.57, 147.27};
  const core::PositionErrors none = core::positionErrors(el, {}, 2026);
  EXPECT_EQ(none.rho, 0);
  EXPECT_EQ(none.theta, 0);
  EXPECT_FALSE(core::hasUncertainties({}));
  ElementUncertainties one;
  one.node = 0.1;
  EXPECT_TRUE(core::hasUncertainties(one));
  // The node turns the whole orbit: θ by its own σ, ρ not at all.
  const core::PositionErrors turned = core::positionErrors(el, one, 2026);
  EXPECT_NEAR(turned.theta, 0.1, 1e-12);
  EXPECT_NEAR(turned.rho, 0, 1e-12);
}

}  // namespace
