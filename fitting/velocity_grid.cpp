#include "fitting/velocity_grid.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/angle_wrap.h"
#include "core/solver.h"
#include "fitting/grid_search.h"
#include "fitting/period_search.h"
#include "fitting/workers.h"

namespace fitting {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;
// Periods of two starts nearer than this share of one are one start.
constexpr double kDistinctPeriods = 0.02;

// The grid computes in double (the refinement that follows in long double
// reports the orbit): at a node, each epoch's cos E − e, √(1−e²) sin E (for
// the constants) and cos ν + e, sin ν (for the velocities), E by Newton's
// iteration in radians.
struct Anomalies {
  double X = 0, Y = 0, c = 0, s = 0;
};
// E of M (radians) by Newton's iteration from a start (the E of a nearby
// eccentricity, or M), to kGridAnomalyTolerance, which a node's coarse
// place needs no finer; and the anomalies at the last E whose sine and
// cosine were taken, within that tolerance of it.
constexpr double kGridAnomalyTolerance = 1e-9;
Anomalies kepler(double M, double e, double& E) {
  double sinE = 0, cosE = 1;
  for (int k = 0; k < 50; ++k) {
    sinE = std::sin(E), cosE = std::cos(E);
    const double step = (E - e * sinE - M) / (1 - e * cosE);
    E -= step;
    if (std::fabs(step) < kGridAnomalyTolerance) break;
  }
  const double root = std::sqrt(1 - e * e), d = 1 - e * cosE;
  return {cosE - e, root * sinE, (cosE - e) / d + e, root * sinE / d};
}
Anomalies anomaliesAt(double P, double T0, double e, double t) {
  const double turns = (t - T0) / P;
  const double M = (turns - std::floor(turns)) * 2 * std::numbers::pi;
  double E = M + e * std::sin(M);
  return kepler(M, e, E);
}

// The anomalies of every epoch at a node: the points' first, then the
// velocities'.
using NodeAnomalies = std::vector<Anomalies>;

using Square = Eigen::MatrixXd;
using Column = Eigen::VectorXd;

// The velocities' unknowns at a node: γ, the offsets, then p1 = K1 cos ω_B,
// q1 = K1 sin ω_B where A has velocities, p2, q2 where B has:
// V_A = γ − p1 (cos ν + e) + q1 sin ν, V_B = γ + p2 (cos ν + e) − q2 sin ν.
struct Unknowns {
  Eigen::Index offsets = 0, a = -1, b = -1, count = 1;
};
Unknowns unknownsOf(const VelocityPoints& v) {
  Unknowns u;
  u.offsets = v.instruments.empty() ? 0 : static_cast<Eigen::Index>(v.instruments.size()) - 1;
  u.count = 1 + u.offsets;
  if (v.hasA) u.a = u.count, u.count += 2;
  if (v.hasB) u.b = u.count, u.count += 2;
  return u;
}

struct Solved {
  Column x;
  double chi = std::numeric_limits<double>::infinity();
};

// The weighted least squares of the velocities at the node; each row has
// at most four terms: γ, its offset and the two of its component.
Solved solveVelocities(const VelocityPoints& v, const Unknowns& u, const Anomalies* anomalies) {
  Square normal = Square::Zero(u.count, u.count);
  Column right = Column::Zero(u.count);
  double squares = 0;
  for (const VelocityPoint& q : v.points) {
    const Anomalies& an = *anomalies++;
    Eigen::Index at[4];
    double term[4];
    int n = 0;
    at[n] = 0, term[n++] = 1;
    if (q.instrument > 0) at[n] = static_cast<Eigen::Index>(q.instrument), term[n++] = 1;
    const Eigen::Index k = q.ofB ? u.b : u.a;
    const double sign = q.ofB ? 1 : -1;
    at[n] = k, term[n++] = sign * an.c;
    at[n] = k + 1, term[n++] = -sign * an.s;
    const double w = static_cast<double>(q.weight), y = static_cast<double>(q.velocity);
    for (int i = 0; i < n; ++i) {
      right[at[i]] += w * y * term[i];
      for (int j = 0; j < n; ++j) normal(at[i], at[j]) += w * term[i] * term[j];
    }
    squares += w * y * y;
  }
  Solved s;
  const Eigen::LDLT<Square> ldlt(normal);
  if (ldlt.info() != Eigen::Success) return s;
  s.x = ldlt.solve(right);
  // χ² = Σ w v² − xᵀ (Aᵀ W v) at the solution of the normal equations.
  s.chi = std::max(squares - s.x.dot(right), 0.0);
  if (!s.x.allFinite() || !std::isfinite(s.chi)) s.chi = std::numeric_limits<double>::infinity();
  return s;
}

// The Thiele-Innes constants of the points at the node and their χ², each
// point weighted by the mean of its two weights.
struct Constants {
  ThieleInnes c;
  double chi = 0;
};
Constants solveConstants(const std::vector<Point>& points, const Anomalies* anomalies) {
  double xx = 0, xy = 0, yy = 0, xa = 0, ya = 0, xb = 0, yb = 0, aa = 0;
  for (const Point& q : points) {
    const Anomalies& an = *anomalies++;
    const double w = static_cast<double>((q.radial + q.tangential) / 2);
    const double x = static_cast<double>(q.x), y = static_cast<double>(q.y);
    xx += w * an.X * an.X, xy += w * an.X * an.Y, yy += w * an.Y * an.Y;
    xa += w * an.X * x, ya += w * an.Y * x, xb += w * an.X * y, yb += w * an.Y * y;
    aa += w * (x * x + y * y);
  }
  Constants k;
  const double det = xx * yy - xy * xy;
  if (!(std::fabs(det) > 0)) {
    k.chi = points.empty() ? 0 : std::numeric_limits<double>::infinity();
    return k;
  }
  k.c.A = (yy * xa - xy * ya) / det, k.c.F = (xx * ya - xy * xa) / det;
  k.c.B = (yy * xb - xy * yb) / det, k.c.G = (xx * yb - xy * xb) / det;
  k.chi = std::max(aa - static_cast<double>(k.c.A * xa + k.c.F * ya + k.c.B * xb + k.c.G * yb), 0.0);
  return k;
}

// The anomalies of every epoch at P, T0 and e.
NodeAnomalies anomaliesOfNode(const Problem& p, double P, double T0, double e) {
  NodeAnomalies a;
  for (const Point& q : p.points) a.push_back(anomaliesAt(P, T0, e, q.t));
  for (const VelocityPoint& q : p.velocities.points) a.push_back(anomaliesAt(P, T0, e, q.t));
  return a;
}

struct Node {
  double chi = std::numeric_limits<double>::infinity();
  double P = 0, T0 = 0, e = 0;
};

// The span of the problem's epochs, points and velocities, and their first.
std::pair<Real, Real> spanOf(const Problem& p) {
  Real lo = std::numeric_limits<Real>::infinity(), hi = -lo;
  for (const Point& q : p.points) lo = std::min(lo, Real{q.t}), hi = std::max(hi, Real{q.t});
  for (const VelocityPoint& q : p.velocities.points) lo = std::min(lo, Real{q.t}), hi = std::max(hi, Real{q.t});
  return {hi - lo, lo};
}

}  // namespace

