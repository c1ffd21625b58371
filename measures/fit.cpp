#include "measures/fit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <tuple>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "core/extended_real.h"
#include "core/position_errors.h"
#include "core/solver.h"
#include "measures/residuals.h"

namespace measures {
namespace {

using core::Real;
constexpr Real kRadian = core::kPi / 180;
using Vector = Eigen::Matrix<Real, Eigen::Dynamic, 1>;  // the seven parameters, as the library takes them

// The grid. Its steps are those from which the refinement still finds the
// minimum: tests/fit_test.cpp fits orbits of e up to 0.9 from them, and of
// 200 random orbits (P 2 to 100 y, e 0 to 0.9, i 20 to 160°, 30 to 60
// measures over 1 to 3 revolutions) it found every one within 5σ.
constexpr Real kPhaseStep = 0.04;      // revolutions the mean anomaly may drift over the span between periods
constexpr Real kLongestLogStep = 0.05;  // the widest step of ln P where the drift allows more
constexpr int kPhases = 24;             // times of periastron across one period
constexpr double kEccentricities[] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.88, 0.94};
constexpr std::size_t kStarts = 10;     // distinct best nodes refined
constexpr unsigned kWorkers = 4;        // threads that search the grid, at most
// The eccentricity the model is computed with while the refinement passes
// beyond it (the solver takes e below 1).
constexpr Real kEvaluatedEccentricity = 0.9999L;

// A used measure as the fit takes it: its place in the plane of the sky and
// the weights of its residual along the radius (ρ) and across it (θ).
struct Point {
  double t = 0;
  Real x = 0, y = 0;            // ρ cos θ, ρ sin θ
  Real cosTheta = 0, sinTheta = 0;
  Real radial = 0, tangential = 0;  // the weights, 1/σ² (times the row's weight)
  double theta = 0, rho = 0;
};

struct Points {
  std::vector<Point> points;
  bool scaled = false;  // weights alone: the covariance is scaled by χ²/ν
};

Points pointsOf(const std::vector<Measure>& measures) {
  Points p;
  const bool allSigmas = std::all_of(measures.begin(), measures.end(), [](const Measure& m) {
    return !m.used || (m.sigmaTheta && m.sigmaRho);
  });
  p.scaled = !allSigmas;
  for (const Measure& m : measures) {
    if (!m.used) continue;
    Point q;
    q.t = m.epoch;
    q.theta = m.theta;
    q.rho = m.rho;
    const Real angle = Real{m.theta} * kRadian, rho = m.rho;
    q.cosTheta = std::cos(angle);
    q.sinTheta = std::sin(angle);
    q.x = rho * q.cosTheta;
    q.y = rho * q.sinTheta;
    const Real weight = m.weight ? Real{*m.weight} : 1;
    if (allSigmas) {
      const Real sigmaRho = *m.sigmaRho;
      Real across = rho * (Real{*m.sigmaTheta} * kRadian);
      if (!(across > 0)) across = sigmaRho;  // at ρ = 0 the angle gives no length
      q.radial = weight / (sigmaRho * sigmaRho);
      q.tangential = weight / (across * across);
    } else {
      q.radial = q.tangential = weight;
    }
    p.points.push_back(q);
  }
  return p;
}

// The elements of the refinement's parameters. A negative e is the same
// orbit as e > 0 with ω turned by 180° and periastron half a period later;
// e at or beyond 1 is computed at kEvaluatedEccentricity.
core::OrbitalElements elementsFrom(const Vector& v) {
  Real P = v[0], T0 = v[1], e = v[2], w = v[6];
  if (e < 0) {
    e = -e;
    w += 180;
    T0 += P / 2;
  }
  e = std::min(e, kEvaluatedEccentricity);
  return {static_cast<double>(P), static_cast<double>(T0), static_cast<double>(e), static_cast<double>(v[3]),
          static_cast<double>(v[4]), static_cast<double>(v[5]), static_cast<double>(w)};
}

// The whitened residuals, radial and tangential, of each point.
struct Residuals : Eigen::DenseFunctor<Real> {
  const std::vector<Point>& points;
  explicit Residuals(const std::vector<Point>& p) : DenseFunctor(7, static_cast<int>(2 * p.size())), points(p) {}

