/*
 * Samples the orbits that fit a problem with an ensemble of walkers moved by the stretch move.
 * sampleEnsemble builds the log density and a ball of starting walkers, runEnsemble moves them and
 * drops the first half of the steps, and autocorrelationTime tells it when the rest is long
 * enough. Coordinates translates between a walker's numbers and an orbit, and holds the prior.
 * Walkers move in coordinates with unwrapped angles; only the samples handed out are brought into
 * the usual ranges.
 */
#include "fitting/ensemble_sampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <unsupported/Eigen/FFT>

#include "core/angle_wrap.h"
#include "fitting/sample_model.h"
#include "fitting/sample_random.h"
#include "fitting/workers.h"

namespace fitting {
namespace {

constexpr double kStretch = 2;   // the stretch move's a
constexpr double kWindow = 5;    // Sokal's c
constexpr std::size_t kCheckSteps = 500;  // the steps between looks at the chain's length
constexpr std::size_t kEvaluationsPerThread = 1000;  // a point's place in a move: some 30 ns
constexpr std::uint64_t kStepStreams = 0x5EED5EED5EED5EEDULL;  // the steps' streams apart from the starts'
constexpr double kRadian = 3.14159265358979323846 / 180;

// Brings x into the range from 0 up to turn, negative values too: wrapped(-30, 360) = -30 + 360 =
// 330.
double wrapped(double x, double turn) { return x - turn * std::floor(x / turn); }

// A walker's coordinates and the orbit they stand for.
struct Coordinates {
  // The mean time of the points; x[1] counts T0 from here in periods.
  double middle;
  // A reference, so the priors must outlive this object.
  const Priors& priors;
  std::size_t velocities = 0, amplitudes = 0;  // the velocity values, and of them K1 and K2
  std::size_t velocityAt() const { return priors.parallax ? 8 : 7; }
  std::size_t dimension() const { return velocityAt() + velocities; }

