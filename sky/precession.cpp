#include "sky/precession.h"

#include <erfa.h>

#include <algorithm>
#include <cmath>

#include "core/angle_wrap.h"
#include "core/extended_real.h"

namespace sky {
namespace {

using core::Real;
using Matrix = double[3][3];
using Vector = double[3];

constexpr Real kRadiansPerDegree = core::kPi / 180;

// The rotation from the ICRS (the catalogue's J2000 places) to the mean
// equator and equinox of the Besselian year t.
void precessionMatrix(double t, Matrix m) {
  double djm0 = 0, djm = 0;
  eraEpb2jd(t, &djm0, &djm);  // the epoch as a Julian date, in two parts, TT
  if (t >= kIau2006From && t <= kIau2006To)
    eraPmat06(djm0, djm, m);
  else
    eraLtpb(eraEpj(djm0, djm), m);
}

// The unit vector towards right ascension ra and declination dec, degrees.
void direction(double ra, double dec, Vector v) {
  eraS2c(static_cast<double>(Real{ra} * kRadiansPerDegree), static_cast<double>(Real{dec} * kRadiansPerDegree), v);
}

// The star's direction in the frame of epoch t.
void starAt(double ra, double dec, double t, Vector v) {
  Matrix m;
  precessionMatrix(t, m);
  Vector u;
  direction(ra, dec, u);
  eraRxp(m, u, v);
}

}  // namespace

double equinoxEpoch(double equinoxYear) {
  if (equinoxYear < kFirstJulianEquinox) return equinoxYear;
  double djm0 = 0, djm = 0;
  eraEpj2jd(equinoxYear, &djm0, &djm);
  return eraEpb(djm0, djm);
}

double poleDistance(double ra, double dec, double t) {
  Vector v;
  starAt(ra, dec, t, v);
  // From the pole, not 90° less the declination: near the pole the
  // arcsine of z would lose the digits that matter.
  return static_cast<double>(std::atan2(std::hypot(Real{v[0]}, Real{v[1]}), std::fabs(Real{v[2]})) / kRadiansPerDegree);
}

bool precessionHolds(double ra, double dec, double from, double to) {
  return poleDistance(ra, dec, from) > kPoleDistanceLimit && poleDistance(ra, dec, to) > kPoleDistanceLimit;
}

PositionAngleTurn::PositionAngleTurn(double ra, double dec, double from) : from_(from) {
  double pFrom[3][3];
  precessionMatrix(from, pFrom);
  eraTr(pFrom, back_);
  // The star in the frame of from, and north and east at it there.
  starAt(ra, dec, from, star_);
  double alpha = 0, delta = 0;
  eraC2s(star_, &alpha, &delta);
  const Real sa = std::sin(Real{alpha}), ca = std::cos(Real{alpha});
  const Real sd = std::sin(Real{delta}), cd = std::cos(Real{delta});
  const Real north[3] = {-sd * ca, -sd * sa, cd}, east[3] = {-sa, ca, 0};
  for (int k = 0; k < 3; ++k) north_[k] = north[k], east_[k] = east[k];
}

double PositionAngleTurn::to(double theta, double to) const {
  if (from_ == to) return theta;
  Matrix pTo, back, turn;
  precessionMatrix(to, pTo);
  std::copy(&back_[0][0], &back_[0][0] + 9, &back[0][0]);  // ERFA takes no const
  eraRxr(pTo, back, turn);  // from the equator of from to that of to

  // The star and the point one radian along theta in the tangent plane at
  // it: pap reads the angle of their difference, which the rotation keeps
  // tangent.
  const Real t = theta * kRadiansPerDegree;
  const Real st = std::sin(t), ct = std::cos(t);
  Vector displaced;
  for (int k = 0; k < 3; ++k) displaced[k] = static_cast<double>(star_[k] + north_[k] * ct + east_[k] * st);
  Vector a, b, star = {star_[0], star_[1], star_[2]};
  eraRxp(turn, star, a);
  eraRxp(turn, displaced, b);
  const double result = static_cast<double>(core::withinTurn(eraPap(a, b) / kRadiansPerDegree));
  return result == 360 ? 0 : result;
}

double precessedPositionAngle(double theta, double ra, double dec, double from, double to) {
  if (from == to) return theta;
  return PositionAngleTurn(ra, dec, from).to(theta, to);
}

}  // namespace sky