  int operator()(const InputType& v, ValueType& r) const {
    const core::PreparedOrbit orbit = core::prepareOrbit(elementsFrom(v));
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Point& q = points[k];
      const core::EphemerisPoint c = core::orbitPosition(orbit, q.t);
      const Real angle = Real{c.theta} * kRadian, rho = c.rho;
      const Real dx = q.x - rho * std::cos(angle), dy = q.y - rho * std::sin(angle);
      r[2 * k] = (dx * q.cosTheta + dy * q.sinTheta) * std::sqrt(q.radial);
      r[2 * k + 1] = (dy * q.cosTheta - dx * q.sinTheta) * std::sqrt(q.tangential);
    }
    return 0;
  }

  int df(const InputType& v, JacobianType& J) const {
    const core::OrbitalElements el = elementsFrom(v);
    // d(elements)/d(parameters) where e < 0 stands for the turned orbit.
    const bool turned = v[2] < 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Point& q = points[k];
      const core::PlaneDerivatives d = core::planeDerivatives(el, q.t);
      for (int j = 0; j < 7; ++j) {
        Real dx = d.dx[j], dy = d.dy[j];
        if (turned && j == 0) dx += d.dx[1] / 2, dy += d.dy[1] / 2;
        if (turned && j == 2) dx = -dx, dy = -dy;
        J(2 * k, j) = -(dx * q.cosTheta + dy * q.sinTheta) * std::sqrt(q.radial);
        J(2 * k + 1, j) = -(dy * q.cosTheta - dx * q.sinTheta) * std::sqrt(q.tangential);
      }
    }
    return 0;
  }
};

Real reduceDegrees(Real x) {
  x = std::fmod(x, Real{360});
  return x < 0 ? x + 360 : x;
}

// A node of the grid and its χ² with the best constants there.
struct Node {
  Real chiSquare = std::numeric_limits<Real>::infinity();
  double period = 0, periastronTime = 0, eccentricity = 0;
  ThieleInnes constants;
  int periodIndex = 0, eccentricityIndex = 0, phaseIndex = 0;
};

// The constants that fit the points best at (P, T0, e), by weighted linear
// least squares, and their χ²: the normal equations of the parameters
// (A, F, B, G), each point's weight matrix that of its radial and
// tangential weights.
Node solveNode(const std::vector<Point>& points, Real weightedSquares, double P, double T0, double e) {
  Eigen::Matrix<Real, 4, 4> N = Eigen::Matrix<Real, 4, 4>::Zero();
  Eigen::Matrix<Real, 4, 1> b = Eigen::Matrix<Real, 4, 1>::Zero();
  const Real root = std::sqrt(1 - Real{e} * e);
  for (const Point& q : points) {
    const Real M = 360 / Real{P} * (Real{q.t} - T0);
    const Real E = core::eccentricAnomaly(static_cast<double>(M), e) * kRadian;
    const Real X = std::cos(E) - e, Y = root * std::sin(E);
    const Real c = q.cosTheta, s = q.sinTheta;
    const Real wxx = q.radial * c * c + q.tangential * s * s, wyy = q.radial * s * s + q.tangential * c * c,
               wxy = (q.radial - q.tangential) * c * s;
    const Real XX = X * X, XY = X * Y, YY = Y * Y;
    N(0, 0) += wxx * XX, N(0, 1) += wxx * XY, N(1, 1) += wxx * YY;
    N(0, 2) += wxy * XX, N(0, 3) += wxy * XY, N(1, 2) += wxy * XY, N(1, 3) += wxy * YY;
    N(2, 2) += wyy * XX, N(2, 3) += wyy * XY, N(3, 3) += wyy * YY;
    const Real u = wxx * q.x + wxy * q.y, w = wxy * q.x + wyy * q.y;
    b[0] += u * X, b[1] += u * Y, b[2] += w * X, b[3] += w * Y;
  }
  N(1, 0) = N(0, 1), N(2, 0) = N(0, 2), N(3, 0) = N(0, 3), N(2, 1) = N(1, 2), N(3, 1) = N(1, 3), N(3, 2) = N(2, 3);
  Node node;
  node.period = P;
  node.periastronTime = T0;
  node.eccentricity = e;
  const Eigen::LDLT<Eigen::Matrix<Real, 4, 4>> ldlt(N);
  if (ldlt.info() != Eigen::Success) return node;
  const Eigen::Matrix<Real, 4, 1> p = ldlt.solve(b);
  const Real chi = weightedSquares - b.dot(p);
  if (!std::isfinite(chi)) return node;
  node.chiSquare = std::max(chi, Real{0});
  node.constants = {p[0], p[2], p[1], p[3]};
  return node;
}

