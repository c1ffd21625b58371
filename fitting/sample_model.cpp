/*
 * Computes the χ² of one orbit against visual places and radial velocities, each in two forms:
 * through the visual model and velocityShape, or in double precision on solveKepler. The fast form
 * for places has unitOrbit turn epochs into unit-orbit coordinates, which fastChiSquareOf maps to
 * the sky and compares with the points. Both velocity forms share computedVelocity and differ in
 * the source of the shape and the precision of the sum. The eccentricity must be below 1 and the
 * period nonzero.
 */
#include "fitting/sample_model.h"

#include <cmath>
#include <vector>

#include "fitting/combined_model.h"
#include "fitting/radial_velocity.h"
#include "fitting/visual_model.h"

namespace fitting {

namespace {

struct Anomaly {
  double E, sinE, cosE;
};

// M within −π to π, the start of Danby (1987), then Halley's iteration,
// whose third order takes it from a step below kLastStep to the double's
// precision (C step³, C of order 1): sin E and cos E are then carried
// through the last step to second order, their error below kLastStep³/6.
constexpr double kLastStep = 3e-5;
Anomaly solveKepler(double M, double e) {
  constexpr double kPi = 3.14159265358979323846;
  // Whole turns come off, leaving M from −π up to π: 4 becomes 4 − 2π = −2.283.
  M -= 2 * kPi * std::floor((M + kPi) / (2 * kPi));
  double E = M + (M >= 0 ? 0.85 : -0.85) * e;
  for (int pass = 0; pass < 40; ++pass) {
    const double sinE = std::sin(E), cosE = std::cos(E), s = e * sinE, c = e * cosE;
    const double f = E - s - M, df = 1 - c;
    // s is also the second derivative of f, which adds Halley's correction to Newton's f / df; df
    // is at least 1 − e, so positive.
    const double step = f / (df - 0.5 * f * s / df);
    E -= step;
    if (std::fabs(step) < kLastStep) {
      // sinE and cosE still belong to E before the step, so the angle-difference formulas carry
      // them to the new E without another sine and cosine: half stands for cos(step), third for
      // sin(step).
      const double half = 1 - step * step / 2, third = step * (1 - step * step / 6);
      return {E, sinE * half - cosE * third, cosE * half + sinE * third};
    }
  }
  // Reached when 40 passes bring no small enough step, as with a NaN, for which the comparison is
  // false.
  return {E, std::sin(E), std::cos(E)};
}

}  // namespace

double eccentricAnomalyFast(double M, double e) { return solveKepler(M, e).E; }

void unitOrbit(std::span<const double> epochs, double period, double periastronTime, double eccentricity,
               std::span<double> X, std::span<double> Y) {
  constexpr double kTurn = 2 * 3.14159265358979323846;
  const double root = std::sqrt(1 - eccentricity * eccentricity), turn = kTurn / period;
  for (std::size_t k = 0; k < epochs.size(); ++k) {
    const Anomaly a = solveKepler(turn * (epochs[k] - periastronTime), eccentricity);
    X[k] = a.cosE - eccentricity;
    Y[k] = root * a.sinE;
  }
}

double fastChiSquareOf(const Problem& problem, const core::OrbitalElements& el, std::span<double> X,
                       std::span<double> Y) {
  constexpr double kRadian = 3.14159265358979323846 / 180;
  const std::vector<Point>& points = problem.points;
  thread_local std::vector<double> epochs;
  epochs.resize(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) epochs[k] = points[k].t;
  unitOrbit(epochs, el.period, el.periastronTime, el.eccentricity, X, Y);
  const double w = el.periastronLongitude * kRadian, n = el.node * kRadian, ci = std::cos(el.inclination * kRadian);
  const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(n), sn = std::sin(n), a = el.semiaxis;
  // A and B carry X to the sky, F and G carry Y. At inclination 0 they are a plain turn by ω + Ω:
  // 30° and 60° give A = 0, B = a, F = −a, G = 0.
  const double A = a * (cw * cn - sw * sn * ci), B = a * (cw * sn + sw * cn * ci);
  const double F = a * (-sw * cn - cw * sn * ci), G = a * (-sw * sn + cw * cn * ci);
  double sum = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const Point& q = points[k];
    const double dx = static_cast<double>(q.x) - (A * X[k] + F * Y[k]), dy = static_cast<double>(q.y) - (B * X[k] + G * Y[k]);
    const double c = static_cast<double>(q.cosTheta), s = static_cast<double>(q.sinTheta);
    // The difference is turned into parts along and across the direction θ, because each has its
    // own weight.
    const double along = dx * c + dy * s, across = dy * c - dx * s;
    sum += static_cast<double>(q.radial) * along * along + static_cast<double>(q.tangential) * across * across;
  }
  return sum;
}

double chiSquareOf(const Problem& problem, const core::OrbitalElements& elements) {
  const VisualModel model;
  Vector r(model.residualCount(problem));
  model.residuals(problem, model.parametersOf(elements), r);
  return static_cast<double>(r.squaredNorm());
}

namespace {

// The velocity the values v give q against the shape of the orbit there.
double computedVelocity(const VelocityLayout& l, const double* v, const VelocityPoint& q, double shape) {
  // Layout indices count the seven elements first, while v begins after them: index 7 is v[0].
  // Instrument 0 has no offset.
  double x = v[l.gamma - 7];
  if (q.instrument > 0) x += v[l.firstOffset - 7 + static_cast<Eigen::Index>(q.instrument) - 1];
  // The two stars move oppositely about γ: with γ = 3, K1 = 10, K2 = 8 and shape 0.5, A gets −2
  // and B gets 7.
  return q.ofB ? x + v[l.k2 - 7] * shape : x - v[l.k1 - 7] * shape;
}

}  // namespace

double velocityChiSquareOf(const Problem& problem, const core::OrbitalElements& elements, const double* velocity) {
  const VelocityLayout l = layoutOf(problem.velocities);
  core::Real chi = 0;
  for (const VelocityPoint& q : problem.velocities.points) {
    const auto shape = static_cast<double>(velocityShape(elements, q.t).value);
    const core::Real r = q.velocity - core::Real{computedVelocity(l, velocity, q, shape)};
    chi += r * r * q.weight;
  }
  return static_cast<double>(chi);
}

double fastVelocityChiSquareOf(const Problem& problem, const core::OrbitalElements& el, const double* velocity) {
  constexpr double kPi = 3.14159265358979323846;
  const VelocityLayout l = layoutOf(problem.velocities);
  const double e = el.eccentricity, root = std::sqrt(1 - e * e), w = el.periastronLongitude * kPi / 180;
  const double cosW = std::cos(w), sinW = std::sin(w);
  double chi = 0;
  for (const VelocityPoint& q : problem.velocities.points) {
    // cos(ν + ω) + e cos ω, with cos ν = (cos E − e)/r and sin ν =
    // √(1 − e²) sin E / r, r = 1 − e cos E.
    const Anomaly a = solveKepler(2 * kPi * (q.t - el.periastronTime) / el.period, e);
    const double r = 1 - e * a.cosE;
    // At periastron E = 0, so the fraction is cos ω and the shape (1 + e) cos ω.
    const double shape = ((a.cosE - e) * cosW - root * a.sinE * sinW) / r + e * cosW;
    const double d = static_cast<double>(q.velocity) - computedVelocity(l, velocity, q, shape);
    chi += d * d * static_cast<double>(q.weight);
  }
  return chi;
}

}  // namespace fitting
