// The solver's angle functions: the sine, cosine and tangent of an angle in
// degrees, radians in degrees, and the arctangent (further below).
//
// sinDeg(x) and cosDeg(x) are by definition sinl and cosl of the extended
// argument A = (x·π)/180, rounded to double. A is reduced in extended
// precision to r = A − n·π/128, |r| <= π/256; sin A and cos A are then ±sin
// or ±cos of k·π/128 + r (k = n mod 64, the quadrant from n/64), formed from a
// table of sin(k·π/128) and short series in r in double precision, with the
// rounding errors of the large terms kept as a second double. That value is
// kept only where its error bound proves that it rounds to the same double as
// the library's; elsewhere the library computes the value itself.
//
// The bound, with u = 2^-64 (the unit of an extended operation, in which the
// margins are given) and ε = 2^-53 (a double operation's result lies within
// ε·|result| of the exact one):
//
// Reduction. n is x·(1/1.40625) (1.40625° = π/128) rounded to an integer in
// double; |x| < 2^24 keeps |n| below 2^24 and |r| within (π/256)·(1 + 2^-26).
// π/128 = H1 + H2 + H3 to within 2^-153; H1 and H2 have 40 bits, so n·H1 and
// n·H2 are exact. A − n·H1 is exact (Sterbenz: A and n·H1 lie within a factor
// of 2), except for n = ±1 near the end of a step, where it rounds by at most
// u·|r|; the next two steps round by at most u·|r| each (plus 2^-128 for n·H3
// <= 2^-64 in the first), n·H3 by 2^-128, and n·2^-153 adds 2^-129. So r lies
// within 2^-62·|r| + 2^-124 of A − n·π/128, and every value below within that
// of its value at the exact remainder (sine and cosine have slopes of at most
// 1). r is split exactly into the doubles hi + lo (lo holds r's bits below
// hi's 53), and hi = big + small with big of 26 bits (Veltkamp's split), so
// that big² and big times a 26-bit number are exact in double.
//
// Series, z = r² <= 1.51e-4:
//   sin r = hi + tail, tail = lo + hi·y, y = z·(−1/6 + z·(1/120 − z/5040)).
//   The terms left out are below 2^-69·|r| (alternating and falling: the
//   first, r⁹/9!, bounds them). z is formed as big² + (small·(hi + big) +
//   2·hi·lo) within 1.01ε·z, y (|y| <= 2.6e-5) then within 4ε·|y|, and with
//   the product and the sum, tail lies within 0.38u·|r| of sin r − hi.
//   1 − cos r = w1 + w2 with w1 = big²/2 exact and w2 = (z − big²)/2 −
//   z²·(1/24 − z·(1/720 − z/40320)); w2 errs by less than 2^-80.
//
// Combination. With S and C the sine and cosine of a = k·π/128,
// v = sin(a + r) = S + C·sin r − S·(1 − cos r), where |S| <= 2.000001·|v|
// (a + r is at least about a/2) and |C·r| <= 1.00003·|v|. The table holds S
// as hi + lo (to 2^-106·S) and as lead + rest with lead of 26 bits (to
// 2^-80·S). C·sin r is lead·big
// (exact) + lead·small + rest·hi + C·tail. The terms below 2.6e-5·|v| are
// summed first (four sums and two products of that size: 0.31u·|v|), then
// S·w1 (at most 1.51e-4·|v|), that sum and the rounding error of S + lead·big
// (exact by Knuth's two-sum; three roundings below 1.8e-4·ε·|v|: 1.1u·|v|).
// With the series' 0.38u, v lies within 1.8u·|v| + 2^-62·|r| + 2^-124 of
// sin(a + r), as h + l with h the value rounded to double and |l| at most
// half its ulp (Dekker's fast two-sum, exact). cos(a + r) is
// sin((64 − k)·π/128 − r): the same sum with −r. (Measured against mpmath
// over 40,000 values of the combination: at most 0.33u·|v|.)
//
// Check. The library's documented maximum error for sinl, cosl and sincosl on
// x86-64 is 1 ulp of the 64-bit significand, at most 2u·|y|; allow 4 ulps,
// 8u·|y|. So the library's value lies within 10u·|v| + 2^-62·|r| + 2^-124 of
// v. The check takes 12u·|v| (1.5·2^-61·|v|) plus the reduction's term
// either side of v: where |l| and that margin stay below the distance from h
// to the nearer rounding boundary (half an ulp of h, a quarter at a power of
// 2, where the doubles below lie twice as close), every number in the
// interval rounds to h, the library's value with them. The margin is formed
// in double from |h| and |hi|, and a factor of 1 + 2^-48 covers those
// roundings and |v| <= |h|·(1 + ε). Between 0.6 % and 1.2 % of the values
// (2·12u·|v| over the ulp of v) fail the check and go to the library, and so
// do sines below about 2^-70, where the reduction's 2^-124 exceeds the room.
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "core/angle_tables.h"
#include "core/extended_real.h"
#include "core/solver.h"

