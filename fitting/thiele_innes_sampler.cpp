#include "fitting/thiele_innes_sampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "fitting/grid_search.h"
#include "fitting/sample_model.h"
#include "fitting/sample_random.h"
#include "fitting/workers.h"

namespace fitting {
namespace {

// The draws go in blocks of kBlock, each block one thread's at a time, and
// kRoundBlocks blocks a round, after which the effective size is taken:
// so what is drawn does not depend on the threads.
constexpr std::size_t kBlock = 1024, kRoundBlocks = 64;
// A draw whose weight is below e^−kNegligible of the greatest is dropped:
// it would not be resampled once in 10^10 samples.
constexpr double kNegligible = 25;
constexpr double kPi = 3.14159265358979323846;
// The effective samples at which the proposal is first adapted, and the
// factor to the next adaptation.
constexpr double kFirstAdaptation = 20, kAdaptAgain = 3;

// The points' weights in the plane (their weight matrix in x and y and the
// weighted place), as the normal equations of the constants take them.
struct PlaneColumns {
  std::vector<double> epochs, xx, yy, xy, u, w;
  double squares = 0;  // Σ of the weighted squared places
};

PlaneColumns columnsOf(const Problem& problem) {
  PlaneColumns c;
  for (const Point& q : problem.points) {
    const double cs = static_cast<double>(q.cosTheta), sn = static_cast<double>(q.sinTheta);
    const double r = static_cast<double>(q.radial), t = static_cast<double>(q.tangential);
    const double x = static_cast<double>(q.x), y = static_cast<double>(q.y);
    const double xx = r * cs * cs + t * sn * sn, yy = r * sn * sn + t * cs * cs, xy = (r - t) * cs * sn;
    c.epochs.push_back(q.t);
    c.xx.push_back(xx), c.yy.push_back(yy), c.xy.push_back(xy);
    c.u.push_back(xx * x + xy * y), c.w.push_back(xy * x + yy * y);
    c.squares += x * (xx * x + xy * y) + y * (xy * x + yy * y);
  }
  return c;
}

// The proposal of P, e and T0 in the unit cube of (ln P, e, phase), whose
// prior density is 1: at first the prior itself; once some weighted draws
// are in hand, a defensive mixture (Hesterberg 1995) of the prior, with
// share kPriorShare, and the product of the three marginal histograms of
// those draws, each over the range the draws fill, so that each weight
// prior/proposal stays below 1/kPriorShare. The phase goes round: its
// histogram is taken about the draws' mean phase.
constexpr int kBins = 64;
constexpr double kPriorShare = 0.1;
struct Marginal {
  double low = 0, width = 1, shift = 0;  // the bins over [low, low + width) of (u + shift) mod 1 (phase) or u
  bool round = false;
  std::array<double, kBins> density{};  // of each bin, over its width
  std::array<double, kBins + 1> cumulative{};

  double placed(double u) const { return round ? u + shift - std::floor(u + shift) : u; }
  double densityAt(double u) const {
    const double bin = (placed(u) - low) / width * kBins;
    return bin >= 0 && bin < kBins ? density[static_cast<std::size_t>(bin)] : 0;
  }
  double draw(double v) const {
    const auto bin = static_cast<std::size_t>(std::upper_bound(cumulative.begin() + 1, cumulative.end() - 1, v) -
                                              cumulative.begin()) - 1;
    const double within = std::clamp((v - cumulative[bin]) / (cumulative[bin + 1] - cumulative[bin]), 0.0, 1.0);
    const double x = std::min(low + (static_cast<double>(bin) + within) * width / kBins, 1.0);
    return round ? x - shift - std::floor(x - shift) : x;
  }
};

struct Proposal {
  bool adapted = false;
  std::array<Marginal, 3> marginals;

  // The point of the unit cube from the stream; its density.
  double draw(RandomStream& random, double u[3]) const {
    const bool prior = !adapted || random.uniform() < kPriorShare;
    for (std::size_t i = 0; i < 3; ++i) {
      const double v = random.uniform();
      u[i] = prior ? v : marginals[i].draw(v);
    }
    return densityAt(u);
  }
  double densityAt(const double u[3]) const {
    if (!adapted) return 1;
    double product = 1;
    for (std::size_t i = 0; i < 3; ++i) product *= marginals[i].densityAt(u[i]);
    return kPriorShare + (1 - kPriorShare) * product;
  }
};

// One weighted draw.
struct Draw {
  double logWeight = 0, chiSquare = 0;
  double period = 0, periastronTime = 0, eccentricity = 0, parallax = 0;
  double unit[3] = {};  // its place in the proposal's cube
  ThieleInnes constants;
  std::size_t index = 0;
};

// The draw of index, or none where its constants are not fixed or its
// weight is 0.
struct Drawer {
  const PlaneColumns& columns;
  const Priors& priors;
  const Proposal& proposal;
  std::uint64_t seed;
  double middle, logShortest, logSpan;
  std::vector<double> X, Y;