// Whether two nodes lie next to each other on the grid (the phases go round).
bool neighbours(const Node& m, const Node& n) {
  const int phase = std::abs(m.phaseIndex - n.phaseIndex);
  return std::abs(m.periodIndex - n.periodIndex) <= 1 && std::abs(m.eccentricityIndex - n.eccentricityIndex) <= 1 &&
         std::min(phase, kPhases - phase) <= 1;
}

struct Refined {
  Vector parameters;
  Real chiSquare = std::numeric_limits<Real>::infinity();
};

Refined refine(const std::vector<Point>& points, const core::OrbitalElements& start) {
  Residuals residuals(points);
  Eigen::LevenbergMarquardt<Residuals> lm(residuals);
  lm.setMaxfev(2000);
  Refined r;
  r.parameters.resize(7);
  r.parameters << start.period, start.periastronTime, start.eccentricity, start.semiaxis, start.inclination,
      start.node, start.periastronLongitude;
  lm.minimize(r.parameters);
  Residuals::ValueType f(residuals.values());
  residuals(r.parameters, f);
  r.chiSquare = f.squaredNorm();
  if (!std::isfinite(r.chiSquare) || !r.parameters.allFinite()) r.chiSquare = std::numeric_limits<Real>::infinity();
  return r;
}

// The refined parameters as elements in their usual ranges, with what
// follows from them.
FitOutcome finish(const Points& p, const Refined& best) {
  const std::vector<Point>& points = p.points;
  if (!std::isfinite(best.chiSquare) || !(best.parameters[0] > 0) || !(best.parameters[3] != 0))
    return {std::nullopt, FitFailure{FitFailure::kUndetermined, points.size(), 0}};
  Vector v = best.parameters;
  if (v[2] < 0) v[2] = -v[2], v[6] += 180, v[1] += v[0] / 2;
  if (v[2] >= kHighestEccentricity)
    return {std::nullopt, FitFailure{FitFailure::kEccentricity, points.size(), static_cast<double>(v[2])}};
  if (v[3] < 0) v[3] = -v[3], v[5] += 180;  // −a is the orbit turned half round on the sky
  // i and 360° − i (or −i) give the same constants: i in 0-180°.
  v[4] = reduceDegrees(v[4]);
  if (v[4] > 180) v[4] = 360 - v[4];
  FittedOrbit o;
  v[5] = reduceDegrees(v[5]);
  if (v[5] >= 180) v[5] -= 180, v[6] += 180, o.nodeTurned = true;
  v[6] = reduceDegrees(v[6]);
  // The periastron passage nearest the mean epoch of the measures.
  Real mean = 0;
  for (const Point& q : points) mean += q.t;
  mean /= static_cast<Real>(points.size());
  v[1] += std::round((mean - v[1]) / v[0]) * v[0];

  Residuals residuals(points);
  Residuals::JacobianType J(residuals.values(), 7);
  Residuals::ValueType f(residuals.values());
  residuals(v, f);
  residuals.df(v, J);
  const Eigen::Matrix<Real, 7, 7> normal = J.transpose() * J;
  const Eigen::FullPivLU<Eigen::Matrix<Real, 7, 7>> lu(normal);
  if (!lu.isInvertible()) return {std::nullopt, FitFailure{FitFailure::kUndetermined, points.size(), 0}};
  o.count = points.size();
  o.freedom = 2 * points.size() - kElementCount;
  const Real chi = f.squaredNorm(), reduced = chi / static_cast<Real>(o.freedom);
  o.chiSquare = static_cast<double>(chi);
  o.reducedChiSquare = static_cast<double>(reduced);
  o.errorsScaled = p.scaled;
  // The inverse made symmetric again where its rounding left it not quite.
  const Eigen::Matrix<Real, 7, 7> inverse = lu.inverse();
  const Eigen::Matrix<Real, 7, 7> covariance =
      (inverse + inverse.transpose()) / 2 * (p.scaled ? reduced : Real{1});
  for (std::size_t j = 0; j < kElementCount; ++j) {
    if (!(covariance(j, j) > 0) || !std::isfinite(covariance(j, j)))
      return {std::nullopt, FitFailure{FitFailure::kUndetermined, points.size(), 0}};
    o.errors[j] = static_cast<double>(std::sqrt(covariance(j, j)));
  }
  for (std::size_t j = 0; j < kElementCount; ++j)
    for (std::size_t k = 0; k < kElementCount; ++k) {
      o.covariance[j][k] = static_cast<double>(covariance(j, k));
      o.correlation[j][k] = static_cast<double>(covariance(j, k) / std::sqrt(covariance(j, j) * covariance(k, k)));
    }
  o.elements = elementsFrom(v);
  const core::PreparedOrbit orbit = core::prepareOrbit(o.elements);
  Real thetaSquares = 0, rhoSquares = 0, first = points.front().t, last = first;
  for (const Point& q : points) {
    const core::EphemerisPoint c = core::orbitPosition(orbit, q.t);
    const Residual r = observedMinusComputed(q.theta, q.rho, c.theta, c.rho);
    thetaSquares += Real{r.theta} * r.theta;
    rhoSquares += Real{r.rho} * r.rho;
    first = std::min(first, Real{q.t});
    last = std::max(last, Real{q.t});
  }
  o.rmsTheta = static_cast<double>(std::sqrt(thetaSquares / static_cast<Real>(points.size())));
  o.rmsRho = static_cast<double>(std::sqrt(rhoSquares / static_cast<Real>(points.size())));
  o.span = static_cast<double>(last - first);
  o.periodBeyondSpan = Real{o.elements.period} > last - first;
  return {o, std::nullopt};
}

