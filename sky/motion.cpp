#include "sky/motion.h"

#include <cmath>

#include "core/angle_wrap.h"
#include "core/extended_real.h"
#include "core/position_errors.h"
#include "sky/precession.h"

namespace sky {
namespace {

using core::Real;

constexpr Real kDegreesPerRadian = 180 / core::kPi;
constexpr std::size_t kT0 = 1;  // T0's place among the derivatives

// a − b across north, from −180° to 180°.
Real turnBetween(double a, double b) { return core::aroundZero(Real{a} - b); }

}  // namespace

Motion motionAt(const core::OrbitalElements& elements, const StarEphemeris& star, double t) {
  const core::PlaneDerivatives d = core::planeDerivatives(elements, t);
  const Real x = d.x, y = d.y, vx = -d.dx[kT0], vy = -d.dy[kT0];
  const Real rr = x * x + y * y;
  if (rr == 0) return {};
  Real thetaRate = (x * vy - y * vx) / rr * kDegreesPerRadian;
  if (star.equinox == Equinox::kDate) {
    // θ for the orbit's equinox, x north and y east.
    const double theta = static_cast<double>(std::atan2(y, x) * kDegreesPerRadian);
    const PositionAngleTurn turn(star.ra, star.dec, equinoxEpoch(star.orbitEquinox));
    const Real span = 2 * Real{kRateHalfSpan};
    thetaRate += turnBetween(turn.to(theta, static_cast<double>(t + Real{kRateHalfSpan})),
                             turn.to(theta, static_cast<double>(t - Real{kRateHalfSpan}))) / span;
  }
  return {static_cast<double>((x * vx + y * vy) / std::sqrt(rr)), static_cast<double>(thetaRate)};
}

}  // namespace sky
