// The posterior samplers against outside references: a Gaussian density of
// closed form, the fit's covariance errors on a well-covered orbit, the
// truth's coverage on made short arcs drawn from the priors themselves,
// and the solver's own Kepler equation; their samples the same for any
// threads; the samples' file read back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "core/solver.h"
#include "fitting/ensemble_sampler.h"
#include "fitting/fit.h"
#include "fitting/problem.h"
#include "fitting/sample_model.h"
#include "fitting/sample_summary.h"
#include "fitting/samples_file.h"
#include "fitting/sampling.h"
#include "tests/support/made_measures.h"

namespace {

using fitting::SampleMethod;
using testsupport::Noise;

// n measures of el from first to last, σθ and σρ each.
std::vector<measures::Measure> madeArc(const double el[7], int n, double first, double last, double sigmaTheta,
                                       double sigmaRho, Noise& noise) {
  std::vector<measures::Measure> m;
  for (int k = 0; k < n; ++k)
    m.push_back(testsupport::madeMeasure(el, first + (last - first) * k / (n - 1), sigmaTheta, sigmaRho, noise, k + 2));
  return m;
}

TEST(SampleModel, KeplerEquationIsTheSolversOwn) {
  for (double e : {0.0, 0.1, 0.5, 0.9, 0.97, 0.99})
    for (int k = 0; k < 720; ++k) {
      const double M = -700 + 1400.0 * k / 719;  // degrees, beyond a turn both ways
      double expected = core::eccentricAnomaly(std::fmod(std::fmod(M, 360) + 360, 360), e);
      double E = fitting::eccentricAnomalyFast(M * 3.14159265358979323846 / 180, e) * 180 / 3.14159265358979323846;
      const double turned = std::remainder(E - expected, 360.0);
      EXPECT_NEAR(turned, 0, 1e-9) << "e " << e << " M " << M;
    }
}

// The sampler's double χ² is the visual model's, with the solver's places,
// for orbits near and far from the measures.
TEST(SampleModel, FastChiSquareIsTheVisualModels) {
  const double el[7] = {31, 2000, 0.4, 1.0, 60, 100, 50};
  Noise noise(9);
  const fitting::Problem problem = fitting::problemOf(madeArc(el, 20, 2000, 2009.3, 1.7, 0.03, noise));
  std::vector<double> X(20), Y(20);
  for (const core::OrbitalElements& o : {core::OrbitalElements{31, 2000, 0.4, 1.0, 60, 100, 50},
                                         core::OrbitalElements{12, 2003.5, 0.93, 0.4, 150, 10, 300},
                                         core::OrbitalElements{80, 1990, 0, 2.5, 90, 179, 0}}) {
    const double solver = fitting::chiSquareOf(problem, o);
    EXPECT_NEAR(fitting::fastChiSquareOf(problem, o, X, Y) / solver, 1, 1e-9) << o.period;
  }
}

// A Gaussian of known mean and covariance: the ensemble's mean, variances
// and correlation within their Monte Carlo errors, from a start far off.
TEST(EnsembleSampler, RecoversAGaussianOfClosedForm) {
  const double mean[3] = {1, -2, 3}, sigma[3] = {1, 0.5, 2}, rho = 0.8;
  const auto logDensity = [&](const double* x) {
    const double u = (x[0] - mean[0]) / sigma[0], v = (x[1] - mean[1]) / sigma[1], w = (x[2] - mean[2]) / sigma[2];
    return -(u * u - 2 * rho * u * v + v * v) / (2 * (1 - rho * rho)) - w * w / 2;
  };
  std::vector<std::vector<double>> starts;
  for (int w = 0; w < 32; ++w) starts.push_back({10 + 0.01 * w, 10 - 0.01 * w, 0.02 * w});
  const fitting::Chain chain = fitting::runEnsemble(logDensity, starts, 32, 20000, 4000, 7, 3);
  const std::size_t n = chain.steps * chain.walkers;
  double m[3] = {}, s[3] = {}, c01 = 0;
  for (std::size_t k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i) m[i] += chain.states[k * 3 + i] / static_cast<double>(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double* x = &chain.states[k * 3];
    for (int i = 0; i < 3; ++i) s[i] += (x[i] - m[i]) * (x[i] - m[i]) / static_cast<double>(n);
    c01 += (x[0] - m[0]) * (x[1] - m[1]) / static_cast<double>(n);
  }
  double tau = 0;
  for (double t : chain.autocorrelation) tau = std::max(tau, t);
  ASSERT_TRUE(std::isfinite(tau));
  EXPECT_LT(tau * fitting::kChainsPerTime, static_cast<double>(chain.steps));
  const double effective = static_cast<double>(n) / tau;
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m[i], mean[i], 4 * sigma[i] / std::sqrt(effective)) << i;
    EXPECT_NEAR(std::sqrt(s[i]) / sigma[i], 1, 4 / std::sqrt(2 * effective) + 0.01) << i;
  }
  EXPECT_NEAR(c01 / std::sqrt(s[0] * s[1]), rho, 0.03);
  EXPECT_GT(chain.acceptance, 0.2);
  EXPECT_LT(chain.acceptance, 0.9);
}

