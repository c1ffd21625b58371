#include "fitting/period_search.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/solver.h"
#include "fitting/workers.h"

namespace fitting {
namespace {

using core::Real;
constexpr int kBasis = 1 + 2 * kHarmonics;  // the constant, then cos and sin of each harmonic
constexpr int kPairs = kBasis * (kBasis + 1) / 2;
// The phases of the points are carried from one frequency to the next by a
// rotation, and taken afresh from the cosine and sine this often, before
// the rotations' rounding adds up to anything.
constexpr std::size_t kFreshPhase = 128;

// The points as the coarse search reads them, in double: the time from the
// first epoch and the weighted sums of a point's normal equations
// (planeWeights in grid_search.cpp).
struct CoarsePoints {
  std::vector<double> t, xx, xy, yy, u, w;
  double weightedSquares = 0;
};

CoarsePoints coarsePoints(const std::vector<Point>& points, Real first) {
  CoarsePoints c;
  Real squares = 0;
  for (const Point& q : points) {
    const Real cs = q.cosTheta, sn = q.sinTheta;
    const Real xx = q.radial * cs * cs + q.tangential * sn * sn, yy = q.radial * sn * sn + q.tangential * cs * cs;
    const Real xy = (q.radial - q.tangential) * cs * sn;
    c.t.push_back(static_cast<double>(Real{q.t} - first));
    c.xx.push_back(static_cast<double>(xx)), c.xy.push_back(static_cast<double>(xy));
    c.yy.push_back(static_cast<double>(yy));
    c.u.push_back(static_cast<double>(xx * q.x + xy * q.y)), c.w.push_back(static_cast<double>(xy * q.x + yy * q.y));
    const Real along = q.x * cs + q.y * sn, across = q.y * cs - q.x * sn;
    squares += q.radial * along * along + q.tangential * across * across;
  }
  c.weightedSquares = static_cast<double>(squares);
  return c;
}

// χ² of the best series at the frequency whose phases (cosine and sine of
// the first harmonic) the points have; infinite where the sums are singular.
double seriesChiSquare(const CoarsePoints& c, const std::vector<double>& cos1, const std::vector<double>& sin1) {
  std::array<double, kPairs> sxx{}, sxy{}, syy{};
  std::array<double, kBasis> bu{}, bw{};
  for (std::size_t q = 0; q < c.t.size(); ++q) {
    double b[kBasis];
    b[0] = 1, b[1] = cos1[q], b[2] = sin1[q];
    for (int h = 1; h < kHarmonics; ++h) {
      b[2 * h + 1] = b[2 * h - 1] * cos1[q] - b[2 * h] * sin1[q];
      b[2 * h + 2] = b[2 * h] * cos1[q] + b[2 * h - 1] * sin1[q];
    }
    int k = 0;
    for (int i = 0; i < kBasis; ++i) {
      for (int j = i; j < kBasis; ++j, ++k) {
        const double p = b[i] * b[j];
        sxx[k] += c.xx[q] * p, sxy[k] += c.xy[q] * p, syy[k] += c.yy[q] * p;
      }
      bu[i] += c.u[q] * b[i], bw[i] += c.w[q] * b[i];
    }
  }
  Eigen::Matrix<double, 2 * kBasis, 2 * kBasis> N;
  Eigen::Matrix<double, 2 * kBasis, 1> rhs;
  int k = 0;
  for (int i = 0; i < kBasis; ++i) {
    for (int j = i; j < kBasis; ++j, ++k) {
      N(i, j) = N(j, i) = sxx[k];
      N(kBasis + i, kBasis + j) = N(kBasis + j, kBasis + i) = syy[k];
      N(i, kBasis + j) = N(kBasis + j, i) = N(j, kBasis + i) = N(kBasis + i, j) = sxy[k];
    }
    rhs[i] = bu[i], rhs[kBasis + i] = bw[i];
  }
  const Eigen::LDLT<decltype(N)> ldlt(N);
  if (ldlt.info() != Eigen::Success) return std::numeric_limits<double>::infinity();
  const double chi = c.weightedSquares - rhs.dot(ldlt.solve(rhs));
  return std::isfinite(chi) ? chi : std::numeric_limits<double>::infinity();
}

// The coarse frequencies of a range: from lowest, count of them kCoarseStep
// over the span apart; none where the range has none below
// kCoarseBelowSpan of the span.
struct Frequencies {
  double lowest = 0, step = 0;
  std::size_t count = 0;
};

Frequencies frequenciesOf(const PeriodRange& r, Real span) {
  Frequencies f;
  const Real top = std::min(Real{r.longest}, span * kCoarseBelowSpan);
  if (!(r.shortest < top) || !(span > 0)) return f;
  f.lowest = static_cast<double>(1 / top);
  f.step = static_cast<double>(kCoarseStep / span);
  f.count = static_cast<std::size_t>(std::ceil((1 / Real{r.shortest} - f.lowest) / f.step)) + 1;
  return f;
}

}  // namespace

PeriodRange defaultPeriods(const std::vector<Point>& points) {
  std::vector<double> epochs;
  for (const Point& q : points) epochs.push_back(q.t);
  std::sort(epochs.begin(), epochs.end());
  epochs.erase(std::unique(epochs.begin(), epochs.end()), epochs.end());
  const Real span = Real{epochs.back()} - epochs.front();
  std::vector<Real> gaps;
  for (std::size_t k = 1; k < epochs.size(); ++k) gaps.push_back(Real{epochs[k]} - epochs[k - 1]);
  Real sampled = span;
  if (!gaps.empty()) {
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    sampled = kGapsARevolution * gaps[gaps.size() / 2];
  }
  const Real shortest = std::max(std::min(sampled, span * kCoarseBelowSpan), Real{core::kShortestPeriod});
  return {static_cast<double>(shortest), static_cast<double>(span * kLongestSearchedSpan)};
}

double coarseWork(const PeriodRange& range, Real span, std::size_t points) {
  return static_cast<double>(frequenciesOf(range, span).count) * static_cast<double>(points);
}

double shortestWithinWork(Real span, std::size_t points) {
  const Real count = std::floor(Real{kMostCoarseWork} / static_cast<Real>(std::max<std::size_t>(points, 1))) - 1;
  return static_cast<double>(span / (1 / kCoarseBelowSpan + std::max(count, Real{0}) * kCoarseStep));
}

std::vector<double> coarseMinima(const std::vector<Point>& points, Real first, Real span, const PeriodRange& range,
                                 unsigned threads) {
  const Frequencies f = frequenciesOf(range, span);
  if (f.count == 0) return {};
  const CoarsePoints c = coarsePoints(points, first);
  const std::size_t n = c.t.size();
  std::vector<double> chi(f.count);
  // Each worker takes a run of frequencies, its points' phases turned on by
  // a rotation each step and taken afresh every kFreshPhase steps; the runs
  // begin at whole multiples of kFreshPhase, so that every frequency's χ² is
  // the same to the bit whatever the workers' number.
  const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(f.count / 64, 1, std::max(threads, 1u)));
  const std::size_t run = (f.count + workers - 1) / workers / kFreshPhase * kFreshPhase + kFreshPhase;
  inWorkers(workers, [&](unsigned w) {
    std::vector<double> cos1(n), sin1(n), turnCos(n), turnSin(n);
    for (std::size_t q = 0; q < n; ++q) {
      const double step = 2 * static_cast<double>(core::kPi) * f.step * c.t[q];
      turnCos[q] = std::cos(step), turnSin[q] = std::sin(step);
    }
    const std::size_t end = std::min(f.count, (w + 1) * run);
    for (std::size_t k = w * run; k < end; ++k) {
      if (k % kFreshPhase == 0) {
        const double frequency = f.lowest + static_cast<double>(k) * f.step;
        for (std::size_t q = 0; q < n; ++q) {
          const double turns = frequency * c.t[q];
          const double phase = 2 * static_cast<double>(core::kPi) * (turns - std::floor(turns));
          cos1[q] = std::cos(phase), sin1[q] = std::sin(phase);
        }
      } else {
        for (std::size_t q = 0; q < n; ++q) {
          const double c1 = cos1[q] * turnCos[q] - sin1[q] * turnSin[q];
          sin1[q] = sin1[q] * turnCos[q] + cos1[q] * turnSin[q];
          cos1[q] = c1;
        }
      }
      chi[k] = seriesChiSquare(c, cos1, sin1);
    }
  });
  // The local minima, the best first (the lower frequency of equals).
  std::vector<std::size_t> minima;
  for (std::size_t k = 0; k < f.count; ++k)
    if (std::isfinite(chi[k]) && (k == 0 || chi[k] <= chi[k - 1]) && (k + 1 == f.count || chi[k] < chi[k + 1]))
      minima.push_back(k);
  std::stable_sort(minima.begin(), minima.end(), [&](std::size_t a, std::size_t b) { return chi[a] < chi[b]; });
  if (minima.size() > kCoarseMinima) minima.resize(kCoarseMinima);
  std::vector<double> periods;
  for (const std::size_t k : minima) periods.push_back(1 / (f.lowest + static_cast<double>(k) * f.step));
  return periods;
}

}  // namespace fitting