  // The order is ln P, phase of T0, e, ln a, cos i, Ω, ω, then the parallax if there is a prior
  // for it, then the velocity values. Using cos i makes a flat density mean randomly oriented
  // orbits.
  std::vector<double> of(const core::OrbitalElements& e, double parallax, const std::vector<double>& velocity) const {
    std::vector<double> x{std::log(e.period), (e.periastronTime - middle) / e.period, e.eccentricity,
                          std::log(e.semiaxis), std::cos(e.inclination * kRadian), e.node, e.periastronLongitude};
    if (priors.parallax) x.push_back(parallax);
    x.insert(x.end(), velocity.begin(), velocity.end());
    return x;
  }
  // The orbit as the model takes it: φ, Ω and ω as they stand.
  core::OrbitalElements elements(const double* x) const {
    // Ω and ω stay unwrapped so that walkers at 359° and 361° remain neighbours, since the stretch
    // move works on plain differences. The clamp keeps acos from returning NaN.
    const double P = std::exp(x[0]);
    return {P, middle + x[1] * P, x[2], std::exp(x[3]), std::acos(std::clamp(x[4], -1.0, 1.0)) / kRadian, x[5], x[6]};
  }
  // The orbit given: T0 within half a period of t̄, Ω in 0-180° (ω turned
  // with it), or in 0-360° with velocities, ω in 0-360°.
  Sample sample(const double* x, double chiSquare) const {
    Sample s;
    s.elements = elements(x);
    const double P = s.elements.period;
    // A phase of 0.7 becomes wrapped(1.2, 1) - 0.5 = -0.3, the periastron passage 0.3 periods
    // before the middle.
    s.elements.periastronTime = middle + (wrapped(x[1] + 0.5, 1) - 0.5) * P;
    double node = wrapped(x[5], 360), omega = x[6];
    // Positions alone cannot tell Ω and ω from both turned by 180°, so Ω = 200°, ω = 30° is given
    // as 20° and 210°. Velocities depend on ω and settle it, so the turn is left out with them.
    if (node >= 180 && velocities == 0) node -= 180, omega += 180;
    s.elements.node = node;
    s.elements.periastronLongitude = wrapped(omega, 360);
    s.chiSquare = chiSquare;
    if (priors.parallax) s.parallax = x[7];
    s.velocity.assign(x + velocityAt(), x + velocityAt() + velocities);
    return s;
  }
  // The log of the prior density, up to a constant, or minus infinity outside the permitted
  // ranges. The tests are written as negated conditions so that a NaN coordinate fails them too.
  double logPrior(const double* x) const {
    const double logP = x[0], e = x[2], u = x[4];
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    if (!(logP >= std::log(priors.periods.shortest) && logP <= std::log(priors.periods.longest))) return kNone;
    if (!(e >= 0 && e < priors.highestEccentricity) || !(u >= -1 && u <= 1)) return kNone;
    const double parallax = priors.parallax ? x[7] : 0;
    if (priors.parallax && !(parallax > 0)) return kNone;
    for (std::size_t k = 0; k < amplitudes; ++k)
      if (!(x[velocityAt() + k] >= 0)) return kNone;
    const double a = std::exp(x[3]);
    // The density in ln a: that of a times a.
    return logSemiaxisPrior(priors, a, std::exp(logP), parallax) + x[3] + logParallaxPrior(priors, parallax);
  }
};

}  // namespace

// Sums τ = 1 + 2 Σ ρ(m) up to the first lag m of at least kWindow · τ, since later lags add mostly
// noise. If ρ(m) were 0.5^m, the sum would near 3 and stop at lag 15. states holds step after
// step, each with all walkers in turn. The result is infinite for fewer than two steps or when no
// walker varied.
double autocorrelationTime(const std::vector<double>& states, std::size_t dimension, std::size_t walkers,
                           std::size_t steps, std::size_t coordinate) {
  if (steps < 2) return std::numeric_limits<double>::infinity();
  // The mean over walkers of each one's normalised autocorrelation, by FFT
  // of the chain padded to twice a power of two.
  std::size_t n = 1;
  while (n < 2 * steps) n <<= 1;
  // The padding keeps the circular correlation from wrapping the chain's end onto its beginning:
  // 500 steps are transformed at length 1024.
  Eigen::FFT<double> fft;
  std::vector<double> mean(steps, 0.0), chain(n), back;
  std::vector<std::complex<double>> spectrum;
  for (std::size_t w = 0; w < walkers; ++w) {
    double average = 0;
    for (std::size_t s = 0; s < steps; ++s) average += states[(s * walkers + w) * dimension + coordinate];
    average /= static_cast<double>(steps);
    std::fill(chain.begin(), chain.end(), 0.0);
    for (std::size_t s = 0; s < steps; ++s) chain[s] = states[(s * walkers + w) * dimension + coordinate] - average;
    fft.fwd(spectrum, chain);
    // The inverse transform of the squared moduli is the autocorrelation, lag 0 first.
    for (auto& c : spectrum) c = std::norm(c);
    fft.inv(back, spectrum);
    // A walker that never moved has no variance to divide by. Leaving it out lowers mean at all
    // lags alike, which the division by mean[0] below cancels.
    if (!(back[0] > 0)) continue;
    for (std::size_t s = 0; s < steps; ++s) mean[s] += back[s] / back[0] / static_cast<double>(walkers);
  }
  if (!(mean[0] > 0)) return std::numeric_limits<double>::infinity();
  double tau = 1;
  for (std::size_t m = 1; m < steps; ++m) {
    tau += 2 * mean[m] / mean[0];
    if (static_cast<double>(m) >= kWindow * tau) return tau;
  }
  return tau;
}

// starts must not be empty, and its entries must have equal length; they are dealt out in turn
// when there are more walkers. A walker starting at minus infinity takes the first finite proposal
// it gets. For a given seed the chain does not depend on threads.
Chain runEnsemble(const std::function<double(const double*)>& logDensity, const std::vector<std::vector<double>>& starts,
                  std::size_t walkers, std::size_t mostSteps, double wanted, std::uint64_t seed, unsigned threads,
                  const std::function<void(double)>& progress) {
  Chain chain;
  const std::size_t d = starts.front().size();
  // The two halves must be equal, so 7 walkers become 8.
  walkers += walkers % 2;
  chain.dimension = d, chain.walkers = walkers;
  std::vector<double> x(walkers * d), lp(walkers), next(walkers * d), nextLp(walkers);
  // char and not bool: vector<bool> packs its flags into shared words, which threads could not
  // write side by side.
  std::vector<char> accepted(walkers);
  for (std::size_t w = 0; w < walkers; ++w) {
    std::copy(starts[w % starts.size()].begin(), starts[w % starts.size()].end(), x.begin() + static_cast<long>(w * d));
    lp[w] = logDensity(&x[w * d]);
  }
  const std::size_t half = walkers / 2;
  const unsigned workers = std::max(threads, 1u);
  // Every step is kept until the end, when the first half is the burn-in;
  // each kCheckSteps the second half so far is looked at and the chain
  // ends where it is long enough.
  std::vector<std::size_t> accepts;
  std::vector<double> longest;
  std::size_t steps = mostSteps;
  for (std::size_t step = 0; step < steps; ++step) {
    for (std::size_t h = 0; h < 2; ++h) {
      // The copy carries over the resting half and the walkers whose proposals are refused;
      // without it the swap would bring back old positions.
      next = x, nextLp = lp;
      inWorkers(workers, [&](unsigned share) {
        // With 4 workers, share 1 takes walkers 1, 5, 9, ... of the half, so no two shares write
        // the same walker, and x and lp are only read.
        for (std::size_t k = share; k < half; k += workers) {
          const std::size_t j = h * half + k;
          // The stream's number comes from step, half and walker, never from the share, which
          // makes the chain independent of the number of threads.
          RandomStream random(seed ^ kStepStreams, (step * 2 + h) * walkers + j);
          // The partner comes from the half that rests during this pass; moving both at once would
          // spoil the balance the acceptance rule relies on. min guards against a product that
          // rounds up to half.
          const std::size_t c = (1 - h) * half + std::min(static_cast<std::size_t>(random.uniform() * half), half - 1);
          // z lies between 1/a and a, with density proportional to 1/√z: u = 0 gives 0.5, u = 0.5
          // gives 1.125, u = 1 gives 2.
          const double u = random.uniform(), z = ((kStretch - 1) * u + 1) * ((kStretch - 1) * u + 1) / kStretch;
          std::vector<double> y(d);
          // The proposal lies on the line from the partner through the walker: partner 1, walker 3
          // and z = 1.5 give 1 + 1.5 · 2 = 4.
          for (std::size_t i = 0; i < d; ++i) y[i] = x[c * d + i] + z * (x[j * d + i] - x[c * d + i]);
          const double proposed = logDensity(y.data());
          // The factor z^(d-1) makes up for the change of volume in the stretch; with d = 7 and z
          // = 2 it adds 6 ln 2, about 4.16.
          const double logRatio = (static_cast<double>(d) - 1) * std::log(z) + proposed - lp[j];
          accepted[j] = std::isfinite(proposed) && std::log(random.uniform()) < logRatio;
          if (accepted[j]) {
            std::copy(y.begin(), y.end(), next.begin() + static_cast<long>(j * d));
            nextLp[j] = proposed;
          }
        }
      });
      // Swapped after the first half's pass, so the second half draws partners from positions
      // already moved.
      std::swap(x, next), std::swap(lp, nextLp);
    }
    std::size_t accepted_now = 0;
    for (char a : accepted) accepted_now += a ? 1 : 0;
    accepts.push_back(accepted_now);
    chain.states.insert(chain.states.end(), x.begin(), x.end());
    chain.logDensities.insert(chain.logDensities.end(), lp.begin(), lp.end());
    if ((step + 1) % kCheckSteps == 0 && step + 1 < steps) {
      // The same half that is kept after the loop: at 1500 steps, 750. If the run ends here, the
      // chain returned is exactly the tail judged.
      const std::size_t kept = (step + 1) - (step + 1) / 2;
      const std::vector<double> tail(chain.states.end() - static_cast<long>(kept * walkers * d), chain.states.end());
      double tau = 0;
      for (std::size_t i = 0; i < d; ++i) tau = std::max(tau, autocorrelationTime(tail, d, walkers, kept, i));
      const double k = static_cast<double>(kept);
      // Both must hold: enough autocorrelation times, and enough independent states. 32 walkers
      // over 2000 kept steps at τ = 40 count as 1600. An infinite τ meets neither, and the run
      // goes on to mostSteps.
      if (k >= kChainsPerTime * tau && static_cast<double>(walkers) * k / tau >= wanted) steps = step + 1;
      if (progress) {
        // The share done: of the steps the present τ asks for, at most all.
        const double asked = std::max(kChainsPerTime * tau, wanted * tau / static_cast<double>(walkers)) * 2;
        progress(std::min(static_cast<double>(step + 1) / std::min(asked, static_cast<double>(mostSteps)), 1.0));
      }
    }
  }
  const std::size_t burn = steps / 2;
  chain.steps = steps - burn;
  chain.states.erase(chain.states.begin(), chain.states.begin() + static_cast<long>(burn * walkers * d));
  chain.logDensities.erase(chain.logDensities.begin(), chain.logDensities.begin() + static_cast<long>(burn * walkers));
  std::size_t accepted_kept = 0;
  // Only the kept steps count, to match the divisor below.
  for (std::size_t k = burn; k < steps; ++k) accepted_kept += accepts[k];
  chain.acceptance = static_cast<double>(accepted_kept) / static_cast<double>(chain.steps * walkers);
  for (std::size_t i = 0; i < d; ++i)
    chain.autocorrelation.push_back(autocorrelationTime(chain.states, d, walkers, chain.steps, i));
  return chain;
}

// Needs at least one point, whose times give the middle, and at least one start, each with as many
// velocity values as the problem calls for. There are at least 2d walkers, because the stretch
// move cannot leave a subspace that too few of them span.
SampleRun sampleEnsemble(const Problem& problem, const std::vector<EnsembleStart>& starts,
                         const SamplerOptions& options) {
  SampleRun run;
  Convergence& c = run.convergence;
  c.method = SampleMethod::kEnsemble;
  double middle = 0;
  for (const Point& q : problem.points) middle += q.t;
  middle /= static_cast<double>(problem.points.size());
  const VelocityPoints& v = problem.velocities;
  // K1 and K2 where present, γ, and an offset for each instrument after the first: both components
  // with three instruments make 2 + 1 + 2 = 5.
  const std::size_t amplitudes = (v.hasA ? 1 : 0) + (v.hasB ? 1 : 0);
  const std::size_t velocities =
      v.points.empty() ? 0 : amplitudes + 1 + (v.instruments.empty() ? 0 : v.instruments.size() - 1);
  const Coordinates coordinates{middle, options.priors, velocities, amplitudes};
  const std::size_t valuesAt = coordinates.velocityAt();
  // χ² of the measures and, with them, of the velocities.
  const auto chiSquare = [&](const double* x) {
    const core::OrbitalElements e = coordinates.elements(x);
    return chiSquareOf(problem, e) + (velocities ? velocityChiSquareOf(problem, e, x + valuesAt) : 0);
  };
  const std::size_t d = coordinates.dimension();
  // The log of prior times likelihood, -χ²/2 being the latter. The prior comes first, so that no
  // orbit is computed outside its ranges. This faster χ² only steers the walkers; the samples
  // report the one from chiSquare.
  const auto logDensity = [&](const double* x) {
    const double prior = coordinates.logPrior(x);
    if (!std::isfinite(prior)) return prior;
    // Scratch space of each thread's own, since the workers call this at the same time.
    thread_local std::vector<double> X, Y;
    X.resize(problem.points.size()), Y.resize(problem.points.size());
    const core::OrbitalElements e = coordinates.elements(x);
    const double chi = fastChiSquareOf(problem, e, X, Y) + (velocities ? fastVelocityChiSquareOf(problem, e, x + valuesAt) : 0);
    return std::isfinite(chi) ? prior - chi / 2 : -std::numeric_limits<double>::infinity();
  };
  // Small balls about the starts: each walker its own, from its stream.
  const std::size_t walkers = std::max<std::size_t>(options.walkers + options.walkers % 2, 2 * d);
  std::vector<std::vector<double>> balls;
  for (std::size_t w = 0; w < walkers; ++w) {
    RandomStream random(options.seed, w);
    const EnsembleStart& start = starts[w % starts.size()];
    const core::OrbitalElements& s = start.elements;
    const core::ElementValues& e = start.errors;
    const double parallax = options.priors.parallax ? options.priors.parallax->value : 0;
    std::vector<double> x = coordinates.of(s, parallax, start.velocity);
    // A tenth of each error in the walkers' coordinates, or a small spread
    // where none is known.
    const double sinI = std::sin(s.inclination * kRadian);
    // Errors are carried over to first order: σ(P)/P for ln P, sin i · σ(i) in radians for cos i.
    // With P = 20 and an error of 0.4 that is 0.02, used as 0.002. The parallax's 10 cancels the
    // tenth, so it spreads by its full sigma.
    const double spread[8] = {e[0] / s.period, e[1] / s.period, e[2], e[3] / s.semiaxis, sinI * e[4] * kRadian, e[5], e[6],
                              options.priors.parallax ? options.priors.parallax->sigma * 10 : 0};
    constexpr double kSmall[8] = {1e-4, 1e-4, 1e-4, 1e-4, 1e-4, 1e-2, 1e-2, 0};
    for (std::size_t i = 0; i < valuesAt; ++i) {
      const double si = spread[i] > 0 && std::isfinite(spread[i]) ? spread[i] / 10 : kSmall[i];
      x[i] += si * random.normal();
    }
    for (std::size_t k = 0; k < velocities; ++k) {
      const double error = k < start.velocityErrors.size() ? start.velocityErrors[k] : 0;
      x[valuesAt + k] += (error > 0 && std::isfinite(error) ? error / 10 : 1e-2) * random.normal();
      // The prior refuses negative amplitudes, so a value thrown below 0 is mirrored.
      if (k < amplitudes) x[valuesAt + k] = std::fabs(x[valuesAt + k]);
    }
    // Kept just under the limit, which the prior itself excludes.
    x[2] = std::clamp(std::fabs(x[2]), 0.0, options.priors.highestEccentricity * (1 - 1e-9));
    x[4] = std::clamp(x[4], -1.0, 1.0);
    balls.push_back(std::move(x));
  }
  // A half's moves in threads only where they are work enough to be worth
  // a thread's start (the chain is the same whatever their number).
  const std::size_t share = (problem.points.size() + v.points.size()) * walkers / 2 / kEvaluationsPerThread;
  // 100 points and 32 walkers make 1600 evaluations a half, so one thread; 1000 points ask for 16,
  // cut to options.threads.
  const auto threads = static_cast<unsigned>(std::clamp<std::size_t>(share, 1, std::max(options.threads, 1u)));
  const Chain chain = runEnsemble(logDensity, balls, walkers, options.steps, static_cast<double>(options.samples),
                                  options.seed, threads, options.progress);
  c.walkers = chain.walkers, c.steps = chain.steps, c.acceptance = chain.acceptance;
  double longest = 0;
  for (std::size_t i = 0; i < core::kElementCount; ++i) {
    c.autocorrelation[i] = chain.autocorrelation[i];
    longest = std::max(longest, chain.autocorrelation[i]);
  }
  // The velocity values' τ count too: the samples are as many as the slowest allows.
  for (std::size_t k = 0; k < velocities; ++k) longest = std::max(longest, chain.autocorrelation[valuesAt + k]);
  // 32 walkers over 5000 steps with a slowest τ of 40 count as 4000 independent samples.
  c.effective = static_cast<double>(chain.walkers * chain.steps) / longest;
  c.autocorrelationReliable = static_cast<double>(chain.steps) >= kChainsPerTime * longest;
  c.enough = c.effective >= static_cast<double>(options.samples) && c.autocorrelationReliable;
  const std::size_t stored = chain.steps * chain.walkers, n = std::min(options.samples, stored);
  // Starts at the first state, so ties go to the earliest, and 0 stands if no density is finite.
  std::size_t bestAt = 0;
  for (std::size_t k = 0; k < stored; ++k)
    if (chain.logDensities[k] > chain.logDensities[bestAt]) bestAt = k;
  for (std::size_t k = 0; k < n; ++k) {
    // Evenly spaced from the first state to the last: 4 out of 1000 are 0, 333, 666 and 999. A
    // single sample is the last state.
    const std::size_t at = n > 1 ? k * (stored - 1) / (n - 1) : stored - 1;
    const double* x = &chain.states[at * d];
    run.samples.push_back(coordinates.sample(x, chiSquare(x)));
  }
  c.distinct = n;
  const double* best = &chain.states[bestAt * d];
  run.best = coordinates.sample(best, chiSquare(best));
  // If even the best state has no finite density, none has. The samples are filled in all the
  // same, so a caller has to look at failure first.
  if (!std::isfinite(chain.logDensities[bestAt]))
    run.failure = SampleFailure{SampleFailure::kNoWeight, std::nullopt, nullptr};
  return run;
}

}  // namespace fitting
