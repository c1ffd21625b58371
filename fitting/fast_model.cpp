#include "fitting/fast_model.h"

#include <algorithm>
#include <cmath>

#include "fitting/grid_sums.h"
#include "fitting/visual_model.h"

namespace fitting {
namespace {

constexpr double kPi = 3.141592653589793, kRadian = kPi / 180;

typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));
typedef long long Whole __attribute__((vector_size(kLanes * sizeof(long long))));

// The lanes' helpers are inlined where they are used: no vector crosses a
// call, so the ABI of passing one (of which GCC warns) is none of theirs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

// Sine and cosine of x in each lane: x less the nearest multiple k of π/2
// (π/2 in three parts, Cody and Waite), so |r| ≤ π/4, then the Taylor
// series of sin r to r¹⁵ and of cos r to r¹⁶ (their next terms below 1e-17
// there), turned by k quarters.
[[gnu::always_inline]] inline void sinCos(Lanes x, Lanes& s, Lanes& c) {
  constexpr double kHalfPi1 = 1.5707963267341256, kHalfPi2 = 6.077100506506192e-11, kHalfPi3 = 2.0222662487959506e-21;
  Lanes k = x * (2 / kPi);
  for (std::size_t l = 0; l < kLanes; ++l) k[l] = std::nearbyint(k[l]);
  const Lanes r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3, r2 = r * r;
  const Lanes zero{};
  Lanes sr = zero + 1.0 / 1307674368000, cr = zero + 1.0 / 20922789888000;
  sr = sr * r2 - 1.0 / 6227020800, cr = cr * r2 - 1.0 / 87178291200;
  sr = sr * r2 + 1.0 / 39916800, cr = cr * r2 + 1.0 / 479001600;
  sr = sr * r2 - 1.0 / 362880, cr = cr * r2 - 1.0 / 3628800;
  sr = sr * r2 + 1.0 / 5040, cr = cr * r2 + 1.0 / 40320;
  sr = sr * r2 - 1.0 / 120, cr = cr * r2 - 1.0 / 720;
  sr = sr * r2 + 1.0 / 6, cr = cr * r2 + 1.0 / 24;
  sr = r - r * r2 * sr;
  cr = 1 - r2 * (0.5 - r2 * cr);
  const Whole q = __builtin_convertvector(k, Whole) & 3;
  s = q == 0 ? sr : q == 1 ? cr : q == 2 ? -sr : -cr;
  c = q == 0 ? cr : q == 1 ? -sr : q == 2 ? -cr : sr;
}

[[gnu::always_inline]] inline Lanes loadLanes(const double* p, std::size_t n) {
  Lanes v{};
  for (std::size_t l = 0; l < n; ++l) v[l] = p[l];
  return v;
}

// Newton's iterations on E − e sin E = M from Danby's start M + 0.85 e
// (the sign of sin M), which converge for every e below 1; they end when
// every lane's step is below kAnomalySettled, or after kMostIterations.
constexpr double kAnomalySettled = 1e-13;
constexpr int kMostIterations = 60;

void lanesOfPlaces(const FastOrbit& o, const double* t, std::size_t n, double* x, double* y, double* anomaly) {
  const Lanes times = loadLanes(t, n);
  Lanes M = (times - o.periastronTime) * o.motion;
  for (std::size_t l = 0; l < kLanes; ++l) M[l] = std::remainder(M[l], 2 * kPi);
  Lanes sinM, cosM;
  sinCos(M, sinM, cosM);
  const Lanes kick = Lanes{} + 0.85 * o.eccentricity;
  Lanes E = M + (sinM < 0 ? -kick : kick);
  Lanes s, c;
  for (int k = 0; k < kMostIterations; ++k) {
    sinCos(E, s, c);
    const Lanes step = (E - o.eccentricity * s - M) / (1 - o.eccentricity * c);
    E -= step;
    bool settled = true;
    for (std::size_t l = 0; l < kLanes; ++l) settled = settled && std::fabs(step[l]) < kAnomalySettled;
    if (settled) break;
  }
  sinCos(E, s, c);
  const Lanes X = c - o.eccentricity, Y = o.root * s;
  const Lanes px = o.A * X + o.F * Y, py = o.B * X + o.G * Y;
  for (std::size_t l = 0; l < n; ++l) {
    x[l] = px[l], y[l] = py[l];
    if (anomaly) anomaly[l] = E[l];
  }
}

#pragma GCC diagnostic pop

// The residuals of one point against the place (x, y): along and across
// the radius, each times the root of its weight.
struct PointResidual {
  double along, across;
};
PointResidual residualOf(const Point& q, double x, double y) {
  const double dx = static_cast<double>(q.x) - x, dy = static_cast<double>(q.y) - y;
  const double c = static_cast<double>(q.cosTheta), s = static_cast<double>(q.sinTheta);
  return {(dx * c + dy * s) * std::sqrt(static_cast<double>(q.radial)),
          (dy * c - dx * s) * std::sqrt(static_cast<double>(q.tangential))};
}

// The places of the problem's points at the elements.
void placesOfPoints(const Problem& p, const FastOrbit& o, std::vector<double>& x, std::vector<double>& y,
                    std::vector<double>* anomaly = nullptr) {
  const std::size_t n = p.points.size();
  std::vector<double> t(n);
  for (std::size_t k = 0; k < n; ++k) t[k] = p.points[k].t;
  x.resize(n), y.resize(n);
  if (anomaly) anomaly->resize(n);
  fastPlaces(o, t.data(), n, x.data(), y.data(), anomaly ? anomaly->data() : nullptr);
}

}  // namespace

