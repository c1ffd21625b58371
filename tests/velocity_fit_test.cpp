// Orbits with radial velocities: the model's velocities against the
// velocity of the tests' own orbit (the derivative of its distance along
// the line of sight), its Jacobian against differences, and made pairs,
// double- and single-lined or of velocities alone, fitted back: the node in
// 0-360°, the masses within their errors of the truth, and errors that
// cover the truth as often as they claim.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>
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

double derived(const fitting::VelocityOrbit& v, const std::string& key) {
  for (const fitting::DerivedQuantity& d : v.derived)
    if (d.key == key) return d.value;
  ADD_FAILURE() << "no " << key;
  return 0;
}
double derivedError(const fitting::VelocityOrbit& v, const std::string& key) {
  for (const fitting::DerivedQuantity& d : v.derived)
    if (d.key == key) return d.error;
  return 0;
}

}  // namespace

// A pair made from its masses and parallax: M1, M2 (M☉), ϖ (mas), the
// period and the angles; a from Kepler's third law (a³ = M P², au and
// years), K1 and K2 from the relative orbit's 2π a sin i / (P √(1−e²)),
// 4.74047 km/s for an au a year.
struct Physical {
  double m1, m2, parallax, period, t0, e, i, node, omega;
};
MadePair pairOf(const Physical& p) {
  const long double m = p.m1 + p.m2;
  const long double au = std::cbrt(m * p.period * p.period);
  const long double k = 2 * kPi * au * std::sin(p.i * kRad) / (p.period * std::sqrt(1 - p.e * p.e)) * 4.740470464L;
  MadePair pair;
  pair.truth = {p.period, p.t0, p.e, static_cast<double>(au * p.parallax / 1000), p.i, p.node, p.omega};
  pair.velocities.k1 = static_cast<double>(k * p.m2 / m);
  pair.velocities.k2 = static_cast<double>(k * p.m1 / m);
  pair.velocities.gamma = -12.5;
  pair.velocities.hasA = pair.velocities.hasB = true;
  return pair;
}

const Physical kPair{1.2, 0.9, 50, 12, 2001.0, 0.4, 60, 250, 60};

TEST(CombinedModel, JacobianAgreesWithDifferences) {
  Noise noise(3);
  const MadePair pair = pairOf(kPair);
  fitting::Problem p = fitting::problemOf(madeMeasures(pair.truth, 6, 1990, 20, 0.01, noise));
  std::vector<measures::Velocity> vs = madeVelocities(pair, 5, 1990, 20, noise, true, "X");
  for (measures::Velocity& v : madeVelocities(pair, 3, 1990, 20, noise, true, "Y")) vs.push_back(v);
  p.velocities = fitting::velocityPointsOf(vs);
  const fitting::CombinedModel model(p.velocities);
  for (const double e : {0.4, -0.3}) {  // e < 0 stands for the turned orbit
    core::OrbitalElements el = pair.truth;
    el.eccentricity = e;
    fitting::Vector v = model.parametersOf(el, pair.velocities);
    v[model.layout().firstOffset] = 0.7;
    const Eigen::Index n = model.residualCount(p);
    fitting::Matrix J(n, v.size());
    model.jacobian(p, v, J);
    for (Eigen::Index j = 0; j < v.size(); ++j) {
      const Real h = j == 1 || j == 0 ? 1e-6L : 1e-5L;
      fitting::Vector up = v, down = v;
      up[j] += h, down[j] -= h;
      fitting::Vector ru(n), rd(n);
      model.residuals(p, up, ru);
      model.residuals(p, down, rd);
      for (Eigen::Index r = 0; r < n; ++r) {
        const Real numeric = (ru[r] - rd[r]) / (2 * h);
        EXPECT_NEAR(static_cast<double>(J(r, j)), static_cast<double>(numeric), 1e-4 * (1 + std::fabs(numeric)))
            << "e " << e << " row " << r << " parameter " << j;
      }
    }
  }
}

// M1,2 sin³i = 1.036149e-7 (1 − e²)^(3/2) (K1 + K2)² K2,1 P, P in days
// (Hilditch 2001, 2.55), and a sin i = 13751 km (K1 + K2) P √(1 − e²): the
// textbook's constants, not the program's.
double textbookMassSin3i(const fitting::FittedOrbit& o, const fitting::VelocityOrbit& v, bool ofA) {
  const double days = o.elements.period * 365.2422, e = o.elements.eccentricity;
  const double k = v.elements.k1 + v.elements.k2;
  return 1.036149e-7 * std::pow(1 - e * e, 1.5) * k * k * (ofA ? v.elements.k2 : v.elements.k1) * days;
}
double textbookParallax(const fitting::FittedOrbit& o, const fitting::VelocityOrbit& v) {
  const double e = o.elements.eccentricity;
  const double km = 13751 * (v.elements.k1 + v.elements.k2) * o.elements.period * 365.2422 * std::sqrt(1 - e * e) /
                    std::sin(o.elements.inclination * kRad);
  return 1000 * o.elements.semiaxis / (km / 1.495978707e8);
}