VelocityStart velocityStartAt(const Problem& problem, core::OrbitalElements el) {
  const VelocityPoints& v = problem.velocities;
  // Unknowns γ, offsets, then K1, K2 with ω fixed.
  const Eigen::Index offsets = v.instruments.empty() ? 0 : static_cast<Eigen::Index>(v.instruments.size()) - 1;
  const Eigen::Index a = 1 + offsets, b = a + (v.hasA ? 1 : 0), count = b + (v.hasB ? 1 : 0);
  Square normal = Square::Zero(count, count);
  Column right = Column::Zero(count), row(count);
  for (const VelocityPoint& q : v.points) {
    const Real shape = velocityShape(el, q.t).value;
    row.setZero();
    row[0] = 1;
    if (q.instrument > 0) row[static_cast<Eigen::Index>(q.instrument)] = 1;
    if (q.ofB)
      row[b] = shape;
    else
      row[a] = -shape;
    normal.noalias() += q.weight * row * row.transpose();
    right += q.weight * q.velocity * row;
  }
  const Column x = Eigen::LDLT<Square>(normal).solve(right);
  VelocityStart s;
  s.velocities.hasA = v.hasA, s.velocities.hasB = v.hasB;
  s.velocities.instruments = v.instruments;
  s.velocities.gamma = static_cast<double>(x[0]);
  for (Eigen::Index k = 0; k < offsets; ++k) s.velocities.offsets.push_back(static_cast<double>(x[1 + k]));
  Real k1 = v.hasA ? x[a] : 0, k2 = v.hasB ? x[b] : 0;
  if (k1 + k2 < 0) {
    k1 = -k1, k2 = -k2;
    el.node = static_cast<double>(core::withinTurn(Real{el.node} + 180));
    el.periastronLongitude = static_cast<double>(core::withinTurn(Real{el.periastronLongitude} + 180));
  }
  s.velocities.k1 = static_cast<double>(k1), s.velocities.k2 = static_cast<double>(k2);
  s.elements = el;
  return s;
}

