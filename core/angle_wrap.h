// An angle in degrees brought within one turn: the one rule the programs
// wrap an angle by, each in extended precision (x mod 360 is exact).
#pragma once

#include "core/extended_real.h"

namespace core {

// x in [0°, 360°): x mod 360, plus 360 where that is negative.
Real withinTurn(Real x);

// x in (−180°, 180°]: x mod 360, less a turn above 180°, more a turn at
// −180° or below.
Real aroundZero(Real x);

// aroundZero of a double, rounded to double (the O − C of a position
// angle).
double wrapAngle(double degrees);

}  // namespace core