// The node of a double-lined pair, either side of 180°: the visual fit
// gives it within 0-180° alone, the velocities tell which; the masses and
// the orbital parallax within their errors of the truth, and as the
// textbook's formulae give them from the fitted K1, K2, P and e.
TEST(VelocityFit, DoubleLinedPairGivesTheNodeAndTheMasses) {
  for (const double node : {250.0, 70.0}) {
    Physical physical = kPair;
    physical.node = node;
    const MadePair pair = pairOf(physical);
    Noise noise(11);
    const auto ms = madeMeasures(pair.truth, 30, 1990, 24, 0.01, noise);
    const auto vs = madeVelocities(pair, 40, 1992, 20, noise);
    const fitting::MeasuresFit visual = fitting::fitMeasures(ms, {});
    ASSERT_TRUE(visual.outcome.orbit);
    EXPECT_NEAR(visual.outcome.orbit->elements.node, std::fmod(node, 180), 2);
    const fitting::CombinedFit fit = fitting::fitWithVelocities(ms, vs, {}, fitting::Parallax{50, 0.5});
    ASSERT_TRUE(fit.outcome.orbit) << "node " << node;
    const fitting::FittedOrbit& o = *fit.outcome.orbit;
    const fitting::VelocityOrbit& v = *fit.velocities;
    EXPECT_NEAR(o.elements.node, node, 3 * o.errors[5]) << "node " << node;
    EXPECT_NEAR(o.elements.periastronLongitude, kPair.omega, 3 * o.errors[6]) << "node " << node;
    EXPECT_NEAR(derived(v, "periastron_longitude_primary_deg"), kPair.omega + 180, 3 * o.errors[6]);
    const struct {
      const char* key;
      double truth;
    } masses[] = {{"m1_msun", kPair.m1}, {"m2_msun", kPair.m2}, {"mass_sum_msun", kPair.m1 + kPair.m2},
                  {"mass_ratio", kPair.m2 / kPair.m1}, {"orbital_parallax_mas", kPair.parallax},
                  {"m1_parallax_msun", kPair.m1}, {"m2_parallax_msun", kPair.m2}};
    for (const auto& m : masses)
      EXPECT_NEAR(derived(v, m.key), m.truth, 2.5 * derivedError(v, m.key)) << m.key << ", node " << node;
    EXPECT_NEAR(derived(v, "m1_sin3i_msun"), textbookMassSin3i(o, v, true), 1e-4 * derived(v, "m1_sin3i_msun"));
    EXPECT_NEAR(derived(v, "m2_sin3i_msun"), textbookMassSin3i(o, v, false), 1e-4 * derived(v, "m2_sin3i_msun"));
    EXPECT_NEAR(derived(v, "orbital_parallax_mas"), textbookParallax(o, v), 1e-4 * kPair.parallax);
  }
}

