#include "core/position_errors.h"

#include <algorithm>
#include <cmath>

#include "core/extended_real.h"
#include "core/solver.h"

namespace core {
namespace {

constexpr Real kRadian = kPi / 180;  // a degree in radians

// The position x (north) and y (east) in the plane of the sky and its
// derivatives with respect to one element.
struct Plane {
  Real x = 0, y = 0;
};

Real squared(Real v) { return v * v; }

}  // namespace

bool hasUncertainties(const ElementUncertainties& u) {
  return u.period || u.periastronTime || u.eccentricity || u.semiaxis || u.inclination || u.node ||
         u.periastronLongitude;
}

PlaneDerivatives planeDerivatives(const OrbitalElements& el, double t) {
  const Real P = el.period, T0 = el.periastronTime, e = el.eccentricity, a = el.semiaxis;
  const Real i = el.inclination * kRadian, node = el.node * kRadian, w = el.periastronLongitude * kRadian;
  // Kepler's equation as the solver solves it (degrees), then in radians.
  const Real meanDegrees = 360 / P * (Real{t} - T0);
  const Real E = eccentricAnomaly(static_cast<double>(meanDegrees), el.eccentricity) * kRadian;
  const Real sE = std::sin(E), cE = std::cos(E), root = std::sqrt(1 - e * e);
  const Real X = cE - e, Y = root * sE;
  // The Thiele-Innes constants, a included, and their derivatives in i, Ω, ω.
  const Real cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node), ci = std::cos(i),
             si = std::sin(i);
  const Real A = a * (cw * cn - sw * sn * ci), B = a * (cw * sn + sw * cn * ci);
  const Real F = a * (-sw * cn - cw * sn * ci), G = a * (-sw * sn + cw * cn * ci);
  const Plane at{A * X + F * Y, B * X + G * Y};

  // ∂(x, y) for each element; X and Y move with E (through M and e) and e.
  const Real dEdM = 1 / (1 - e * cE);  // M in radians
  const auto alongE = [&](Real dE, Real dXe, Real dYe) {
    const Real dX = -sE * dE + dXe, dY = root * cE * dE + dYe;
    return Plane{A * dX + F * dY, B * dX + G * dY};
  };
  const Real twoPi = 2 * kPi;
  const Plane dP = alongE(dEdM * (-twoPi * (Real{t} - T0) / (P * P)), 0, 0);
  const Plane dT0 = alongE(dEdM * (-twoPi / P), 0, 0);
  const Plane de = alongE(dEdM * sE, -1, -e / root * sE);
  const Plane da{at.x / a, at.y / a};
  const Plane di{(sw * sn * si) * a * X + (cw * sn * si) * a * Y, (-sw * cn * si) * a * X + (-cw * cn * si) * a * Y};
  // A rotation of the node turns the whole orbit on the sky.
  const Plane dnode{-at.y, at.x};
  const Plane dw{a * (-sw * cn - cw * sn * ci) * X + a * (-cw * cn + sw * sn * ci) * Y,
                 a * (-sw * sn + cw * cn * ci) * X + a * (-cw * sn - sw * cn * ci) * Y};
  PlaneDerivatives d;
  d.x = at.x;
  d.y = at.y;
  const Plane* const each[7] = {&dP, &dT0, &de, &da, &di, &dnode, &dw};
  const Real unit[7] = {1, 1, 1, 1, kRadian, kRadian, kRadian};  // the angles per degree
  for (int k = 0; k < 7; ++k) {
    d.dx[k] = each[k]->x * unit[k];
    d.dy[k] = each[k]->y * unit[k];
  }
  return d;
}

namespace {

// The gradients of ρ (arcseconds) and θ (radians) in the elements, from
// those of x and y: dρ = (x dx + y dy)/ρ, dθ = (x dy − y dx)/ρ². None at
// the primary, where θ has none.
struct Gradients {
  std::array<Real, 7> rho{}, theta{};
  bool defined = false;
};
Gradients gradients(const PlaneDerivatives& d) {
  Gradients g;
  const Real rho2 = d.x * d.x + d.y * d.y, rho = std::sqrt(rho2);
  if (rho2 == 0) return g;
  for (int k = 0; k < 7; ++k) {
    g.rho[k] = (d.x * d.dx[k] + d.y * d.dy[k]) / rho;
    g.theta[k] = (d.x * d.dy[k] - d.y * d.dx[k]) / rho2;
  }
  g.defined = true;
  return g;
}

}  // namespace

PositionErrors correlatedPositionErrors(const OrbitalElements& el, const ElementCovariance& c, double t) {
  const Gradients g = gradients(planeDerivatives(el, t));
  if (!g.defined) return {};
  Real varRho = 0, varTheta = 0;
  for (int j = 0; j < 7; ++j)
    for (int k = 0; k < 7; ++k) {
      varRho += g.rho[j] * Real{c[j][k]} * g.rho[k];
      varTheta += g.theta[j] * Real{c[j][k]} * g.theta[k];
    }
  // A covariance rounded to doubles may leave a variance a hair below 0.
  return {static_cast<double>(std::sqrt(std::max(varRho, Real{0}))),
          static_cast<double>(std::sqrt(std::max(varTheta, Real{0})) / kRadian)};
}

PositionErrors positionErrors(const OrbitalElements& el, const ElementUncertainties& u, double t) {
  const Gradients g = gradients(planeDerivatives(el, t));
  Real varRho = 0, varTheta = 0;  // θ in radians
  const auto add = [&](const std::optional<double>& sigma, int k) {
    if (!sigma || !g.defined) return;
    const Real s = Real{*sigma};
    varRho += squared(g.rho[k] * s);
    varTheta += squared(g.theta[k] * s);
  };
  add(u.period, 0);
  add(u.periastronTime, 1);
  add(u.eccentricity, 2);
  add(u.semiaxis, 3);
  add(u.inclination, 4);
  add(u.node, 5);
  add(u.periastronLongitude, 6);
  return {static_cast<double>(std::sqrt(varRho)), static_cast<double>(std::sqrt(varTheta) / kRadian)};
}

}  // namespace core
