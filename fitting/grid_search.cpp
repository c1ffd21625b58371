#include "fitting/grid_search.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

#include "core/angle_wrap.h"
#include "core/extended_real.h"
#include "core/solver.h"
#include "fitting/grid_sums.h"
#include "fitting/period_search.h"
#include "fitting/workers.h"

namespace fitting {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;

// The grid. Its steps are those from which the refinement still finds the
// minimum: tests/fit_test.cpp fits 200 random orbits (e 0 to 0.95, i 10 to
// 170°, 30 to 60 measures over 0.8 to 3 revolutions) from them and finds
// the minimum the truth leads to in at least 99 % of them.
constexpr Real kPhaseStep = 0.02;      // revolutions the mean anomaly may drift over the span between periods
constexpr Real kLongestLogStep = 0.05;  // the widest step of ln P where the drift allows more
constexpr int kPhases = 48;             // times of periastron across one period
constexpr double kEccentricities[] = {0,    0.08, 0.16, 0.24, 0.32, 0.4,  0.48, 0.56,
                                      0.64, 0.72, 0.8,  0.86, 0.91, 0.94, 0.97};
constexpr int kEccentricityCount = static_cast<int>(std::size(kEccentricities));
// The grid's X and Y (below) are taken from a table of the mean anomaly
// over one revolution for each eccentricity, kTableSteps steps between
// two phases of the grid, linearly interpolated: so the Kepler equation is
// solved 15 × 3072 times for the whole grid, not once per node and measure.
// The interpolation's error is below h²/8 |X''| ≈ 5e-7/(1 − e)² of a,
// 6e-4 a at e = 0.97, far below what tells one node from the next; the
// nodes chosen are then solved again with the solver's own E.
constexpr int kTableSteps = 64;
constexpr int kTableSize = kPhases * kTableSteps;
constexpr std::size_t kStarts = 10;     // distinct best nodes refined
constexpr std::size_t kSortedNodes = 4096;  // the best nodes put in order first, from which they are chosen

// A point's weights in the plane: its weight matrix (radial and tangential
// weights turned to x and y) and the weighted place, for the normal
// equations of the constants.
struct PlaneWeights {
  Real xx = 0, yy = 0, xy = 0, u = 0, w = 0;
};

PlaneWeights planeWeights(const Point& q) {
  const Real c = q.cosTheta, s = q.sinTheta;
  PlaneWeights p;
  p.xx = q.radial * c * c + q.tangential * s * s;
  p.yy = q.radial * s * s + q.tangential * c * c;
  p.xy = (q.radial - q.tangential) * c * s;
  p.u = p.xx * q.x + p.xy * q.y;
  p.w = p.xy * q.x + p.yy * q.y;
  return p;
}

// The normal equations of the parameters (A, F, B, G) of x = A X + F Y,
// y = B X + G Y, summed a point at a time: nine distinct sums of the
// matrix (N(1,2) = N(0,3)) and four of the right-hand side.
struct NormalSums {
  Real n00 = 0, n01 = 0, n11 = 0, n02 = 0, n03 = 0, n13 = 0, n22 = 0, n23 = 0, n33 = 0;
  Real b0 = 0, b1 = 0, b2 = 0, b3 = 0;
  void add(const PlaneWeights& p, Real X, Real Y) {
    const Real XX = X * X, XY = X * Y, YY = Y * Y;
    n00 += p.xx * XX, n01 += p.xx * XY, n11 += p.xx * YY;
    n02 += p.xy * XX, n03 += p.xy * XY, n13 += p.xy * YY;
    n22 += p.yy * XX, n23 += p.yy * XY, n33 += p.yy * YY;
    b0 += p.u * X, b1 += p.u * Y, b2 += p.w * X, b3 += p.w * Y;
  }
};

// The constants that solve the sums, and χ² = weightedSquares − b·p; none
// where the matrix is singular or χ² no finite number.
std::optional<std::pair<Real, ThieleInnes>> solveSums(const NormalSums& s, Real weightedSquares) {
  Eigen::Matrix<Real, 4, 4> N;
  N << s.n00, s.n01, s.n02, s.n03, s.n01, s.n11, s.n03, s.n13, s.n02, s.n03, s.n22, s.n23, s.n03, s.n13, s.n23, s.n33;
  Eigen::Matrix<Real, 4, 1> b;
  b << s.b0, s.b1, s.b2, s.b3;
  const Eigen::LDLT<Eigen::Matrix<Real, 4, 4>> ldlt(N);
  if (ldlt.info() != Eigen::Success) return std::nullopt;
  const Eigen::Matrix<Real, 4, 1> p = ldlt.solve(b);
  const Real chi = weightedSquares - b.dot(p);
  if (!std::isfinite(chi) || !p.allFinite()) return std::nullopt;
  return std::pair{std::max(chi, Real{0}), ThieleInnes{p[0], p[2], p[1], p[3]}};
}

// A node of the grid and its χ² with the best constants there.
struct Node {
  Real chiSquare = std::numeric_limits<Real>::infinity();
  int periodIndex = 0, eccentricityIndex = 0, phaseIndex = 0;
};

// The constants that fit the points best at (P, T0, e), by weighted linear
// least squares, each point's X and Y from the solver's own E; their χ².
std::optional<std::pair<Real, ThieleInnes>> solveNode(const std::vector<Point>& points, Real weightedSquares, double P,
                                                      double T0, double e) {
  NormalSums sums;
  const Real root = std::sqrt(1 - Real{e} * e);
  for (const Point& q : points) {
    const Real M = 360 / Real{P} * (Real{q.t} - T0);
    const Real E = core::eccentricAnomaly(static_cast<double>(M), e) * kRadian;
    sums.add(planeWeights(q), std::cos(E) - e, root * std::sin(E));
  }
  return solveSums(sums, weightedSquares);
}

// X = cos E − e and Y = √(1 − e²) sin E over two revolutions of the mean
// anomaly (so that a phase's step back never leaves the table), kTableSize
// steps each, for each eccentricity of the grid, each with its step to the
// next (for the interpolation).
constexpr int kRowSize = 2 * kTableSize;
struct KeplerTables {
  struct Entry {
    double X, dX, Y, dY;
  };
  std::vector<Entry> entries;  // kEccentricityCount rows of kRowSize
  KeplerTables() : entries(kEccentricityCount * kRowSize) {
    for (int k = 0; k < kEccentricityCount; ++k) {
      const Real e = kEccentricities[k], root = std::sqrt(1 - e * e);
      std::vector<Real> X(kTableSize + 1), Y(kTableSize + 1);
      for (int m = 0; m <= kTableSize; ++m) {
        const Real M = Real{360} * (m % kTableSize) / kTableSize;
        const Real E = core::eccentricAnomaly(static_cast<double>(M), kEccentricities[k]) * kRadian;
        X[m] = std::cos(E) - e;
        Y[m] = root * std::sin(E);
      }
      for (int m = 0; m < kRowSize; ++m) {
        const int n = m % kTableSize;
        entries[k * kRowSize + m] = {static_cast<double>(X[n]), static_cast<double>(X[n + 1] - X[n]),
                                     static_cast<double>(Y[n]), static_cast<double>(Y[n + 1] - Y[n])};
      }
    }
  }
};

// The points' plane weights side by side.
struct WeightColumns {
  std::vector<Real> xx, yy, xy, u, w;
};

// Every node of one period: for each point the mean anomaly at phase 0 (T0
// = first) in steps of the table, whose whole part moves back by
// kTableSteps a phase, then the sums of each (e, phase) from the tables,
// in double lanes (grid_sums.h).
void searchPeriod(const std::vector<Point>& points, const WeightColumns& weights, const KeplerTables& tables,
                  Real weightedSquares, Real first, Real P, int periodIndex, std::vector<Node>& found) {
  const std::size_t n = points.size(), padded = paddedCount(n);
  struct Place {
    int step;
    double fraction;
    std::size_t point;
  };
  std::vector<Place> places(n);
  for (std::size_t q = 0; q < n; ++q) {
    Real u = (Real{points[q].t} - first) / P;
    u = (u - std::floor(u)) * kTableSize;
    const Real whole = std::floor(u);
    places[q] = {std::min(static_cast<int>(whole), kTableSize - 1) + kTableSize, static_cast<double>(u - whole), q};
  }
  // The points in the order of their mean anomalies, so that the inner loop
  // walks through the table rather than jumping about it (the jumps cost
  // more than the arithmetic).
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.step != b.step ? a.step < b.step : a.point < b.point;
  });
  GridColumns sorted;
  for (auto* column : {&sorted.xx, &sorted.yy, &sorted.xy, &sorted.u, &sorted.w}) column->assign(padded, 0);
  for (std::size_t q = 0; q < n; ++q) {
    const std::size_t from = places[q].point;
    sorted.xx[q] = static_cast<double>(weights.xx[from]), sorted.yy[q] = static_cast<double>(weights.yy[from]);
    sorted.xy[q] = static_cast<double>(weights.xy[from]);
    sorted.u[q] = static_cast<double>(weights.u[from]), sorted.w[q] = static_cast<double>(weights.w[from]);
  }
  std::vector<double> X(padded, 0), Y(padded, 0);
  const double squares = static_cast<double>(weightedSquares);
  for (int k = 0; k < kEccentricityCount; ++k) {
    const KeplerTables::Entry* row = &tables.entries[static_cast<std::size_t>(k) * kRowSize];
    for (int j = 0; j < kPhases; ++j) {
      const KeplerTables::Entry* phase = row - j * kTableSteps;
      for (std::size_t q = 0; q < n; ++q) {
        const KeplerTables::Entry& t = phase[places[q].step];
        X[q] = t.X + places[q].fraction * t.dX;
        Y[q] = t.Y + places[q].fraction * t.dY;
      }
      const double chi = nodeChiSquare(gridSums(X.data(), Y.data(), sorted, padded), squares);
      if (std::isfinite(chi)) found.push_back(Node{chi, periodIndex, k, j});
    }
  }
}