// Velocities alone (a spectroscopic orbit), a single-lined pair beside its
// measures, and two instruments with an offset between them.
TEST(VelocityFit, SpectroscopicSingleLinedAndOffsets) {
  const MadePair pair = pairOf(kPair);
  Noise noise(5);
  const struct {
    const char* name;
    bool measures, withB;
    double offset;
  } cases[] = {{"velocities alone", false, true, 0}, {"single-lined", true, false, 0}, {"two instruments", true, true, 1.5}};
  for (const auto& c : cases) {
    std::vector<measures::Measure> ms;
    if (c.measures) ms = madeMeasures(pair.truth, 25, 1990, 24, 0.01, noise);
    std::vector<measures::Velocity> vs = madeVelocities(pair, 30, 1992, 20, noise, c.withB, "CfA");
    if (c.offset != 0)
      for (const measures::Velocity& v : madeVelocities(pair, 20, 1995, 10, noise, c.withB, "ELODIE", c.offset))
        vs.push_back(v);
    const fitting::CombinedFit fit = fitting::fitWithVelocities(ms, vs, {}, fitting::Parallax{50, 0.5});
    ASSERT_TRUE(fit.outcome.orbit) << c.name;
    const fitting::FittedOrbit& o = *fit.outcome.orbit;
    const fitting::VelocityOrbit& v = *fit.velocities;
    EXPECT_EQ(v.spectroscopic, !c.measures) << c.name;
    EXPECT_NEAR(o.elements.period, pair.truth.period, 3 * o.errors[0]) << c.name;
    EXPECT_NEAR(o.elements.eccentricity, pair.truth.eccentricity, 3 * o.errors[2]) << c.name;
    EXPECT_NEAR(o.elements.periastronLongitude, pair.truth.periastronLongitude, 3 * o.errors[6]) << c.name;
    EXPECT_NEAR(v.elements.k1, pair.velocities.k1, 3 * v.k1Error) << c.name;
    EXPECT_NEAR(v.elements.gamma, pair.velocities.gamma, 3 * v.gammaError) << c.name;
    EXPECT_EQ(v.elements.hasB, c.withB) << c.name;
    if (c.withB) {
      EXPECT_NEAR(v.elements.k2, pair.velocities.k2, 3 * v.k2Error) << c.name;
    }
    if (!c.measures) {
      // a, i and Ω are not fitted, and nothing that needs i is given.
      EXPECT_EQ(o.errors[3], 0);
      EXPECT_EQ(o.errors[4], 0);
      EXPECT_EQ(o.errors[5], 0);
      EXPECT_EQ(derivedError(v, "m1_msun"), 0);
      EXPECT_GT(derived(v, "m1_sin3i_msun"), 0);
    }
    if (!c.withB) {
      // (M2 sin i)³ / M² of the truth; the masses from the parallax.
      const double sin3 = std::pow(std::sin(kPair.i * kRad), 3);
      const double f = std::pow(kPair.m2, 3) * sin3 / std::pow(kPair.m1 + kPair.m2, 2);
      EXPECT_NEAR(derived(v, "mass_function_msun"), f, 3 * derivedError(v, "mass_function_msun"));
      EXPECT_NEAR(derived(v, "m1_parallax_msun"), kPair.m1, 3 * derivedError(v, "m1_parallax_msun"));
      EXPECT_NEAR(derived(v, "m2_parallax_msun"), kPair.m2, 3 * derivedError(v, "m2_parallax_msun"));
    }
    if (c.offset != 0) {
      ASSERT_EQ(v.elements.offsets.size(), 1u);
      EXPECT_EQ(v.elements.instruments[1], "ELODIE");
      EXPECT_NEAR(v.elements.offsets[0], c.offset, 3 * v.offsetErrors[0]);
    }
  }
}

// Made double-lined sets refined from the truth: each parameter within its
// 1σ error of the truth in 68 ± 6 % of the cases, as errors from a correct
// covariance are.
TEST(VelocityFit, ErrorsCoverTheTruthAsOftenAsTheyClaim) {
#ifdef VBEPHEM_SANITIZE
  constexpr int kSets = 30;
#else
  constexpr int kSets = 120;
#endif
  const MadePair pair = pairOf(kPair);
  const core::ElementValues truth = core::valuesOf(pair.truth);
  int covered = 0, counted = 0;
  for (int set = 0; set < kSets; ++set) {
    Noise noise(1000 + static_cast<std::uint64_t>(set));
    const auto ms = madeMeasures(pair.truth, 20, 1990, 24, 0.01, noise);
    const auto vs = madeVelocities(pair, 25, 1992, 20, noise);
    fitting::FitOptions options;
    options.start = pair.truth;
    const fitting::CombinedFit fit = fitting::fitWithVelocities(ms, vs, options);
    ASSERT_TRUE(fit.outcome.orbit) << "set " << set;
    const fitting::FittedOrbit& o = *fit.outcome.orbit;
    const fitting::VelocityOrbit& v = *fit.velocities;
    const core::ElementValues got = core::valuesOf(o.elements);
    for (std::size_t k = 0; k < core::kElementCount; ++k) {
      covered += std::fabs(got[k] - truth[k]) <= o.errors[k] ? 1 : 0;
      ++counted;
    }
    for (const auto& [x, t, s] : {std::tuple{v.elements.k1, pair.velocities.k1, v.k1Error},
                                  std::tuple{v.elements.k2, pair.velocities.k2, v.k2Error},
                                  std::tuple{v.elements.gamma, pair.velocities.gamma, v.gammaError}}) {
      covered += std::fabs(x - t) <= s ? 1 : 0;
      ++counted;
    }
  }
  const double share = 100.0 * covered / counted;
  RecordProperty("covered_percent", std::to_string(share));
  EXPECT_NEAR(share, 68.27, 6) << covered << " of " << counted;
}
