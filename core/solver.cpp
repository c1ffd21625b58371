#include "core/solver.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/angle_wrap.h"
#include "core/extended_real.h"
#include "text/number_text.h"

namespace core {
namespace {

// Inside the positions and the iteration every quantity is formed as a Real
// and stored() rounds it where the method stores it; a stored value may be
// held in a double and enters every expression as a Real again. Angle
// functions take doubles (their argument is rounded to double first, as the
// method says) and their values enter the arithmetic as Reals at once.
using core::kPi;
using core::Real;
using core::stored;

constexpr Real kTolerance = 1e-7L;  // degrees, between two passes of Newton's iteration
// A |cos(v + ω)| below this (v + ω within about 6e-8° of an odd multiple of
// 90°) is taken for the rounding residue of such a multiple, where the
// projection's quotients would be 0/0.
constexpr Real kResidueCosine = 1e-9L;

// The safeguarded solver behind Newton's iteration: Kepler's equation for M
// reduced to one revolution, [0°, 360°), where the root lies in
// [M − e°, M + e°] ∩ [0°, 360°] because E − e°·sin E − M rises monotonically.
// Newton steps that leave the bracket are replaced by bisection, so it ends
// in a bounded number of steps for every 0 <= e < 1. The revolutions are added
// back at the end.
double safeguardedAnomaly(double meanAnomaly, double e) {
  if (!std::isfinite(meanAnomaly)) return std::numeric_limits<double>::quiet_NaN();
  const Real m = meanAnomaly;
  const Real reduced = withinTurn(m);
  const Real revolutions = m - reduced;
  const Real eDeg = eccentricityInDegrees(e);
  const Real toRad = kPi / 180.0L;
  Real lo = fmaxl(0.0L, reduced - eDeg);
  Real hi = fminl(360.0L, reduced + eDeg);
  Real x = reduced;
  for (int pass = 0; pass < 200 && hi - lo > 1e-15L; ++pass) {
    const Real f = x - eDeg * sinl(x * toRad) - reduced;
    if (f == 0) break;
    if (f < 0) lo = x; else hi = x;
    const Real next = x - f / (1.0L - e * cosl(x * toRad));
    x = (next > lo && next < hi) ? next : (lo + hi) / 2;
  }
  return static_cast<double>(revolutions + x);
}

// One pass of the reduction by a turn, as the arithmetic makes it.
double lessOneTurn(double theta) { return static_cast<double>(static_cast<Real>(theta) - 360.0L); }

// Whole turns off in one step: θ mod 360, or 360 where that is 0 (a θ of
// exactly 360 is kept).
double remainderTurn(double theta) {
  const double r = std::fmod(theta, 360.0);
  return r == 0 ? 360.0 : r;
}

// The angle functions as the solver's arithmetic uses them: the angle
// rounded to double before the call, the value read back as a Real.
struct SinCosReal {
  Real sin, cos;
};
SinCosReal sinCosOf(Real degrees) {
  const SinCos sc = sinCosDeg(static_cast<double>(degrees));
  return {sc.sin, sc.cos};
}
Real cosOf(Real degrees) { return cosDeg(static_cast<double>(degrees)); }
Real tanOf(Real degrees) { return tanDeg(static_cast<double>(degrees)); }
Real degreesOf(Real radians) { return radToDeg(static_cast<double>(radians)); }

// Newton's iteration for several mean anomalies side by side, with e°
// already formed (the same extended value in every pass and at every epoch).
// Each lane makes exactly the passes it would make alone; the lanes share
// only the loop, so that their chains of arithmetic, each waiting on its own
// previous pass, overlap in the processor. passes receives each lane's count.
template <std::size_t L>
void newtonLanes(const double (&meanAnomaly)[L], double eccentricity, Real eDeg, double (&result)[L],
                 int (&passes)[L]) {
  const Real e = eccentricity;
  double anomaly[L];  // each pass's value is stored, so a double holds it
  bool open[L];
  for (std::size_t k = 0; k < L; ++k) {
    anomaly[k] = meanAnomaly[k];
    open[k] = true;
    passes[k] = 0;
  }
  std::size_t stillOpen = L;
  for (int pass = 1; pass <= kNewtonPassLimit && stillOpen > 0; ++pass) {
    for (std::size_t k = 0; k < L; ++k) {
      if (!open[k]) continue;
      passes[k] = pass;
      const Real previous = anomaly[k];
      const SinCosReal sc = sinCosOf(previous);
      const Real numerator = (eDeg * sc.sin + meanAnomaly[k]) - previous;
      anomaly[k] = static_cast<double>(previous + numerator / (1.0L - e * sc.cos));
      if (fabsl(anomaly[k] - previous) < kTolerance) {
        open[k] = false;
        --stillOpen;
      }
    }
  }
  for (std::size_t k = 0; k < L; ++k)
    result[k] = open[k] ? safeguardedAnomaly(meanAnomaly[k], eccentricity) : anomaly[k];
}

// The position at L epochs side by side, step by step of the method: every
// lane's value is formed by the same operations as at a single epoch; only
// the order in which the lanes' independent steps are made differs.
template <std::size_t L>
void positionsSideBySide(const PreparedOrbit& orbit, const double* epochs, core::EphemerisPoint* out) {
  const core::OrbitalElements& el = orbit.elements;
  const Real periastronTime = el.periastronTime, e = el.eccentricity, a = el.semiaxis;
  const Real node = el.node, omega = el.periastronLongitude, cosI = orbit.cosInclination;
  const Real n = orbit.meanMotion;  // stored(360/P)

  double m[L], bigE[L];
  int passes[L];
  for (std::size_t k = 0; k < L; ++k) m[k] = static_cast<double>((epochs[k] - periastronTime) * n);
  newtonLanes(m, el.eccentricity, orbit.eccentricDegrees, bigE, passes);

  // True anomaly from tan(v/2) = √((1+e)/(1−e))·tan(E/2), principal value.
  // The arrays hold stored values, doubles; each enters the arithmetic as a
  // Real again.
  double v[L], r[L];
  for (std::size_t k = 0; k < L; ++k) {
    const Real w = arctangent(tanOf(bigE[k] / 2.0L) * orbit.anomalyFactor);
    v[k] = static_cast<double>(2 * degreesOf(w));
  }
  for (std::size_t k = 0; k < L; ++k) r[k] = static_cast<double>(a * (1 - e * cosOf(bigE[k])));

  // Projection: tan(θ − Ω) = cos i · tan(v + ω); the principal arctangent puts
  // θ − Ω in [−90°, 90°] and the sign of the separation picks the half-plane.
  SinCos sc[L];
  for (std::size_t k = 0; k < L; ++k) sc[k] = sinCosDeg(static_cast<double>(v[k] + omega));
  double theta[L];
  Real distance[L] = {};
  bool onRightAngle[L];
  for (std::size_t k = 0; k < L; ++k) {
    const Real sine = sc[k].sin, cosine = sc[k].cos;
    // Where v + ω is an odd multiple of 90° the quotients below would be a
    // rounding residue over another. The companion lies on the line at 90°
    // to the node, on the side of the projected distance r·sin(v+ω)·cos i.
    onRightAngle[k] = fabsl(cosine) < kResidueCosine;
    Real angle;
    if (onRightAngle[k]) {
      distance[k] = r[k] * sine * cosI;
      angle = stored((distance[k] < 0 ? -90.0L : 90.0L) + node);
    } else {
      angle = stored(degreesOf(arctangent((cosI * sine) / cosine)) + node);
    }
    if (angle < 0) angle = stored(angle + 360);
    theta[k] = static_cast<double>(angle);
  }
  for (std::size_t k = 0; k < L; ++k) {
    Real rho, angle = theta[k];
    if (onRightAngle[k]) {
      rho = stored(fabsl(distance[k]));
    } else {
      rho = stored((r[k] * static_cast<Real>(sc[k].cos)) / cosOf(angle - node));
      if (rho < 0) angle = stored(angle + 180);  // a negative zero is not negative
    }
    out[k] = {epochs[k], static_cast<double>(fabsl(rho)), reduceTurns(static_cast<double>(angle))};
  }
}

// Lanes side by side: enough to keep the processor busy while one lane waits
// on its previous step.
constexpr std::size_t kLanes = 4;

}  // namespace

long double eccentricityInDegrees(double e) { return (e * 180.0L) / kPi; }

double eccentricAnomaly(double meanAnomaly, double eccentricity, int* passes) {
  const double m[1] = {meanAnomaly};
  double anomaly[1];
  int passCount[1];
  newtonLanes(m, eccentricity, eccentricityInDegrees(eccentricity), anomaly, passCount);
  if (passes != nullptr) *passes = passCount[0];
  return anomaly[0];
}

// Repeated subtraction of 360 from a double θ: below 2^56 the unit in the
// last place of θ is at most 8, so every difference θ − 360 is exact and the
// passes end in θ mod 360 (360 for a multiple of 360). Above, each pass rounds
// to the binade's unit and takes off the same amount every time once one pass
// has been made (the one tie, at a unit of 16, goes to an even significand and
// stays there), so the passes within a binade are made at once, and the few
// before its floor one by one. From 2^62 on a pass no longer changes θ: the
// subtraction would never end, and the whole turns come off in one step.
double reduceTurns(double theta) {
  constexpr double kExactBelow = 0x1p56;
  while (theta > 360) {
    if (theta <= 720) return theta - 360;  // one pass, exact
    if (theta < kExactBelow) return remainderTurn(theta);
    if (!std::isfinite(theta)) return std::numeric_limits<double>::quiet_NaN();
    const double next = lessOneTurn(theta);
    if (next == theta) return remainderTurn(theta);
    theta = next;
    const Real amount = static_cast<Real>(theta) - lessOneTurn(theta);
    const Real floor = ldexpl(1.0L, std::ilogb(theta));
    // Passes that start at θ − 360 ≥ floor round within this binade.
    const Real room = theta - 360.0L - floor;
    if (amount > 0 && room > amount) {
      const auto passes = static_cast<std::uint64_t>(room / amount);
      theta = static_cast<double>(theta - static_cast<Real>(passes) * amount);
    }
  }
  return theta;
}

// The divisions and the root that would otherwise be made again at every
// epoch; the values are the same bits.
PreparedOrbit prepareOrbit(const core::OrbitalElements& elements) {
  const Real e = elements.eccentricity;
  return {elements, cosDeg(elements.inclination), static_cast<double>(360.0L / elements.period),
          sqrtl((1 + e) / (1 - e)), eccentricityInDegrees(elements.eccentricity)};
}

ElementsProblem elementsProblem(const core::OrbitalElements& el) {
  for (const double x : {el.period, el.periastronTime, el.eccentricity, el.semiaxis, el.inclination, el.node,
                         el.periastronLongitude})
    if (!std::isfinite(x)) return ElementsProblem::kNotFinite;
  if (el.period == 0) return ElementsProblem::kPeriodZero;
  if (!(el.eccentricity >= 0 && el.eccentricity < 1)) return ElementsProblem::kEccentricity;
  if (std::fabs(el.period) < kShortestPeriod) return ElementsProblem::kPeriodTooShort;
  if (std::fabs(el.periastronTime) > kFarthestPeriastron) return ElementsProblem::kPeriastronTooFar;
  if (std::fabs(el.semiaxis) > kWidestSemiaxis) return ElementsProblem::kSemiaxisTooWide;
  return ElementsProblem::kNone;
}

std::string elementsProblemText(const core::OrbitalElements& el) {
  const auto text = [](double x) { return text::shortestText(x); };
  switch (elementsProblem(el)) {
    case ElementsProblem::kNone: return {};
    case ElementsProblem::kNotFinite: return "an element is no finite number";
    case ElementsProblem::kPeriodZero: return "the period is 0";
    case ElementsProblem::kEccentricity:
      return "the eccentricity " + text::formatFixed(el.eccentricity, 1, 6) + " is not from 0 to below 1";
    case ElementsProblem::kPeriodTooShort:
      return "the period " + text(el.period) + " y is nearer 0 than " + text::fixedTiesToEven(kShortestPeriod, 6) +
             " y";
    case ElementsProblem::kPeriastronTooFar:
      return "the periastron epoch " + text(el.periastronTime) + " is not within ±" +
             text::formatFixed(kFarthestPeriastron, 1, 0) + " years";
    case ElementsProblem::kSemiaxisTooWide:
      return "the semi-axis " + text(el.semiaxis) + "\" is not within ±" + text::formatFixed(kWidestSemiaxis, 1, 0) +
             "\"";
  }
  return {};
}

core::EphemerisPoint orbitPosition(const core::OrbitalElements& elements, double t) {
  return orbitPosition(prepareOrbit(elements), t);
}

core::EphemerisPoint orbitPosition(const PreparedOrbit& orbit, double epoch) {
  core::EphemerisPoint point;
  positionsSideBySide<1>(orbit, &epoch, &point);
  return point;
}

void orbitPositions(const PreparedOrbit& orbit, std::span<const double> epochs, std::span<core::EphemerisPoint> points) {
  std::size_t k = 0;
  for (; k + kLanes <= epochs.size(); k += kLanes) positionsSideBySide<kLanes>(orbit, &epochs[k], &points[k]);
  for (; k < epochs.size(); ++k) positionsSideBySide<1>(orbit, &epochs[k], &points[k]);
}

}  // namespace core
