// The computing type of the solver and its angle functions, and the rule for
// storing what it computes.
#pragma once

namespace core {

using Real = long double;  // the x87 80-bit extended type on this target

// In C++ a product or a sum of two doubles is formed in double precision, so
// no double takes part in the solver's arithmetic: every input is read into a
// Real, every named quantity is formed as a Real, and stored() rounds it to
// double where the method stores it (a stored value may then be held in a
// double; it enters every expression as a Real again).
inline Real stored(Real x) { return static_cast<double>(x); }

constexpr Real kPi = 3.141592653589793238462643383279502884L;

}  // namespace core