  std::optional<Draw> draw(std::size_t index) {
    RandomStream random(seed, index);
    Draw d;
    d.index = index;
    const double logProposal = std::log(proposal.draw(random, d.unit));
    d.period = std::exp(logShortest + logSpan * d.unit[0]);
    d.eccentricity = priors.highestEccentricity * d.unit[1];
    d.periastronTime = middle + (d.unit[2] - 0.5) * d.period;
    d.parallax = priors.parallax ? priors.parallax->value + priors.parallax->sigma * random.normal() : 0;
    const std::size_t n = columns.epochs.size();
    unitOrbit(columns.epochs, d.period, d.periastronTime, d.eccentricity, X, Y);
    // The normal equations of (A, F, B, G): x = A X + F Y, y = B X + G Y.
    double N[4][4] = {}, b[4] = {};
    for (std::size_t k = 0; k < n; ++k) {
      const double x = X[k], y = Y[k], xx = x * x, xy = x * y, yy = y * y;
      const double a = columns.xx[k], c = columns.xy[k], g = columns.yy[k];
      N[0][0] += a * xx, N[0][1] += a * xy, N[1][1] += a * yy;
      N[0][2] += c * xx, N[0][3] += c * xy, N[1][3] += c * yy;
      N[2][2] += g * xx, N[2][3] += g * xy, N[3][3] += g * yy;
      b[0] += columns.u[k] * x, b[1] += columns.u[k] * y, b[2] += columns.w[k] * x, b[3] += columns.w[k] * y;
    }
    N[1][2] = N[0][3];
    // N = L Lᵀ (Cholesky), in place below the diagonal.
    double L[4][4] = {};
    double logRoot = 0;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j <= i; ++j) {
        double s = N[j][i];
        for (int k = 0; k < j; ++k) s -= L[i][k] * L[j][k];
        if (i == j) {
          if (!(s > 0)) return std::nullopt;
          L[i][i] = std::sqrt(s);
          logRoot += std::log(L[i][i]);
        } else {
          L[i][j] = s / L[j][j];
        }
      }
    }
    // The best constants p = N⁻¹ b, through L z = b then Lᵀ p = z; the
    // draw p + L⁻ᵀ ζ, ζ standard normal.
    double z[4], p[4];
    for (int i = 0; i < 4; ++i) {
      double s = b[i];
      for (int k = 0; k < i; ++k) s -= L[i][k] * z[k];
      z[i] = s / L[i][i];
    }
    double bestSquares = columns.squares;
    for (int i = 0; i < 4; ++i) bestSquares -= z[i] * z[i];
    double zeta[4], spread = 0;
    for (double& v : zeta) v = random.normal(), spread += v * v;
    for (int i = 3; i >= 0; --i) {
      double s = z[i] + zeta[i];
      for (int k = i + 1; k < 4; ++k) s -= L[k][i] * p[k];
      p[i] = s / L[i][i];
    }
    d.constants = {p[0], p[2], p[1], p[3]};
    const double A = p[0], F = p[1], B = p[2], G = p[3];
    const double plus = std::hypot(A + G, B - F), minus = std::hypot(A - G, B + F);
    const double semiaxis = (plus + minus) / 2, sinSquare = 4 * plus * minus / ((plus + minus) * (plus + minus));
    const double prior = logSemiaxisPrior(priors, semiaxis, d.period, d.parallax);
    if (!(sinSquare > 0) || !std::isfinite(prior) || (priors.parallax && !(d.parallax > 0))) return std::nullopt;
    bestSquares = std::max(bestSquares, 0.0);
    d.chiSquare = bestSquares + spread;
    d.logWeight = -bestSquares / 2 - logRoot - 3 * std::log(semiaxis) - std::log(sinSquare) + prior - logProposal;
    if (!std::isfinite(d.logWeight)) return std::nullopt;
    return d;
  }
};