// Two revolutions well measured: the posterior is the Gaussian the fit's
// covariance describes, and each element's 68 % half-width is its error.
TEST(Sampling, WellCoveredOrbitHasTheFitsErrors) {
  const double el[7] = {12, 2003.2, 0.45, 1.2, 52, 118, 233};
  Noise noise(71);
  const auto measures = madeArc(el, 40, 2000, 2024, 0.5, 0.01, noise);
  const fitting::FitOutcome fit = fitting::fitOrbit(measures, std::nullopt, 2);
  ASSERT_TRUE(fit.orbit);
  fitting::SamplerOptions options;
  options.threads = 4;
  options.samples = 2000;
  const fitting::SampleRun run = fitting::sampleMeasures(measures, std::nullopt, options);
  ASSERT_FALSE(run.failure);
  EXPECT_EQ(run.convergence.method, SampleMethod::kEnsemble);
  EXPECT_TRUE(run.convergence.autocorrelationReliable) << "tau of P " << run.convergence.autocorrelation[0];
  const fitting::SampleSummary summary = fitting::summaryOf(run.samples);
  for (std::size_t j = 0; j < core::kElementCount; ++j) {
    const fitting::Interval& i = summary.elements[j];
    const double width = (i.high68 - i.low68) / 2, sigma = fit.orbit->errors[j];
    EXPECT_NEAR(width / sigma, 1, 0.1) << core::kElements[j].key;
    EXPECT_NEAR(i.median, fit.orbit->elements.*core::kElements[j].value, 0.3 * sigma) << core::kElements[j].key;
  }
  // The orbit of greatest likelihood is the fit's.
  EXPECT_NEAR(run.best.chiSquare, fit.orbit->chiSquare, 1e-6 * fit.orbit->chiSquare);
}

// The same samples for any threads, other samples for another seed.
TEST(Sampling, SameSamplesForAnyThreads) {
  const double el[7] = {31, 2000, 0.4, 1.0, 60, 100, 50};
  Noise noise(5);
  const auto measures = madeArc(el, 20, 2000, 2009.3, 1.7, 0.03, noise);
  for (const SampleMethod method : {SampleMethod::kThieleInnes, SampleMethod::kEnsemble}) {
    fitting::SamplerOptions options;
    options.samples = 300;
    options.steps = 200;
    options.walkers = 400;  // enough that the ensemble's moves go in threads
    options.seed = 11;
    std::vector<std::string> files;
    for (unsigned threads : {1u, 3u, 4u}) {
      options.threads = threads;
      const fitting::SampleRun run = fitting::sampleMeasures(measures, method, options);
      ASSERT_FALSE(run.failure);
      std::ostringstream out;
      fitting::writeSamples(out, run.samples);
      files.push_back(out.str());
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
    options.seed = 12;
    const fitting::SampleRun other = fitting::sampleMeasures(measures, method, options);
    std::ostringstream out;
    fitting::writeSamples(out, other.samples);
    EXPECT_NE(out.str(), files[0]);
  }
}

// x within half a turn of centre.
double near(double x, double centre, double turn) { return centre + std::remainder(x - centre, turn); }

// Short arcs (0.2 to 0.5 of a revolution) whose orbits are drawn from the
// sampler's own priors: then the truth lies in each element's 68 %
// interval for 68 % of the sets, whatever the arcs, if the samples are the
// posterior's. 200 sets, each by the method the arc chooses: 68 ± 6 % is
// some two binomial σ. Under the sanitizers, which make the samplers some
// twenty times slower, a few sets show that the path runs clean, not the
// figures.
TEST(Sampling, TruthInsideTheIntervalsAsOftenAsTheyClaim) {
#ifdef VBEPHEM_SANITIZE
  constexpr int kSets = 6;
#else
  constexpr int kSets = 200;
#endif
  fitting::SamplerOptions options;
  options.priors.periods = {20, 50};
  options.priors.highestEccentricity = 0.9;
  options.priors.semiaxes = fitting::PeriodRange{0.5, 2};
  options.samples = 500;
  options.threads = 4;
  options.mostDraws = 20'000'000;
  std::array<int, core::kElementCount> inside{};
  Noise noise(2027);
  for (int set = 0; set < kSets; ++set) {
    const double P = 20 * std::pow(2.5, static_cast<double>(noise.uniform()));
    const double el[7] = {P,
                          static_cast<double>(2005 + (noise.uniform() - 0.5) * P),
                          static_cast<double>(0.9 * noise.uniform()),
                          static_cast<double>(0.5 * std::pow(4.0, static_cast<double>(noise.uniform()))),
                          static_cast<double>(std::acos(2 * noise.uniform() - 1) * 180 / 3.14159265358979323846),
                          static_cast<double>(180 * noise.uniform()),
                          static_cast<double>(360 * noise.uniform())};
    const auto measures = madeArc(el, 16, 2000, 2010, 1.7, 0.03, noise);
    options.seed = static_cast<std::uint64_t>(set + 1);
    const fitting::SampleRun run = fitting::sampleMeasures(measures, std::nullopt, options);
    ASSERT_FALSE(run.failure) << set;
    const fitting::SampleSummary summary = fitting::summaryOf(run.samples);
    double truth[7];
    std::copy(el, el + 7, truth);
    const auto median = [&](int j) { return summary.elements[static_cast<std::size_t>(j)].median; };
    truth[1] = near(truth[1], median(1), P);
    if (std::fabs(std::remainder(truth[5] - median(5), 360)) > 90) truth[5] += 180, truth[6] += 180;
    truth[5] = near(truth[5], median(5), 360);
    truth[6] = near(truth[6], median(6), 360);
    for (std::size_t j = 0; j < core::kElementCount; ++j) {
      const fitting::Interval& i = summary.elements[j];
      inside[j] += truth[j] >= i.low68 && truth[j] <= i.high68 ? 1 : 0;
    }
  }
#ifndef VBEPHEM_SANITIZE
  for (std::size_t j = 0; j < core::kElementCount; ++j)
    EXPECT_NEAR(inside[j] * 100.0 / kSets, 68, 6) << core::kElements[j].key;
#endif
}

}  // namespace
