#include "core/angle_wrap.h"

#include <cmath>

namespace core {

Real withinTurn(Real x) {
  x = std::fmod(x, Real{360});
  return x < 0 ? x + 360 : x;
}

Real aroundZero(Real x) {
  x = std::fmod(x, Real{360});  // exact, in (−360°, 360°)
  if (x > 180) x -= 360;
  if (x <= -180) x += 360;
  return x;
}

double wrapAngle(double degrees) { return static_cast<double>(aroundZero(degrees)); }

}  // namespace core
