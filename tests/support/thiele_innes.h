// The tests' own orbit solver, written apart from the program's: the
// position from the Thiele-Innes constants A, B, F, G and Newton's iteration
// on Kepler's equation in radians from a safe start, all in extended precision. It follows a
// different route (rectangular coordinates, atan2, no quadrant rules), so
// agreement with the program within a tolerance is evidence, not an echo.
#pragma once

#include <cmath>

namespace testsupport {

struct SkyPosition {
  double rho;    // arcseconds
  double theta;  // degrees, 0 to 360
};

// el holds P (years), T0 (decimal year), e, a (arcseconds), i, Omega, omega
// (degrees); t is the epoch (decimal year).
inline SkyPosition thieleInnesPosition(const double el[7], double t) {
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double rad = pi / 180;
  const long double P = el[0], T = el[1], e = el[2], a = el[3];
  const long double i = el[4] * rad, node = el[5] * rad, w = el[6] * rad;
  long double M = std::fmod(2 * pi * (t - T) / P, 2 * pi);
  if (M < 0) M += 2 * pi;
  // Started at pi, Newton's iteration converges for every M in [0, 2pi) and
  // every e below 1 (Charles and Tatum, Celest. Mech. 69, 357, 1998).
  long double E = pi;
  for (int k = 0; k < 100; ++k) {
    const long double dE = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    E -= dE;
    if (std::fabs(dE) < 1e-15L) break;
  }
  const long double A = a * (std::cos(w) * std::cos(node) - std::sin(w) * std::sin(node) * std::cos(i));
  const long double B = a * (std::cos(w) * std::sin(node) + std::sin(w) * std::cos(node) * std::cos(i));
  const long double F = a * (-std::sin(w) * std::cos(node) - std::cos(w) * std::sin(node) * std::cos(i));
  const long double G = a * (-std::sin(w) * std::sin(node) + std::cos(w) * std::cos(node) * std::cos(i));
  const long double X = std::cos(E) - e, Y = std::sqrt(1 - e * e) * std::sin(E);
  const long double x = A * X + F * Y, y = B * X + G * Y;
  long double theta = std::atan2(y, x) / rad;
  if (theta < 0) theta += 360;
  return {static_cast<double>(std::hypot(x, y)), static_cast<double>(theta)};
}

}  // namespace testsupport
