// Posterior samples of a visual orbit by the affine-invariant ensemble
// MCMC of Goodman and Weare (2010), with its stretch move (a = 2) in two
// halves as emcee makes it (Foreman-Mackey et al. 2013), so that a half's
// walkers move at once, each in its own thread's share, from its own
// random stream: the chain is the same whatever the threads.
//
// A walker stands at (ln P, φ, e, ln a, cos i, Ω, ω[, ϖ][, K1, K2, γ, ...]), T0 = t̄ + φ P
// about the measures' mean epoch t̄; the priors are flat in each but a
// (priors.h) and ϖ, and φ, Ω and ω go round unbounded (the likelihood is
// periodic in them): T0, Ω and ω are brought into their ranges only when a
// sample is given. The walkers start in small balls about the grid's
// distinct best nodes refined (sampling.h); the first half of the steps is the burn-in. The
// integrated autocorrelation time τ of each coordinate is that of the
// walkers' mean autocorrelation, summed to the first lag M ≥ 5 τ(M)
// (Sokal 1997); the effective sample size is walkers × steps / the
// greatest τ, and τ is reliable where the steps kept exceed kChainsPerTime τ.
#pragma once

#include <functional>
#include <vector>

#include "core/orbit.h"
#include "fitting/problem.h"
#include "fitting/samples.h"

namespace fitting {

constexpr double kChainsPerTime = 50;

// The ensemble over any log density, of the dimension of the starts (one
// a walker, repeated where fewer): the chain of each walker after the
// burn-in, step-major (steps × walkers × dimension), its acceptance and τ
// of each coordinate. It ends at mostSteps, or before where the second
// half of the steps so far is kChainsPerTime τ long and gives wanted
// effective samples.
struct Chain {
  std::vector<double> states, logDensities;
  std::size_t dimension = 0, walkers = 0, steps = 0;
  double acceptance = 0;
  std::vector<double> autocorrelation;
};
Chain runEnsemble(const std::function<double(const double*)>& logDensity, const std::vector<std::vector<double>>& starts,
                  std::size_t walkers, std::size_t mostSteps, double wanted, std::uint64_t seed, unsigned threads,
                  const std::function<void(double)>& progress = {});

// The integrated autocorrelation time of a chain of walkers (the values of
// coordinate, steps × walkers × dimension).
double autocorrelationTime(const std::vector<double>& states, std::size_t dimension, std::size_t walkers,
                           std::size_t steps, std::size_t coordinate);

// A start of the walkers: an orbit and the errors of its elements (0
// where none are known), a tenth of which is the spread of its ball.
struct EnsembleStart {
  core::OrbitalElements elements;
  core::ElementValues errors{};
  // With radial velocities: the velocity values (sample.h's order) and
  // their errors.
  std::vector<double> velocity, velocityErrors;
};

// Samples of the problem's orbit, the walkers shared among the starts.
// With radial velocities the walkers stand at K1, K2, γ and the offsets
// too, after the rest, flat in each (K1 and K2 not below 0), and the node
// is given in 0-360°, which the velocities fix.
SampleRun sampleEnsemble(const Problem& problem, const std::vector<EnsembleStart>& starts,
                         const SamplerOptions& options);

}  // namespace fitting