// Whether two nodes lie next to each other on the grid (the phases go round).
bool neighbours(const Node& m, const Node& n) {
  const int phase = std::abs(m.phaseIndex - n.phaseIndex);
  return std::abs(m.periodIndex - n.periodIndex) <= 1 && std::abs(m.eccentricityIndex - n.eccentricityIndex) <= 1 &&
         std::min(phase, kPhases - phase) <= 1;
}


// The grid's periods: over the range from kCoarseBelowSpan of the span up,
// each next one exp(min(kPhaseStep P/span, kLongestLogStep)) times the
// last; below, the windows of the coarse search's minima, kPhaseStep over
// the span apart in frequency, those that overlap joined. Each window and
// the periods from kCoarseBelowSpan up are a segment of their own, in the
// order of their periods; none where the range asks for more than
// kMostGridPeriods periods.
struct GridPeriods {
  std::vector<double> periods;
  std::vector<int> segments;  // of each period
};

std::optional<GridPeriods> gridPeriodsOf(const PeriodRange& range, Real span, const std::vector<double>& minima) {
  GridPeriods g;
  const Real above = std::max(Real{range.shortest}, span * kCoarseBelowSpan);
  const Real fine = kPhaseStep / span, window = kCoarseWindow * kCoarseStep / span;
  std::vector<std::pair<Real, Real>> windows;  // in frequency
  for (const double P : minima) windows.emplace_back(1 / Real{P} - window, 1 / Real{P} + window);
  std::sort(windows.begin(), windows.end(), std::greater<>());
  std::vector<std::pair<Real, Real>> joined;
  for (const auto& w : windows) {
    if (!joined.empty() && w.second >= joined.back().first)
      joined.back().first = std::min(joined.back().first, w.first);
    else
      joined.push_back(w);
  }
  int segment = 0;
  for (const auto& [low, high] : joined) {
    for (Real f = high; f >= low; f -= fine) {
      const Real P = 1 / f;
      if (P >= range.shortest && P < above) g.periods.push_back(static_cast<double>(P)), g.segments.push_back(segment);
    }
    ++segment;
  }
  for (Real P = above; P <= range.longest * (1 + 1e-12L); P *= std::exp(std::min(kPhaseStep * P / span, kLongestLogStep))) {
    if (g.periods.size() == kMostGridPeriods) return std::nullopt;
    g.periods.push_back(static_cast<double>(P));
    g.segments.push_back(segment);
  }
  return g;
}

}  // namespace