// The weights' sums of the draws made, kept against their greatest log
// weight: (Σw)²/Σw² is the effective sample size.
struct WeightSums {
  double greatest = -std::numeric_limits<double>::infinity(), sum = 0, squares = 0;
  void add(double logWeight) {
    if (logWeight > greatest) {
      const double scale = std::exp(greatest - logWeight);
      sum *= scale, squares *= scale * scale, greatest = logWeight;
    }
    const double w = std::exp(logWeight - greatest);
    sum += w, squares += w * w;
  }
  void add(const WeightSums& other) {
    if (other.sum == 0) return;
    if (other.greatest > greatest) {
      const double scale = std::exp(greatest - other.greatest);
      sum *= scale, squares *= scale * scale, greatest = other.greatest;
    }
    const double scale = std::exp(other.greatest - greatest);
    sum += other.sum * scale, squares += other.squares * scale * scale;
  }
  double effective() const { return squares > 0 ? sum * sum / squares : 0; }
};

// The draws kept of a list: those within kNegligible of the greatest weight.
void prune(std::vector<Draw>& draws, double greatest) {
  std::erase_if(draws, [&](const Draw& d) { return d.logWeight < greatest - kNegligible; });
}

// The proposal adapted to the weighted draws: each marginal histogram of
// their weights over the range between their kTail and 1 − kTail weighted
// quantiles widened by kMargin of it on each side, smoothed over three
// bins and with a floor, so that no part of the posterior the draws
// missed there is left without draws.
constexpr double kFloor = 0.05, kTail = 1e-4, kMargin = 0.25;
Marginal marginalOf(const std::vector<Draw>& draws, double greatest, std::size_t i) {
  Marginal m;
  m.round = i == 2;
  std::vector<std::pair<double, double>> placed;  // (place, weight)
  double north = 0, east = 0, total = 0;
  for (const Draw& d : draws) {
    const double w = std::exp(d.logWeight - greatest);
    north += w * std::cos(2 * kPi * d.unit[i]), east += w * std::sin(2 * kPi * d.unit[i]);
    placed.push_back({d.unit[i], w});
    total += w;
  }
  if (m.round) {
    // The mean phase at 0.5.
    m.shift = 0.5 - std::atan2(east, north) / (2 * kPi);
    for (auto& [x, w] : placed) x = m.placed(x);
  }
  std::sort(placed.begin(), placed.end());
  double below = 0, low = placed.front().first, high = placed.back().first;
  bool lowFound = false;
  for (const auto& [x, w] : placed) {
    below += w;
    if (!lowFound && below >= kTail * total) low = x, lowFound = true;
    if (below <= (1 - kTail) * total) high = x;
  }
  const double margin = std::max(high - low, 1.0 / kBins) * kMargin;
  m.low = std::max(low - margin, 0.0);
  m.width = std::min(high + margin, 1.0) - m.low;
  std::array<double, kBins> mass{};
  for (const auto& [x, w] : placed) {
    const double bin = (x - m.low) / m.width * kBins;
    if (bin >= 0 && bin < kBins) mass[static_cast<std::size_t>(bin)] += w;
  }
  std::array<double, kBins> smooth{};
  double sum = 0;
  for (int b = 0; b < kBins; ++b) {
    const auto at = [&](int k) { return mass[static_cast<std::size_t>(std::clamp(k, 0, kBins - 1))]; };
    smooth[static_cast<std::size_t>(b)] = (at(b - 1) + 2 * at(b) + at(b + 1)) / 4 / total;
    sum += smooth[static_cast<std::size_t>(b)];
  }
  for (double& x : smooth) x = (1 - kFloor) * x / sum + kFloor / kBins;
  m.cumulative[0] = 0;
  for (std::size_t b = 0; b < kBins; ++b) {
    m.density[b] = smooth[b] * kBins / m.width;
    m.cumulative[b + 1] = m.cumulative[b] + smooth[b];
  }
  m.cumulative[kBins] = 1;
  return m;
}

Proposal adaptedTo(const std::vector<Draw>& draws, double greatest) {
  Proposal p;
  p.adapted = true;
  for (std::size_t i = 0; i < 3; ++i) p.marginals[i] = marginalOf(draws, greatest, i);
  return p;
}

Sample sampleOf(const Draw& d, const Priors& priors) {
  Sample s;
  s.elements = elementsOf(d.constants, d.period, d.periastronTime, d.eccentricity);
  s.chiSquare = d.chiSquare;
  if (priors.parallax) s.parallax = d.parallax;
  return s;
}

}  // namespace