namespace core {
namespace {

using core::kPi;
using core::Real;

// π/128 in three parts, kStep1 + kStep2 + kStep3 (core/angle_tables.h): the
// first two of 40 bits, so that their products with a step count below 2^24
// are exact, the third the rest to the 64 bits of a long double.
constexpr double kStepDegrees = 1.40625;       // π/128 in degrees, exact
constexpr double kFastReductionLimit = 0x1p24;  // degrees; keeps the step count below 2^24
constexpr int kStepsInQuadrant = 64;

// sin(k·π/128) for k = 0 to 64, kSineTable (core/angle_tables.h, made by
// scripts/make_angle_tables.py from mpmath at 400 bits): the value as hi + lo,
// and as lead + rest with lead of 26 bits.
static_assert(kSineTable.size() == kStepsInQuadrant + 1);

// The argument as the definition has it: x multiplied by π, then divided by 180.
Real radiansOf(double x) { return (x * kPi) / 180.0L; }

// Zero keeps the library's sign of zero; NaN, infinities and huge angles
// take the library's general reduction.
bool reducedHere(double x) { return x != 0 && std::fabs(x) < kFastReductionLimit; }

// r = A − n·π/128 as hi + lo, with n mod 256 and the bound on r's error
// derived above.
struct Remainder {
  double hi, lo;
  unsigned steps;
  double error;
};
[[gnu::always_inline]] inline Remainder reduce(double x) {
  // Adding and taking off 1.5·2^52 rounds a double below 2^51 to an integer.
  const double n = (x * (1 / kStepDegrees) + 0x1.8p52) - 0x1.8p52;
  const Real steps = n;
  const Real r = ((radiansOf(x) - steps * kStep1) - steps * kStep2) - steps * kStep3;
  const double hi = static_cast<double>(r);
  const double error = std::fabs(hi) * 0x1p-62 + 0x1p-124;
  return {hi, static_cast<double>(r - hi), static_cast<unsigned>(static_cast<long long>(n)) & 255, error};
}

// The parts below are inlined into every caller: what they return stays in
// registers instead of passing through memory.

// TwoPart, defined in core/angle_tables.h with the tables of such values: a
// value as the sum of two doubles h + l; normalized, h is the value rounded
// to double and |l| at most half its ulp.

// x = high + low exactly, high of 26 bits (Veltkamp's split), so that the
// product of high with a number of up to 27 bits is exact in double.
[[gnu::always_inline]] inline TwoPart split(double x) {
  constexpr double kSplitter = 0x1p27 + 1;
  const double t = x * kSplitter;
  const double high = t - (t - x);
  return {high, x - high};
}

// a·b = product + error exactly (Dekker, with Veltkamp's splits).
[[gnu::always_inline]] inline TwoPart exactProduct(double a, double b) {
  const TwoPart as = split(a), bs = split(b);
  const double product = a * b;
  return {product, (((as.h * bs.h - product) + as.h * bs.l) + as.l * bs.h) + as.l * bs.l};
}

// a + b = sum + error exactly (Knuth).
[[gnu::always_inline]] inline TwoPart exactSum(double a, double b) {
  const double sum = a + b;
  const double back = sum - a;
  return {sum, (a - (sum - back)) + (b - back)};
}

// h + l with |l| at most half an ulp of h, for |a| >= |b| (Dekker).
[[gnu::always_inline]] inline TwoPart normalized(double a, double b) {
  const double h = a + b;
  return {h, b - (h - a)};
}

// What the combination takes of r = hi + lo (above): hi = big + small,
// sin r = hi + tail, 1 − cos r = w1 + w2.
struct SmallAngle {
  double hi, big, small, tail, w1, w2;
};
[[gnu::always_inline]] inline SmallAngle smallAngle(double hi, double lo) {
  const TwoPart parts = split(hi);
  const double big = parts.h, small = parts.l;
  const double square = big * big;                          // exact
  const double squareRest = small * (hi + big) + 2 * hi * lo;  // r² − big²
  const double z = square + squareRest;
  const double y = z * (-1.0 / 6 + z * (1.0 / 120 - z * (1.0 / 5040)));
  const double w2 = 0.5 * squareRest - (z * z) * (1.0 / 24 - z * (1.0 / 720 - z * (1.0 / 40320)));
  return {hi, big, small, lo + hi * y, 0.5 * square, w2};
}
[[gnu::always_inline]] inline SmallAngle negated(const SmallAngle& a) {
  return {-a.hi, -a.big, -a.small, -a.tail, a.w1, a.w2};
}

// sin(k·π/128 + r) = S + C·sin r − S·(1 − cos r), C = sin((64 − k)·π/128).
[[gnu::always_inline]] inline TwoPart sineAt(unsigned k, const SmallAngle& r) {
  const TableSine& s = kSineTable[k];
  const TableSine& c = kSineTable[kStepsInQuadrant - k];
  const TwoPart sum = exactSum(s.hi, c.lead * r.big);  // the product is exact
  const double small = (((s.lo + c.rest * r.hi) + c.lead * r.small) + c.hi * r.tail) - s.hi * r.w2;
  return normalized(sum.h, sum.l + (small - s.hi * r.w1));
}

// True, with rounded set to h, when every number within the margin of h + l
// (12u·|v| and the bound on the argument's error) rounds to h, which then is
// the library's value rounded.
[[gnu::always_inline]] inline bool roundsSurely(const TwoPart& v, double argumentError, double& rounded) {
  rounded = v.h;
  const auto magnitude = std::bit_cast<std::uint64_t>(std::fabs(v.h));
  const std::uint64_t exponent = magnitude >> 52;
  if (exponent <= 60) return false;  // zero or below 2^-962: the library's
  // Half an ulp of h, a quarter where h is a power of 2 (the doubles below it
  // lie twice as close).
  const bool powerOfTwo = (magnitude & ((std::uint64_t{1} << 52) - 1)) == 0;
  const double room = std::bit_cast<double>((exponent - (powerOfTwo ? 54 : 53)) << 52);
  const double margin = std::fabs(v.h) * 0x1.8p-61 + argumentError;
  return (std::fabs(v.l) + margin) * (1 + 0x1p-48) < room;
}

// sin(A + q·π/2), the library's value (given as a function of A) where the
// rounding is in doubt. cos A = sin(A + π/2).
[[gnu::always_inline]] inline double sineQuadrantsOn(double x, unsigned extraQuadrants, Real (*library)(Real)) {
  if (reducedHere(x)) {
    const Remainder a = reduce(x);
    const unsigned quadrant = a.steps / kStepsInQuadrant + extraQuadrants, k = a.steps % kStepsInQuadrant;
    const SmallAngle r = smallAngle(a.hi, a.lo);
    // In odd quadrants the sine is ±cos(k·π/128 + r) = ±sin((64 − k)·π/128 − r).
    const bool odd = (quadrant & 1) != 0;
    const TwoPart v = odd ? sineAt(kStepsInQuadrant - k, negated(r)) : sineAt(k, r);
    double rounded;
    if (roundsSurely(v, a.error, rounded)) return (quadrant & 2) != 0 ? -rounded : rounded;
  }
  return static_cast<double>(library(radiansOf(x)));
}

// −1/3, 1/5, −1/7, 1/9, rounded to double: the series of (atan s − s)/s³ in
// z = s².
constexpr double kArctangentSeries[] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9};

// The arctangent. arctangent(y) is by definition atanl(y) rounded to double.
// For a = |y| <= 1 take w = a, else w = 1/a and atan a = π/2 − atan w. With
// c = k/64 the nearest such value to w, atan w = atan c + atan s, where
// s = (w − c)/(1 + w·c), |s| <= (1/128)·(1 + 2^-40); atan s = s − s³/3 +
// s⁵/5 − … to s⁹ (the first term left out, s¹¹/11, is below 2^-73·|s|). All
// of it is in double precision with the errors of the large terms kept in a
// second double, as for the sine above.
//
// The bound, u and ε as above, T = atan c + |atan s| (at most 3·atan w, and
// atan w <= |v| for the value v):
//   a = ah + al exactly. 1/a is q + q·e with q = 1/ah rounded, e = 1 − a·q
//   formed exactly but for the roundings of al·q and of the last difference
//   (ah·q exactly by Dekker's product), and errs by q·e² <= 2^-100·w. w − c
//   is exact (Sterbenz: w lies within a factor of 2 of c, or c = 0); w·c is
//   exact as two products, for c has 7 bits and Veltkamp's split leaves w 26
//   bits and 27; so 1 + w·c is held as two doubles to 2^-104. s = n/d is the
//   rounded quotient plus the quotient of its remainder, the remainder formed
//   to 2^-104·|s| (Dekker's product again): s within 2^-100·|s| + 2^-104·w
//   (for a > 1, w's low part can cancel most of w − c). The series part
//   s·z·p (|z·p| <= 2^-15.5), formed in double from s's high part, errs by at
//   most 2^-65.6·|s|. atan c comes from the table (atan(k/64) as hi + lo,
//   mpmath at 400 bits, to 2^-106), and the sums of the large terms are exact
//   (Knuth's two-sum), the small ones within 2^-68·T each. So v lies within
//   2^-65·T <= 1.5u·|v| of atan a; for a > 1, π/2 − atan w (π/2 as hi + lo),
//   with atan w <= π/4 <= |v|, within 0.5u·|v|. (Measured against mpmath over
//   20,000 arguments: at most 0.24u·|v|.)
// The library's documented maximum error for atanl on x86-64 is 1 ulp; allow
// 4 ulps, 8u·|v|. The check takes 12u·|v| either side of v as for the sine.
// atan(k/64) for k = 0 to 64 (kArctangentTable) and π/2 (kHalfPi), each as
// h + l: in core/angle_tables.h, made by scripts/make_angle_tables.py.
static_assert(kArctangentTable.size() == 65);

// 1/(ah + al) for ah >= 1, as q + q·e.
[[gnu::always_inline]] inline TwoPart reciprocal(double ah, double al) {
  const double q = 1 / ah;
  const TwoPart p = exactProduct(ah, q);
  const double e = ((1 - p.h) - p.l) - al * q;
  return {q, q * e};
}

// atan(wh + wl) for 0 <= w <= 1, as h + l (not yet normalized).
[[gnu::always_inline]] inline TwoPart arctangentUpToOne(double wh, double wl) {
  // Adding and taking off 1.5·2^52 rounds 64·w (at most 64) to an integer.
  const double k = (wh * 64 + 0x1.8p52) - 0x1.8p52;
  const double c = k * (1.0 / 64);
  // s = (w − c)/(1 + w·c): numerator and denominator as two doubles each.
  const double numerator = wh - c;  // exact
  const TwoPart w = split(wh);
  const TwoPart first = exactSum(1, w.h * c);  // w.h·c and w.l·c are exact
  const TwoPart d = exactSum(first.h, w.l * c);
  const double dl = (first.l + d.l) + wl * c;
  const double sh = (numerator + wl) / d.h;
  const TwoPart back = exactProduct(sh, d.h);
  const double sl = ((((numerator - back.h) + wl) - back.l) - sh * dl) / d.h;
  const double z = sh * sh;
  const auto& q = kArctangentSeries;
  const double series = sh * z * ((((q[3] * z + q[2]) * z + q[1]) * z) + q[0]);
  const TwoPart& atanC = kArctangentTable[static_cast<std::size_t>(k)];
  const TwoPart sum = exactSum(atanC.h, sh);
  return {sum.h, sum.l + (atanC.l + (sl + series))};
}

}  // namespace