VelocitySearch searchVelocityGrid(const Problem& problem, const std::optional<PeriodRange>& periods,
                                  unsigned threads) {
  VelocitySearch search;
  const std::pair<Real, Real> spanAndFirst = spanOf(problem);
  const Real span = spanAndFirst.first, first = spanAndFirst.second;
  // The range the measures' and the velocities' sampling shows
  // (defaultPeriods), its shortest raised where more than
  // kMostDefaultPeriods periods would be needed (their number is about
  // span / kPhaseDrift (1/shortest − 1/longest)): the visual fit's orbit,
  // a start too, searches the measures' shorter periods.
  if (periods) {
    search.range = *periods;
  } else {
    std::vector<Point> epochs = problem.points;
    for (const VelocityPoint& q : problem.velocities.points) epochs.push_back(Point{q.t});
    search.range = defaultPeriods(epochs);
    const double most = static_cast<double>(kMostDefaultPeriods);
    const double fewest = 1 / (most * kPhaseDrift / static_cast<double>(span) + 1 / search.range.longest);
    search.range.shortest = std::max(search.range.shortest, fewest);
  }
  const PeriodRange& r = search.range;
  if (!(std::isfinite(r.shortest) && std::isfinite(r.longest) && r.shortest >= core::kShortestPeriod &&
        r.shortest < r.longest)) {
    search.failure = FitFailure{FitFailure::kBadPeriodRange, problem.points.size(), 0, std::nullopt};
    return search;
  }
  // Periods a drift of kPhaseDrift of a revolution over the span apart.
  std::vector<Real> grid;
  for (Real P = r.shortest; P < r.longest; P *= 1 + kPhaseDrift * P / std::max(span, Real{P})) {
    grid.push_back(P);
    if (grid.size() > kMostGridPeriods) {
      search.failure = FitFailure{FitFailure::kSearchTooWide, problem.points.size(), 0, std::nullopt};
      return search;
    }
  }
  grid.push_back(r.longest);
  const Unknowns u = unknownsOf(problem.velocities);
  std::vector<Node> best(grid.size());  // the best node of each period
  const unsigned workers = static_cast<unsigned>(std::clamp<std::size_t>(grid.size(), 1, std::max(threads, 1u)));
  std::vector<double> epochs;
  for (const Point& q : problem.points) epochs.push_back(q.t);
  for (const VelocityPoint& q : problem.velocities.points) epochs.push_back(q.t);
  inWorkers(workers, [&](unsigned w) {
    std::vector<double> mean(epochs.size()), E(epochs.size());
    NodeAnomalies anomalies(epochs.size());
    for (std::size_t k = w; k < grid.size(); k += workers) {
      best[k] = Node{};
      const double P = static_cast<double>(grid[k]);
      for (int it = 0; it < kPhaseSteps; ++it) {
        const double T0 = static_cast<double>(first + P * it / kPhaseSteps);
        // Each epoch's mean anomaly, and its E from one eccentricity to the
        // next, each the start of the next's iteration.
        for (std::size_t j = 0; j < epochs.size(); ++j) {
          const double turns = (epochs[j] - T0) / P;
          mean[j] = E[j] = (turns - std::floor(turns)) * 2 * std::numbers::pi;
        }
        for (int ie = 0; ie < kEccentricitySteps; ++ie) {
          const double e = ie * 0.9 / (kEccentricitySteps - 1);
          for (std::size_t j = 0; j < epochs.size(); ++j) {
            anomalies[j] = kepler(mean[j], e, E[j]);
          }
          const double chi = solveVelocities(problem.velocities, u, anomalies.data() + problem.points.size()).chi +
                             solveConstants(problem.points, anomalies.data()).chi;
          if (chi < best[k].chi) best[k] = {chi, P, T0, e};
        }
      }
    }
  });
  search.nodes = grid.size() * kEccentricitySteps * kPhaseSteps;
  // The best nodes of distinct periods, best first.
  std::vector<std::size_t> order(grid.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return best[a].chi < best[b].chi; });
  std::vector<double> taken;
  for (const std::size_t k : order) {
    const Node& n = best[k];
    if (!std::isfinite(n.chi) || search.starts.size() >= kVelocityStarts) break;
    if (std::any_of(taken.begin(), taken.end(), [&](double P) { return std::fabs(P - n.P) < kDistinctPeriods * P; }))
      continue;
    taken.push_back(n.P);
    const NodeAnomalies at = anomaliesOfNode(problem, n.P, n.T0, n.e);
    const Solved s = solveVelocities(problem.velocities, u, at.data() + problem.points.size());
    double p = 0, q = 0;
    if (u.a >= 0) p += s.x[u.a], q += s.x[u.a + 1];
    if (u.b >= 0) p += s.x[u.b], q += s.x[u.b + 1];
    // p = K cos ω_B and q = K sin ω_B of either component (V_A's sign turned).
    const double omegaB = static_cast<double>(core::withinTurn(Real{std::atan2(q, p)} / kRadian));
    core::OrbitalElements el{static_cast<double>(n.P), static_cast<double>(n.T0), static_cast<double>(n.e), 0, 90, 0, omegaB};
    if (!problem.points.empty()) {
      const core::OrbitalElements visual = elementsOf(solveConstants(problem.points, at.data()).c,
                                                      el.period, el.periastronTime, el.eccentricity);
      // Of the two orbits of the constants, the one whose ω is nearer the velocities'.
      const Real apart = std::fabs(core::withinTurn(Real{visual.periastronLongitude} - omegaB + 180) - 180);
      el = visual;
      if (apart > 90) {
        el.node = static_cast<double>(core::withinTurn(Real{el.node} + 180));
        el.periastronLongitude = static_cast<double>(core::withinTurn(Real{el.periastronLongitude} + 180));
      }
    }
    search.starts.push_back(velocityStartAt(problem, el));
  }
  return search;
}

}  // namespace fitting
