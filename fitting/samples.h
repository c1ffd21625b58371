// Posterior samples of an orbit: each sample's elements with what is
// derived of them, how the sampler converged, and the orbit of greatest
// likelihood; or why no samples were drawn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/elements.h"
#include "core/orbit.h"
#include "fitting/priors.h"
#include "fitting/result.h"

namespace fitting {

struct Sample {
  core::OrbitalElements elements;
  double chiSquare = 0;
  std::optional<double> parallax;  // mas, where the priors have one
  // With radial velocities: K1 (where A has velocities), K2 (where B has),
  // γ and each instrument's offset after the first, km/s, in the order of
  // the run's velocityKeys; empty without.
  std::vector<double> velocity;
};

// a³/P² in arcsec³ per year², which with a parallax gives the total mass.
double cubeOverSquare(const core::OrbitalElements& elements);

enum class SampleMethod {
  kThieleInnes,  // P, e, T0 from their priors, the constants from their conditional Gaussian, importance weights
  kEnsemble,     // the affine-invariant ensemble MCMC
};

// How far the samples can be trusted.
struct Convergence {
  SampleMethod method = SampleMethod::kThieleInnes;
  std::size_t draws = 0;      // Thiele-Innes: the draws made
  double effective = 0;       // the effective sample size: of the weights, or steps × walkers / τ
  std::size_t distinct = 0;   // the distinct orbits among the samples
  std::size_t walkers = 0, steps = 0;  // ensemble: the walkers and the steps kept after the burn-in
  double acceptance = 0;               // ensemble: the share of proposals accepted
  core::ElementValues autocorrelation{};  // ensemble: τ of each element, in steps
  bool autocorrelationReliable = true;    // ensemble: the chain is longer than kChainsPerTime τ
  bool enough = false;  // the effective sample size reached what was asked
};

struct SampleFailure {
  enum Why {
    kMeasures,   // the measures fix no orbit (fit as FitFailure says)
    kPriors,     // the priors cannot be sampled from (priorsProblem)
    kNoSigmas,   // not every measure gives sigma_theta and sigma_rho: no likelihood
    kNoWeight,   // no draw of the priors fits the measures at all
    kNoStart,    // the ensemble found no start (the grid failed)
    kVelocityErrors,        // not every radial velocity gives its error: no likelihood
    kVelocitiesThieleInnes, // the Thiele-Innes sampler was asked for with radial velocities
    kNoVelocityFit,         // the fit with the velocities found no orbit to start the ensemble from
  } why = kMeasures;
  std::optional<FitFailure> fit;
  const char* priors = nullptr;
};

struct SampleRun {
  std::vector<Sample> samples;
  Convergence convergence;
  Sample best;  // the orbit of greatest likelihood, refined from the best sample
  std::optional<SampleFailure> failure;  // or samples, not both
  // The keys of each sample's velocity values (k1_kms, k2_kms, gamma_kms,
  // offset_kms_LABEL); empty without radial velocities.
  std::vector<std::string> velocityKeys;
  Priors priors;             // as sampled from: the default periods filled in
  std::size_t freedom = 0;   // ν: the measures' two numbers each and the velocities, less the parameters
};

struct SamplerOptions {
  Priors priors;
  std::size_t samples = 10000;  // the rows given, and the effective samples sought
  std::uint64_t seed = 1;
  unsigned threads = 1;  // the same samples whatever their number
  std::size_t mostDraws = 200'000'000;  // Thiele-Innes: the draws at most
  std::optional<core::OrbitalElements> start;  // ensemble: an orbit to start walkers from besides the grid's
  std::size_t walkers = 64, steps = 20000;  // ensemble: the walkers and their steps at most (half of them the burn-in)
  // Called in the caller's thread now and then with the share done (0 to 1).
  std::function<void(double)> progress;
};

}  // namespace fitting