double arctangent(Real y) {
  const Real a = fabsl(y);
  // Zero keeps the library's sign of zero; NaN, infinities and the far ends
  // of the extended range are the library's.
  if (!(a >= 0x1p-900L && a <= 0x1p900L)) return static_cast<double>(atanl(y));
  const double ah = static_cast<double>(a);
  const double al = static_cast<double>(a - ah);  // exact
  TwoPart v;
  if (a > 1) {
    const TwoPart w = reciprocal(ah, al);
    const TwoPart atanW = arctangentUpToOne(w.h, w.l);
    const TwoPart difference = exactSum(kHalfPi.h, -atanW.h);
    v = normalized(difference.h, difference.l + (kHalfPi.l - atanW.l));
  } else {
    const TwoPart atanA = arctangentUpToOne(ah, al);
    v = normalized(atanA.h, atanA.l);
  }
  double rounded;
  if (!roundsSurely(v, 0, rounded)) return static_cast<double>(atanl(y));  // y is exact
  return y < 0 ? -rounded : rounded;
}

double sinDeg(double x) { return sineQuadrantsOn(x, 0, sinl); }
double cosDeg(double x) { return sineQuadrantsOn(x, 1, cosl); }

SinCos sinCosDeg(double x) {
  if (reducedHere(x)) {
    const Remainder a = reduce(x);
    const unsigned quadrant = a.steps / kStepsInQuadrant, k = a.steps % kStepsInQuadrant;
    const SmallAngle r = smallAngle(a.hi, a.lo);
    double s, c;
    if (roundsSurely(sineAt(k, r), a.error, s) && roundsSurely(sineAt(kStepsInQuadrant - k, negated(r)), a.error, c)) {
      switch (quadrant) {
        case 0: return {s, c};
        case 1: return {c, -s};
        case 2: return {-s, -c};
        default: return {-c, s};
      }
    }
  }
  // sincosl reduces the argument once and evaluates the same kernels as sinl
  // and cosl (the tests check).
  Real s, c;
  sincosl(radiansOf(x), &s, &c);
  return {static_cast<double>(s), static_cast<double>(c)};
}

double tanDeg(double x) {
  const SinCos sc = sinCosDeg(x);
  return static_cast<double>(static_cast<Real>(sc.sin) / sc.cos);
}

double radToDeg(double x) { return static_cast<double>((x * 180.0L) / kPi); }

}  // namespace core