FastOrbit fastOrbitOf(const core::OrbitalElements& el) {
  FastOrbit o;
  o.motion = 2 * kPi / el.period;
  o.periastronTime = el.periastronTime;
  o.eccentricity = el.eccentricity;
  o.root = std::sqrt(1 - el.eccentricity * el.eccentricity);
  const double w = el.periastronLongitude * kRadian, node = el.node * kRadian, i = el.inclination * kRadian;
  const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node), ci = std::cos(i);
  o.A = el.semiaxis * (cw * cn - sw * sn * ci);
  o.B = el.semiaxis * (cw * sn + sw * cn * ci);
  o.F = el.semiaxis * (-sw * cn - cw * sn * ci);
  o.G = el.semiaxis * (-sw * sn + cw * cn * ci);
  return o;
}

void fastPlaces(const FastOrbit& orbit, const double* t, std::size_t count, double* x, double* y, double* anomaly) {
  for (std::size_t k = 0; k < count; k += kLanes)
    lanesOfPlaces(orbit, t + k, std::min(kLanes, count - k), x + k, y + k, anomaly ? anomaly + k : nullptr);
}

double fastChiSquare(const Problem& p, const core::OrbitalElements& elements) {
  std::vector<double> x, y;
  placesOfPoints(p, fastOrbitOf(elements), x, y);
  double chi = 0;
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    const PointResidual r = residualOf(p.points[k], x[k], y[k]);
    chi += r.along * r.along + r.across * r.across;
  }
  return chi;
}

Vector FastVisualModel::parametersOf(const core::OrbitalElements& e) const { return VisualModel().parametersOf(e); }

core::OrbitalElements FastVisualModel::elementsOf(const Vector& v) const { return VisualModel().elementsOf(v); }

Eigen::Index FastVisualModel::residualCount(const Problem& p) const { return VisualModel().residualCount(p); }

std::vector<core::Real> FastVisualModel::pointSquares(const Problem& p, const Vector& r) const {
  return VisualModel().pointSquares(p, r);
}

void FastVisualModel::residuals(const Problem& p, const Vector& v, Vector& r) const {
  std::vector<double> x, y;
  placesOfPoints(p, fastOrbitOf(elementsOf(v)), x, y);
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    const PointResidual f = residualOf(p.points[k], x[k], y[k]);
    const auto row = static_cast<Eigen::Index>(2 * k);
    r[row] = f.along, r[row + 1] = f.across;
  }
}

void FastVisualModel::jacobian(const Problem& p, const Vector& v, Matrix& J) const {
  const core::OrbitalElements el = elementsOf(v);
  const FastOrbit o = fastOrbitOf(el);
  std::vector<double> x, y, anomaly;
  placesOfPoints(p, o, x, y, &anomaly);
  const bool turned = v[2] < 0;  // e < 0 stands for the orbit turned (visual_model.h)
  const double e = o.eccentricity, a = el.semiaxis, si = std::sin(el.inclination * kRadian);
  const double w = el.periastronLongitude * kRadian, node = el.node * kRadian;
  const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node);
  // The constants' derivatives by i, Ω and ω (per radian).
  const double Ai = a * sw * sn * si, Bi = -a * sw * cn * si, Fi = a * cw * sn * si, Gi = -a * cw * cn * si;
  for (std::size_t k = 0; k < p.points.size(); ++k) {
    const Point& q = p.points[k];
    const double E = anomaly[k], sE = std::sin(E), cE = std::cos(E), d = 1 - e * cE;
    const double X = cE - e, Y = o.root * sE;
    // X and Y by the mean anomaly and by e (M held).
    const double XM = -sE / d, YM = o.root * cE / d;
    const double Xe = -sE * sE / d - 1, Ye = -e / o.root * sE + o.root * cE * sE / d;
    const double M = (q.t - el.periastronTime) * o.motion;
    const double MP = -M / el.period, MT = -o.motion;
    double dx[7], dy[7];
    dx[0] = (o.A * XM + o.F * YM) * MP, dy[0] = (o.B * XM + o.G * YM) * MP;
    dx[1] = (o.A * XM + o.F * YM) * MT, dy[1] = (o.B * XM + o.G * YM) * MT;
    dx[2] = o.A * Xe + o.F * Ye, dy[2] = o.B * Xe + o.G * Ye;
    dx[3] = x[k] / a, dy[3] = y[k] / a;
    dx[4] = (Ai * X + Fi * Y) * kRadian, dy[4] = (Bi * X + Gi * Y) * kRadian;
    dx[5] = (-o.B * X - o.G * Y) * kRadian, dy[5] = (o.A * X + o.F * Y) * kRadian;
    dx[6] = (o.F * X - o.A * Y) * kRadian, dy[6] = (o.G * X - o.B * Y) * kRadian;
    const double c = static_cast<double>(q.cosTheta), s = static_cast<double>(q.sinTheta);
    const double radial = std::sqrt(static_cast<double>(q.radial)), across = std::sqrt(static_cast<double>(q.tangential));
    const auto row = static_cast<Eigen::Index>(2 * k);
    for (int j = 0; j < 7; ++j) {
      double gx = dx[j], gy = dy[j];
      if (turned && j == 0) gx += dx[1] / 2, gy += dy[1] / 2;
      if (turned && j == 2) gx = -gx, gy = -gy;
      J(row, j) = -(gx * c + gy * s) * radial;
      J(row + 1, j) = -(gy * c - gx * s) * across;
    }
  }
}

}  // namespace fitting