// The span of the points' epochs, or the failure of too few of them.
std::optional<FitFailure> tooFew(const std::vector<Point>& points) {
  if (points.size() < kFewestMeasures) return FitFailure{FitFailure::kTooFewMeasures, points.size(), 0};
  const auto [lo, hi] = std::minmax_element(points.begin(), points.end(),
                                            [](const Point& a, const Point& b) { return a.t < b.t; });
  if (!(hi->t > lo->t)) return FitFailure{FitFailure::kNoSpan, points.size(), 0};
  return std::nullopt;
}

}  // namespace

core::OrbitalElements elementsOf(const ThieleInnes& c, double period, double periastronTime, double eccentricity) {
  // A + G = a (1 + cos i) cos(ω + Ω), B − F = a (1 + cos i) sin(ω + Ω),
  // A − G = a (1 − cos i) cos(ω − Ω), −(B + F) = a (1 − cos i) sin(ω − Ω).
  const Real sum = std::atan2(c.B - c.F, c.A + c.G), difference = std::atan2(-(c.B + c.F), c.A - c.G);
  const Real plus = std::hypot(c.A + c.G, c.B - c.F), minus = std::hypot(c.A - c.G, c.B + c.F);
  const Real a = (plus + minus) / 2;
  const Real i = std::acos(std::clamp((plus - minus) / (plus + minus), Real{-1}, Real{1}));
  Real w = reduceDegrees((sum + difference) / 2 / kRadian), node = reduceDegrees((sum - difference) / 2 / kRadian);
  if (node >= 180) node -= 180, w = reduceDegrees(w + 180);
  return {period, periastronTime, eccentricity, static_cast<double>(a), static_cast<double>(i / kRadian),
          static_cast<double>(node), static_cast<double>(w)};
}

FitOutcome refineOrbit(const std::vector<Measure>& measures, const core::OrbitalElements& start) {
  const Points p = pointsOf(measures);
  if (const auto failure = tooFew(p.points)) return {std::nullopt, failure};
  return finish(p, refine(p.points, start));
}

