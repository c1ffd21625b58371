// Position of the companion of a visual binary on the sky at an epoch, from
// the seven classical elements: mean motion, mean anomaly, Kepler's equation
// by Newton's iteration, true anomaly, radius vector, and the projection
// through the inclination, the node and the longitude of periastron.
//
// Every angle is in degrees; radians occur only inside the four angle
// functions. Arithmetic is carried in x87 extended precision and each named
// quantity is rounded to double where it is stored.
#pragma once

#include <span>
#include <string>

#include "core/orbit.h"

namespace core {

constexpr int kNewtonPassLimit = 50;  // plain Newton needs at most 10 passes up to e = 0.97

// sin((x·π)/180), cos((x·π)/180): x multiplied by π first, then divided by
// 180. The values are exactly those of sinl and cosl of that extended
// argument, rounded to double (core/angles.cpp: most are computed by the
// program's own reduction, table and series, under a proof that they round
// to the same double; the library computes the rest). Each computes only its
// own value.
double sinDeg(double x);
double cosDeg(double x);
// sinDeg(x) and cosDeg(x) at once.
struct SinCos {
  double sin, cos;
};
SinCos sinCosDeg(double x);
// sinDeg(x) / cosDeg(x), both already rounded to double.
double tanDeg(double x);
// (x·180)/π.
double radToDeg(double x);
// The eccentricity in degrees, e° = (e·180)/π, extended as Kepler's equation
// takes it.
long double eccentricityInDegrees(double e);
// The principal arctangent of the extended y, in radians: exactly atanl(y)
// rounded to double (core/angles.cpp: mostly by the program's own table and
// series, under a proof of the rounding, else by the library).
double arctangent(long double y);

// Eccentric anomaly E (degrees) from the mean anomaly M (degrees, any number
// of revolutions) and the eccentricity e (0 <= e < 1), by Newton's iteration
// on Kepler's equation written in degrees, M = E − e°·sin E with e° = e·180/π,
// started at E = M and stopped when two passes differ by less than 1e-7°. When
// the plain iteration has not settled within kNewtonPassLimit passes (only
// above e ≈ 0.97) a safeguarded solver takes over. passes, when given,
// receives the number of Newton passes made.
double eccentricAnomaly(double meanAnomaly, double eccentricity, int* passes = nullptr);

// θ brought to at most 360° by whole turns, as repeated subtraction of 360
// would bring it, but in a bounded number of steps for any θ.
double reduceTurns(double theta);

// The elements with what stays the same at every epoch, computed once where
// a run is prepared, so that the solver keeps nothing between calls. Each is
// the very value the method forms at every epoch (the same operations on the
// same elements), held as it enters the arithmetic.
struct PreparedOrbit {
  core::OrbitalElements elements;
  double cosInclination;         // cosDeg(i)
  double meanMotion;             // 360/P, stored
  long double anomalyFactor;     // √((1+e)/(1−e)), extended
  long double eccentricDegrees;  // e° = (e·180)/π, extended
};
PreparedOrbit prepareOrbit(const core::OrbitalElements& elements);

// The elements the solver gives finite places for at every epoch from
// -100000 to 100000: P ≠ 0 and 0 ≤ e < 1, and (so that the mean anomaly
// n·(t − T0), with n = 360/P, and ρ, at most |a|·(1 + e), stay far inside
// the double range) |P| at least kShortestPeriod, |T0| at most
// kFarthestPeriastron and |a| at most kWidestSemiaxis. Any finite i, Ω, ω.
inline constexpr double kShortestPeriod = 1e-6;     // years: half a minute
inline constexpr double kFarthestPeriastron = 1e6;  // years
inline constexpr double kWidestSemiaxis = 1e6;      // arcseconds
enum class ElementsProblem {
  kNone,
  kNotFinite,           // an element is no finite number
  kPeriodZero,
  kEccentricity,        // not from 0 to below 1
  kPeriodTooShort,
  kPeriastronTooFar,
  kSemiaxisTooWide,
};
ElementsProblem elementsProblem(const core::OrbitalElements& elements);
// The problem in words ("the period is 0", "the period 1e-09 y is shorter
// than 1e-06 y"); empty for kNone.
std::string elementsProblemText(const core::OrbitalElements& elements);

// ρ (arcseconds, never negative) and θ (degrees) at epoch t (decimal year).
// Expects P ≠ 0 and 0 ≤ e < 1; checks nothing. Where v + ω is an odd
// multiple of 90° (|cos(v + ω)| below 1e-9) the companion lies on the line
// at 90° to the node: ρ = |r·sin(v + ω)·cos i| and θ = Ω ± 90° by the sign of
// that product.
core::EphemerisPoint orbitPosition(const PreparedOrbit& orbit, double t);
// The same for elements not yet prepared.
core::EphemerisPoint orbitPosition(const core::OrbitalElements& elements, double t);
// orbitPosition at each of the epochs, into points (of the same size): the
// same values, computed several epochs side by side.
void orbitPositions(const PreparedOrbit& orbit, std::span<const double> epochs, std::span<core::EphemerisPoint> points);

}  // namespace core
