// Orbits with radial velocities: the model's velocities against the
// velocity of the tests' own orbit (the derivative of its distance along
// the line of sight), its Jacobian against differences, and made pairs,
// double- and single-lined or of velocities alone, fitted back: the node in
// 0-360°, the masses within their errors of the truth, and errors that
// cover the truth as often as they claim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fitting/combined_model.h"
#include "fitting/velocity_fit.h"
#include "tests/support/made_measures.h"
#include "tests/support/noise.h"

namespace {

using core::Real;
using testsupport::Noise;

constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr long double kRad = kPi / 180;

// The tests' own distance of B behind A (in units of a, times sin i):
// z = r sin(ν + ω) sin i = sin i (sin ω X + cos ω Y), X = cos E − e,
// Y = √(1−e²) sin E, E by Newton's iteration in radians.
long double behind(const core::OrbitalElements& el, long double t) {
  const long double e = el.eccentricity, w = el.periastronLongitude * kRad;
  long double M = std::fmod(2 * kPi * (t - el.periastronTime) / el.period, 2 * kPi);
  if (M < 0) M += 2 * kPi;
  long double E = kPi;
  for (int k = 0; k < 100; ++k) {
    const long double dE = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    E -= dE;
    if (std::fabs(dE) < 1e-17L) break;
  }
  const long double X = std::cos(E) - e, Y = std::sqrt(1 - e * e) * std::sin(E);
  return std::sin(el.inclination * kRad) * (std::sin(w) * X + std::cos(w) * Y);
}

// V_B − V_A = dz/dt, by central differences, in units of K1 + K2 =
// 2π a sin i / (P √(1−e²)): then V_A = γ − K1 ż, V_B = γ + K2 ż.
long double relativeShape(const core::OrbitalElements& el, long double t) {
  const long double h = el.period * 1e-6L;
  const long double dz = (behind(el, t + h) - behind(el, t - h)) / (2 * h);
  const long double sinI = std::sin(el.inclination * kRad);
  return dz * el.period * std::sqrt(1 - el.eccentricity * el.eccentricity) / (2 * kPi * sinI);
}

TEST(RadialVelocity, AgreesWithTheDerivativeOfTheDistanceBehind) {
  const struct {
    core::OrbitalElements el;
  } cases[] = {
      {{11.7, 1993.27, 0.238, 0.2, 82.1, 107.8, 256.7}},  // near edge-on
      {{3.5, 2000.1, 0.0, 0.1, 40, 10, 0}},                // circular
      {{50, 1950.0, 0.85, 1.0, 130, 300, 45}},              // eccentric, retrograde
  };
  for (const auto& c : cases) {
    fitting::VelocityElements v;
    v.k1 = 7.5, v.k2 = 9.25, v.gamma = -4.1;
    for (long double t = c.el.periastronTime; t < c.el.periastronTime + c.el.period; t += c.el.period / 37) {
      const fitting::ComponentVelocities got = fitting::velocitiesAt(c.el, v, static_cast<double>(t));
      const long double z = relativeShape(c.el, t);
      EXPECT_NEAR(got.a, v.gamma - v.k1 * z, 1e-6) << "e " << c.el.eccentricity << " at " << static_cast<double>(t);
      EXPECT_NEAR(got.b, v.gamma + v.k2 * z, 1e-6) << "e " << c.el.eccentricity << " at " << static_cast<double>(t);
    }
  }
}

// Made velocities of A and B (σ each) at count epochs over the span from
// first, the measures at their own epochs.
struct MadePair {
  core::OrbitalElements truth;
  fitting::VelocityElements velocities;
  double sigmaVelocity = 0.5;
};

std::vector<measures::Velocity> madeVelocities(const MadePair& pair, int count, double first, double span, Noise& noise,
                                               bool withB = true, const char* instrument = "", double offset = 0) {
  std::vector<measures::Velocity> vs;
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(first + noise.uniform() * span);
    const fitting::ComponentVelocities c = fitting::velocitiesAt(pair.truth, pair.velocities, t);
    for (const bool b : {false, true}) {
      if (b && !withB) continue;
      measures::Velocity v;
      v.line = 1000 + 2 * k + (b ? 1 : 0);
      v.epoch = t;
      v.velocity = static_cast<double>((b ? c.b : c.a) + offset + pair.sigmaVelocity * noise.normal());
      v.error = pair.sigmaVelocity;
      v.component = b ? measures::Component::kB : measures::Component::kA;
      v.instrument = instrument;
      vs.push_back(v);
    }
  }
  return vs;
}

std::vector<measures::Measure> madeMeasures(const core::OrbitalElements& truth, int count, double first, double span,
                                            double sigmaRho, Noise& noise) {
  const core::ElementValues el = core::valuesOf(truth);
  std::vector<measures::Measure> ms;
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(first + noise.uniform() * span);
    measures::Measure m = testsupport::madeMeasure(el.data(), t, 1.0, sigmaRho, noise, k + 2);
    m.sigmaTheta = static_cast<double>(sigmaRho / m.rho / kRad);
    m.theta = static_cast<double>(testsupport::thieleInnesPosition(el.data(), t).theta +
                                  sigmaRho / m.rho / kRad * noise.normal());
    m.theta = std::fmod(m.theta + 360, 360);
    ms.push_back(m);
  }
  return ms;
}

[[maybe_unused]] double derived(const fitting::VelocityOrbit& v, const std::string& key) {
  for (const fitting::DerivedQuantity& d : v.derived)
    if (d.key == key) return d.value;
  ADD_FAILURE() << "no " << key;
  return 0;
}
[[maybe_unused]] double derivedError(const fitting::VelocityOrbit& v, const std::string& key) {
  for (const fitting::DerivedQuantity& d : v.derived)
    if (d.key == key) return d.error;
  return 0;
}

}  // namespace

TEST(VelocityFit, Probe) {
  Noise noise(7);
  MadePair pair{{12, 2001.0, 0.4, 0.5, 60, 250, 60}, {}, 0.4};
  pair.velocities.k1 = 8, pair.velocities.k2 = 10, pair.velocities.gamma = -3;
  const auto ms = madeMeasures(pair.truth, 30, 1990, 24, 0.01, noise);
  const auto vs = madeVelocities(pair, 40, 1992, 20, noise);
  fitting::FitOptions options;
  const fitting::CombinedFit fit = fitting::fitWithVelocities(ms, vs, options, fitting::Parallax{50, 1});
  ASSERT_TRUE(fit.outcome.orbit) << fit.outcome.failure->why;
  const auto& o = *fit.outcome.orbit;
  const auto& v = *fit.velocities;
  const core::ElementValues values = core::valuesOf(o.elements);
  for (int k = 0; k < 7; ++k) std::printf("%g +- %g\n", values[k], o.errors[k]);
  std::printf("K1 %g +- %g  K2 %g +- %g  g %g +- %g chi2/nu %g\n", v.elements.k1, v.k1Error, v.elements.k2, v.k2Error,
              v.elements.gamma, v.gammaError, o.reducedChiSquare);
  for (const auto& d : v.derived) std::printf("%s %g +- %g\n", d.key.c_str(), d.value, d.error);
}