Search searchGrid(const std::vector<Point>& points, const std::optional<PeriodRange>& periods, unsigned threads) {
  Search search;
  Real first = points.front().t, last = first;
  for (const Point& q : points) first = std::min(first, Real{q.t}), last = std::max(last, Real{q.t});
  const Real span = last - first;
  search.range = defaultPeriods(points);
  if (periods) {
    search.range = *periods;
    const PeriodRange& r = search.range;
    if (!std::isfinite(r.shortest) || !std::isfinite(r.longest) || !(r.shortest < r.longest) ||
        r.shortest < core::kShortestPeriod) {
      search.failure = FitFailure{FitFailure::kBadPeriodRange, points.size(), 0, std::nullopt};
      return search;
    }
  }
  // The coarse search's work bounded: the default range's shortest period
  // raised to keep within it; a range given that asks for more refused,
  // with the range that would do.
  if (coarseWork(search.range, span, points.size()) > kMostCoarseWork) {
    const PeriodRange within{std::max(search.range.shortest, shortestWithinWork(span, points.size())),
                             search.range.longest};
    if (periods || !(within.shortest < within.longest)) {
      search.failure = FitFailure{FitFailure::kSearchTooWide, points.size(), 0, within};
      return search;
    }
    search.range = within;
  }
  // Σ of each point's squared place, weighted along and across the radius.
  Real weightedSquares = 0;
  WeightColumns weights;
  for (const Point& q : points) {
    const Real along = q.x * q.cosTheta + q.y * q.sinTheta, across = q.y * q.cosTheta - q.x * q.sinTheta;
    weightedSquares += q.radial * along * along + q.tangential * across * across;
    const PlaneWeights w = planeWeights(q);
    weights.xx.push_back(w.xx), weights.yy.push_back(w.yy), weights.xy.push_back(w.xy);
    weights.u.push_back(w.u), weights.w.push_back(w.w);
  }
  const std::optional<GridPeriods> grid =
      gridPeriodsOf(search.range, span, coarseMinima(points, first, span, search.range, threads));
  if (!grid) {
    search.failure = FitFailure{FitFailure::kSearchTooWide, points.size(), 0, std::nullopt};
    return search;
  }
  const std::vector<double>& gridPeriods = grid->periods;
  const KeplerTables tables;
  // The periods are shared out among the workers, each keeping its nodes;
  // all are then put in one order, whatever the workers' number.
  const unsigned workers = std::max(threads, 1u);
  std::vector<std::vector<Node>> found(workers);
  inWorkers(workers, [&](unsigned w) {
    found[w].clear();
    for (std::size_t index = w; index < gridPeriods.size(); index += workers)
      searchPeriod(points, weights, tables, weightedSquares, first, gridPeriods[index], static_cast<int>(index),
                   found[w]);
  });
  std::vector<Node> nodes;
  for (const auto& f : found) nodes.insert(nodes.end(), f.begin(), f.end());
  search.nodes = gridPeriods.size() * kEccentricityCount * kPhases;
  // The nodes in one order (χ², then their indices): the best kSortedNodes
  // first, whose order the choice below reads; all of them where it reads
  // further.
  const auto before = [](const Node& m, const Node& n) {
    if (m.chiSquare != n.chiSquare) return m.chiSquare < n.chiSquare;
    return std::tie(m.periodIndex, m.eccentricityIndex, m.phaseIndex) <
           std::tie(n.periodIndex, n.eccentricityIndex, n.phaseIndex);
  };
  std::size_t sorted = std::min(nodes.size(), kSortedNodes);
  std::partial_sort(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(sorted), nodes.end(), before);
  const auto apart = [&](const Node& m, const Node& n) {
    return grid->segments[static_cast<std::size_t>(m.periodIndex)] !=
               grid->segments[static_cast<std::size_t>(n.periodIndex)] ||
           !neighbours(m, n);
  };
  std::vector<Node> chosen;
  for (std::size_t k = 0; k < nodes.size() && chosen.size() < kStarts; ++k) {
    if (k == sorted) std::sort(nodes.begin() + static_cast<std::ptrdiff_t>(k), nodes.end(), before), sorted = nodes.size();
    const Node& n = nodes[k];
    if (std::all_of(chosen.begin(), chosen.end(), [&](const Node& s) { return apart(s, n); })) chosen.push_back(n);
  }
  // The constants of each chosen node again, from the solver's own E.
  for (const Node& n : chosen) {
    const double P = gridPeriods[static_cast<std::size_t>(n.periodIndex)], e = kEccentricities[n.eccentricityIndex];
    const double T0 = static_cast<double>(first + Real{P} * n.phaseIndex / kPhases);
    if (const auto solved = solveNode(points, weightedSquares, P, T0, e))
      search.starts.push_back(elementsOf(solved->second, P, T0, e));
  }
  if (search.starts.empty()) search.failure = FitFailure{FitFailure::kUndetermined, points.size(), 0, std::nullopt};
  // The best node at an end of the range: at the last period, or within a
  // step of the coarse search of the shortest.
  if (!chosen.empty()) {
    const auto best = static_cast<std::size_t>(chosen.front().periodIndex);
    const Real P = gridPeriods[best], shortest = search.range.shortest;
    search.atEdge = best + 1 == gridPeriods.size() || 1 / Real{shortest} - 1 / P <= kCoarseStep / span;
  }
  return search;
}

core::OrbitalElements elementsOf(const ThieleInnes& c, double period, double periastronTime, double eccentricity) {
  // A + G = a (1 + cos i) cos(ω + Ω), B − F = a (1 + cos i) sin(ω + Ω),
  // A − G = a (1 − cos i) cos(ω − Ω), −(B + F) = a (1 − cos i) sin(ω − Ω).
  const Real sum = std::atan2(c.B - c.F, c.A + c.G), difference = std::atan2(-(c.B + c.F), c.A - c.G);
  const Real plus = std::hypot(c.A + c.G, c.B - c.F), minus = std::hypot(c.A - c.G, c.B + c.F);
  const Real a = (plus + minus) / 2;
  const Real i = std::acos(std::clamp((plus - minus) / (plus + minus), Real{-1}, Real{1}));
  Real w = core::withinTurn((sum + difference) / 2 / kRadian), node = core::withinTurn((sum - difference) / 2 / kRadian);
  if (node >= 180) node -= 180, w = core::withinTurn(w + 180);
  return {period, periastronTime, eccentricity, static_cast<double>(a), static_cast<double>(i / kRadian),
          static_cast<double>(node), static_cast<double>(w)};
}

}  // namespace fitting