FitOutcome fitOrbit(const std::vector<Measure>& measures, const std::optional<PeriodRange>& periods) {
  const Points p = pointsOf(measures);
  const std::vector<Point>& points = p.points;
  if (const auto failure = tooFew(points)) return {std::nullopt, failure};
  Real first = points.front().t, last = first;
  for (const Point& q : points) first = std::min(first, Real{q.t}), last = std::max(last, Real{q.t});
  const Real span = last - first;
  PeriodRange range{static_cast<double>(span * kShortestSearchedSpan), static_cast<double>(span * kLongestSearchedSpan)};
  if (periods) {
    range = *periods;
    if (!std::isfinite(range.shortest) || !std::isfinite(range.longest) || !(range.shortest < range.longest) ||
        range.shortest < core::kShortestPeriod)
      return {std::nullopt, FitFailure{FitFailure::kBadPeriodRange, points.size(), 0}};
  }
  // Σ of each point's squared place, weighted along and across the radius.
  Real weightedSquares = 0;
  for (const Point& q : points) {
    const Real along = q.x * q.cosTheta + q.y * q.sinTheta, across = q.y * q.cosTheta - q.x * q.sinTheta;
    weightedSquares += q.radial * along * along + q.tangential * across * across;
  }

  std::vector<double> gridPeriods;
  for (Real P = range.shortest; P <= range.longest * (1 + 1e-12L);
       P *= std::exp(std::min(kPhaseStep * P / span, kLongestLogStep))) {
    if (gridPeriods.size() == kMostGridPeriods)
      return {std::nullopt, FitFailure{FitFailure::kSearchTooWide, points.size(), 0}};
    gridPeriods.push_back(static_cast<double>(P));
  }
  const int lastPeriodIndex = static_cast<int>(gridPeriods.size()) - 1;
  // The periods are shared out among the workers, each keeping its nodes;
  // all are then put in one order, whatever the workers' number.
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, kWorkers);
  std::vector<std::vector<Node>> found(workers);
  {
    std::vector<std::jthread> threads;
    for (unsigned w = 0; w < workers; ++w)
      threads.emplace_back([&, w] {
        for (std::size_t index = w; index < gridPeriods.size(); index += workers) {
          const Real P = gridPeriods[index];
          for (int k = 0; k < static_cast<int>(std::size(kEccentricities)); ++k)
            for (int j = 0; j < kPhases; ++j) {
              Node n = solveNode(points, weightedSquares, static_cast<double>(P),
                                 static_cast<double>(first + P * j / kPhases), kEccentricities[k]);
              n.periodIndex = static_cast<int>(index);
              n.eccentricityIndex = k;
              n.phaseIndex = j;
              if (std::isfinite(n.chiSquare)) found[w].push_back(n);
            }
        }
      });
  }
  std::vector<Node> nodes;
  for (const auto& f : found) nodes.insert(nodes.end(), f.begin(), f.end());
  std::sort(nodes.begin(), nodes.end(), [](const Node& m, const Node& n) {
    if (m.chiSquare != n.chiSquare) return m.chiSquare < n.chiSquare;
    return std::tie(m.periodIndex, m.eccentricityIndex, m.phaseIndex) <
           std::tie(n.periodIndex, n.eccentricityIndex, n.phaseIndex);
  });
  std::vector<Node> starts;
  for (const Node& n : nodes) {
    if (starts.size() == kStarts) break;
    if (std::none_of(starts.begin(), starts.end(), [&](const Node& s) { return neighbours(s, n); }))
      starts.push_back(n);
  }
  if (starts.empty()) return {std::nullopt, FitFailure{FitFailure::kUndetermined, points.size(), 0}};

  Refined best;
  for (const Node& n : starts) {
    const Refined r = refine(points, elementsOf(n.constants, n.period, n.periastronTime, n.eccentricity));
    if (r.chiSquare < best.chiSquare) best = r;
  }
  FitOutcome outcome = finish(p, best);
  if (outcome.orbit) {
    outcome.orbit->searched = range;
    outcome.orbit->periodAtSearchEdge = starts.front().periodIndex == 0 || starts.front().periodIndex == lastPeriodIndex;
  }
  return outcome;
}

}  // namespace measures