SampleRun sampleThieleInnes(const Problem& problem, const SamplerOptions& options) {
  SampleRun run;
  Convergence& c = run.convergence;
  c.method = SampleMethod::kThieleInnes;
  const PlaneColumns columns = columnsOf(problem);
  double middle = 0;
  for (double t : columns.epochs) middle += t;
  middle /= static_cast<double>(columns.epochs.size());
  const Priors& priors = options.priors;
  const double logShortest = std::log(priors.periods.shortest);
  const double logSpan = std::log(priors.periods.longest) - logShortest;
  const unsigned workers = std::max(options.threads, 1u);
  Proposal proposal;
  std::vector<Drawer> drawers(workers,
                              Drawer{columns, priors, proposal, options.seed, middle, logShortest, logSpan, {}, {}});
  for (Drawer& d : drawers) d.X.resize(columns.epochs.size()), d.Y.resize(columns.epochs.size());

  std::vector<Draw> kept;
  WeightSums sums;
  double adaptAt = kFirstAdaptation;
  const double wanted = static_cast<double>(options.samples);
  while (c.draws < options.mostDraws) {
    std::vector<std::vector<Draw>> blocks(kRoundBlocks);
    std::vector<WeightSums> blockSums(kRoundBlocks);
    const std::size_t first = c.draws;
    inWorkers(workers, [&](unsigned w) {
      for (std::size_t b = w; b < kRoundBlocks; b += workers) {
        blocks[b].clear();
        blockSums[b] = {};
        for (std::size_t k = 0; k < kBlock; ++k)
          if (auto d = drawers[w].draw(first + b * kBlock + k)) {
            blockSums[b].add(d->logWeight);
            if (d->logWeight >= blockSums[b].greatest - kNegligible) blocks[b].push_back(*d);
          }
        prune(blocks[b], blockSums[b].greatest);
      }
    });
    for (std::size_t b = 0; b < kRoundBlocks; ++b) {
      sums.add(blockSums[b]);
      kept.insert(kept.end(), blocks[b].begin(), blocks[b].end());
    }
    c.draws += kRoundBlocks * kBlock;
    // The list is pruned as it grows, not every round.
    if (kept.size() > 4 * options.samples + kRoundBlocks * kBlock / 16) prune(kept, sums.greatest);
    c.effective = sums.effective();
    // The proposal adapted to the draws so far at each kAdaptAt times more
    // effective samples: at round ends only, whatever the threads.
    if (c.effective >= adaptAt && c.effective < wanted) {
      prune(kept, sums.greatest);
      proposal = adaptedTo(kept, sums.greatest);
      adaptAt *= kAdaptAgain;
    }
    if (options.progress)
      options.progress(std::max(std::min(c.effective / wanted, 1.0),
                                static_cast<double>(c.draws) / static_cast<double>(options.mostDraws)));
    if (c.effective >= wanted) break;
  }
  c.enough = c.effective >= wanted;
  const double greatest = sums.greatest;
  prune(kept, greatest);
  if (kept.empty()) {
    run.failure = SampleFailure{SampleFailure::kNoWeight, std::nullopt, nullptr};
    return run;
  }
  // Systematic resampling: the samples at the points (k + u)/n of the
  // weights' cumulative sum, in the order the draws were made.
  std::sort(kept.begin(), kept.end(), [](const Draw& a, const Draw& b) { return a.index < b.index; });
  double total = 0;
  for (const Draw& d : kept) total += std::exp(d.logWeight - greatest);
  RandomStream random(options.seed, std::numeric_limits<std::uint64_t>::max());
  const double offset = random.uniform();
  double cumulative = 0;
  std::size_t at = 0, previous = kept.size();
  const std::size_t n = options.samples;
  for (std::size_t k = 0; k < n; ++k) {
    const double target = (static_cast<double>(k) + offset) / static_cast<double>(n) * total;
    while (at + 1 < kept.size() && cumulative + std::exp(kept[at].logWeight - greatest) < target)
      cumulative += std::exp(kept[at++].logWeight - greatest);
    run.samples.push_back(sampleOf(kept[at], priors));
    if (at != previous) ++c.distinct, previous = at;
  }
  const auto best = std::min_element(kept.begin(), kept.end(),
                                     [](const Draw& a, const Draw& b) { return a.chiSquare < b.chiSquare; });
  run.best = sampleOf(*best, priors);
  return run;
}

}  // namespace fitting
