// The solver's angle functions: the sine, cosine and tangent of an angle in
// degrees, radians in degrees, and the arctangent (further below).
//
// sinDeg(x) and cosDeg(x) are by definition sinl and cosl of the extended
// argument A = (x·π)/180, rounded to double. Here A is reduced to
// r = A − n·π/2 with |r| about π/4 at most, sin r and cos r are summed from
// their Taylor series in extended precision, and that value is kept only where
// its error bound proves that it rounds to the same double as the library's;
// elsewhere the library computes the value itself.
//
// The bound, with u = 2^-64 (an extended operation's result lies within
// u·|result| of the exact one):
//
// Reduction. n is x/90 rounded to an integer in double; |x| < 2^26 keeps n
// below 2^20 and r within π/4 + 2^-31 (the quotient's rounding moves n's
// boundaries by less than 2^-32 of a quadrant). π/2 = H1 + H2 + H3 to within
// 2^-147; H1 and H2 have 40 bits, so n·H1 and n·H2 are exact. A − n·H1 is
// exact (Sterbenz: A and n·H1 lie within a factor of 2, except for n = 1 with
// |r| near π/4, where the rounding is at most u·|r|); the next two steps round
// by at most u·|r| each, n·H3 by 2^-126, and n·2^-147 adds 2^-127. So the
// computed r lies within 2^-62·|r| + 2^-124 of A − n·π/2, and so do sin r and
// cos r of their values at the exact remainder (both functions have slopes of
// at most 1).
//
// Kernel, for z = r² <= 0.617. Truncation: each series alternates with
// falling terms, so the first term left out bounds the rest: |r|^21/21! below
// 2^-72·|sin r|, r^22/22! below 2^-77·|cos r|. The polynomial p in z (9
// coefficients, Estrin's scheme) is a sum of terms c_k·z^k none of which
// passes through more than 10 roundings, so it errs by at most
// γ10·Σ|c_k|z^k (γ10 ≈ 10u; Higham, Accuracy and Stability of Numerical
// Algorithms, 2nd ed., §5.1), and the coefficients by u·|c_k|z^k for the two
// kept in extended precision and 2^-53·|c_k|z^k for the tail in double. With
// Σ|c_k|z^k <= 1.07·|p| and the tail below 5e-4·|p|, p lies within 12.7u·|p|
// for the sine's series and 11.9u·|q| for the cosine's.
//   sine: s = r + t with t = (r·z)·p. With z's error and the two products, t
//   lies within 15.7u·|t|; |t| <= (z/6)·|r| <= 0.115·|sin r| (|sin r| >=
//   0.9·|r| here), which gives 1.8u·|sin r|; the sum adds u·|sin r|: 2.8u.
//   cosine: c = 1 − (z/2 − w) with w = (z·z)·q. z's error in z/2 is 0.31u, w
//   (at most z²/24 = 0.016) errs by 15.9u·|w| = 0.25u, the difference (at most
//   0.31) by 0.31u and the last step by u: 1.87u, which is 2.7u·|cos r|.
// So the value v lies within 4u·|v| + 2^-62·|r| + 2^-124 of sin A or cos A.
//
// Check. The library's documented maximum error for sinl, cosl and sincosl on
// x86-64 is 1 ulp of the 64-bit significand, at most 2u·|y|; allow 4 ulps,
// 8u·|y|. So the library's value lies within 12u·|v| + 2^-62·|r| + 2^-124 of
// v. The check takes 16u·|v| (2^-60·|v|) plus the reduction's term either
// side of v; the 4u to spare cover the rounding of the two ends and of the
// margin itself. Where both ends round to one double, so does every number
// between them, the library's value with them. About 2·16u·|v| / 2^-53·|v|,
// under 2 % of the values, fail the check and go to the library.
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "app/extended_real.h"
#include "app/solver.h"

namespace solver {
namespace {

using extended::kPi;
using extended::Real;

// π/2 in three parts: the first two of 40 bits, so that their products with
// a quadrant count below 2^24 are exact, the third of 64.
constexpr Real kHalfPi1 = 0xC90FDAA221p-39L;
constexpr Real kHalfPi2 = 0xD18469898Dp-80L;
constexpr Real kHalfPi3 = -0xEBA3F91F1976B7EEp-146L;
constexpr double kFastReductionLimit = 0x1p26;  // degrees; keeps the quadrant count below 2^20
constexpr Real kRelativeMargin = 0x1p-60L;      // 16u, derived above

// 1/k!. Every partial product is exact: the odd part of 20! has 44 bits.
constexpr Real inverseFactorial(int k) {
  Real factorial = 1;
  for (int j = 2; j <= k; ++j) factorial *= j;
  return 1 / factorial;
}

// The Taylor coefficients of (sin r − r)/r³ and (cos r − 1 + r²/2)/r⁴ in
// powers of z = r²: (−1)^(j+1)/(2j+3)! and (−1)^j/(2j+4)!. The first two of
// each series are kept in extended precision, the rest (whose terms add up to
// less than 5e-4 of the polynomial) rounded to double: the x87 loads a double
// several times faster than an extended number.
constexpr std::size_t kTerms = 9;
struct Series {
  std::array<Real, 2> leading;
  std::array<double, kTerms - 2> tail;
};
constexpr Series taylorSeries(int firstPower) {
  Series s{};
  for (std::size_t j = 0; j < kTerms; ++j) {
    const int power = firstPower + 2 * static_cast<int>(j);
    const Real c = (power / 2 % 2 == 0 ? 1 : -1) * inverseFactorial(power);
    if (j < 2) s.leading[j] = c; else s.tail[j - 2] = static_cast<double>(c);
  }
  return s;
}
constexpr Series kSineSeries = taylorSeries(3);
constexpr Series kCosineSeries = taylorSeries(4);

// The polynomial by Estrin's scheme, whose products of powers of z run side
// by side where Horner's rule would make nine steps one after another (the
// kernels are on the path of every Newton pass). No term passes through more
// than 10 roundings. The kernels are inlined into every caller, so that the
// x87 keeps their values in its registers.
[[gnu::always_inline]] inline Real estrin(const Series& s, Real z) {
  const Real z2 = z * z, z4 = z2 * z2;
  const auto& c = s.tail;  // the coefficients of z^2 to z^8
  const Real low = (s.leading[0] + s.leading[1] * z) + z2 * (c[0] + c[1] * z);
  const Real high = (c[2] + c[3] * z) + z2 * (c[4] + c[5] * z);
  return (low + z4 * high) + (z4 * z4) * c[6];
}

[[gnu::always_inline]] inline Real sineKernel(Real r) {
  const Real z = r * r;
  return r + (r * z) * estrin(kSineSeries, z);
}
[[gnu::always_inline]] inline Real cosineKernel(Real r) {
  const Real z = r * r;
  return 1 - (z * 0.5L - (z * z) * estrin(kCosineSeries, z));
}

// sin(r + q·π/2) is ±sin r for even q and ±cos r for odd q; cos(r + q·π/2)
// is sin(r + (q + 1)·π/2). The sign, given the value of the kernel q picks:
Real signInQuadrant(unsigned q, Real v) { return (q & 2) != 0 ? -v : v; }
Real inQuadrant(unsigned q, Real sine, Real cosine) { return signInQuadrant(q, (q & 1) != 0 ? cosine : sine); }

// Zero keeps the library's sign of zero; NaN, infinities and huge angles
// take the library's general reduction.
bool reducedHere(double x) { return x != 0 && std::fabs(x) < kFastReductionLimit; }

struct Reduced {
  Real r;             // A − n·π/2
  unsigned quadrant;  // n mod 4
  Real error;         // bound on the error of r, as derived above
};
Reduced reduce(double x, Real angle) {
  // Adding and taking off 1.5·2^52 rounds a double below 2^51 to an integer.
  const double n = (x * (1.0 / 90) + 0x1.8p52) - 0x1.8p52;
  const Real quadrants = n;
  const Real r = ((angle - quadrants * kHalfPi1) - quadrants * kHalfPi2) - quadrants * kHalfPi3;
  return {r, static_cast<unsigned>(static_cast<long long>(n) & 3), 0x1p-62L * fabsl(r) + 0x1p-124L};
}

// True, with rounded set to v rounded, when every number within the margin
// of v rounds to that same double, which then is the library's value rounded.
// (v is rounded by itself so that the caller's next steps need not wait for
// the check.)
bool roundsSurely(Real v, Real reductionError, double& rounded) {
  const Real margin = kRelativeMargin * fabsl(v) + reductionError;
  rounded = static_cast<double>(v);
  return static_cast<double>(v - margin) == static_cast<double>(v + margin);
}

// The argument as the definition has it: x multiplied by π, then divided by 180.
Real radiansOf(double x) { return (x * kPi) / 180.0L; }

// sin(A + q·π/2) with only the kernel it needs, or the library's value
// (given as a function of A) where the rounding is in doubt.
double sineFromQuadrant(double x, unsigned extraQuadrants, Real (*library)(Real)) {
  const Real angle = radiansOf(x);
  if (reducedHere(x)) {
    const Reduced a = reduce(x, angle);
    const unsigned q = a.quadrant + extraQuadrants;
    const Real v = (q & 1) != 0 ? cosineKernel(a.r) : sineKernel(a.r);
    double rounded;
    if (roundsSurely(signInQuadrant(q, v), a.error, rounded)) return rounded;
  }
  return static_cast<double>(library(angle));
}

// The arctangent. arctangent(y) is by definition atanl(y) rounded to double.
// For a = |y| <= 1 take w = a, else w = 1/a and atan a = π/2 − atan w. With
// c = k/32 the nearest such value to w, atan w = atan c + atan s, where
// s = (w − c)/(1 + w·c) and |s| <= 1/64; atan s = s − s³/3 + s⁵/5 − … to s¹¹
// (the first term left out, s¹³/13, is below 2^-75·|s|). atan c comes from
// the table below (atan(k/32) rounded to 64 bits, from mpmath at 200 bits).
//
// The bound, u = 2^-64 as above, T = atan c + |atan s| (at least atan w):
//   1/a rounds by u·w, which moves atan w by at most u·atan w <= u·T. w − c
//   is exact (Sterbenz: w lies within 1/64 of c >= 1/32, or c = 0); w·c,
//   1 + w·c and the quotient round by u each, so s lies within 3.01u·|s|.
//   The series part s·z·p is below 2^-12/3·|s|, so the 2^-53 of its
//   coefficients in double and its roundings make at most 0.35u·|s|; the sum
//   s + s·z·p adds u·|atan s|: atan s within 4.4u·|atan s|. atan c is within
//   u·atan c, their sum adds u·T, and for a > 1, π/2 (rounded by u <=
//   1.3u·|v|) and the difference add 2.3u·|v|. So the value v lies within
//   6.4u·T + 2.3u·|v| of atan a.
// The library's documented maximum error for atanl on x86-64 is 1 ulp; allow
// 4 ulps, 8u·|v|. The check takes 32u·|v| + 8u·T either side of v, which
// leaves 21u·|v| + 1.6u·T for the rounding of the margin's ends.
constexpr std::array<Real, 33> kArctangentTable = {
    0.0L, 0xFFEAADDD4BB12542p-69L, 0xFFAADDB967EF4E37p-68L,
    0xBF70C13017887461p-67L, 0xFEADD4D5617B6E33p-67L, 0x9EB77746331362C3p-66L,
    0xBDCBDA5E72D81134p-66L, 0xDC86BA9493051023p-66L, 0xFADBAFC96406EB15p-66L,
    0x8C5FAD185F8BC131p-65L, 0x9B13B9B83F5E5E6Ap-65L, 0xA9856CCA8E6A4EDBp-65L,
    0xB7B0CA0F26F78474p-65L, 0xC59269CA50D92B6Ep-65L, 0xD327761E611FE5B6p-65L,
    0xE06DA64A764F7C68p-65L, 0xED63382B0DDA7B45p-65L, 0xFA06E85AA0A0BE5Cp-65L,
    0x832BF4A6D9867E2Ap-64L, 0x892AECDFDE9547B5p-64L, 0x8F005D5EF7F59F9Bp-64L,
    0x94AC72C9847186F6p-64L, 0x9A2F80E671BDDA20p-64L, 0x9F89FDC4F4B7A1EDp-64L,
    0xA4BC7D1934F70924p-64L, 0xA9C7ABDC4830F5C9p-64L, 0xAEAC4C38B4D8C080p-64L,
    0xB36B31C91F043691p-64L, 0xB8053E2BC2319E74p-64L, 0xBC7B5DEAE98AF281p-64L,
    0xC0CE85B8AC526641p-64L, 0xC4FFAFFABF8FBD55p-64L, 0xC90FDAA22168C235p-64L,
};
constexpr Real kHalfPi = 0xC90FDAA22168C235p-63L;  // π/2 rounded to 64 bits

// −1/3, 1/5, −1/7, 1/9, −1/11, rounded to double: the series of
// (atan s − s)/s³ in z = s².
constexpr double kArctangentSeries[] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11};

}  // namespace

double arctangent(Real y) {
  const Real a = fabsl(y);
  // Zero keeps the library's sign of zero; NaN and infinities are the library's.
  if (!(a > 0 && a <= std::numeric_limits<Real>::max())) return static_cast<double>(atanl(y));
  const bool inverted = a > 1;
  const Real w = inverted ? 1 / a : a;
  // Adding and taking off 1.5·2^63 rounds 32·w (at most 32) to an integer.
  const Real k = (w * 32 + 0x1.8p63L) - 0x1.8p63L;
  const Real c = k / 32;
  const Real s = (w - c) / (1 + w * c);
  const Real z = s * s;
  const auto& q = kArctangentSeries;
  const Real p = (((q[4] * z + q[3]) * z + q[2]) * z + q[1]) * z + q[0];
  const Real atanS = s + (s * z) * p;
  const Real atanC = kArctangentTable[static_cast<std::size_t>(static_cast<int>(static_cast<double>(k)))];
  const Real atanW = atanC + atanS;
  const Real v = inverted ? kHalfPi - atanW : atanW;
  const Real margin = 0x1p-59L * v + 0x1p-61L * (atanC + fabsl(atanS));
  const double rounded = static_cast<double>(v);
  if (static_cast<double>(v - margin) != static_cast<double>(v + margin)) return static_cast<double>(atanl(y));
  return y < 0 ? -rounded : rounded;
}

double sinDeg(double x) { return sineFromQuadrant(x, 0, sinl); }
double cosDeg(double x) { return sineFromQuadrant(x, 1, cosl); }

SinCos sinCosDeg(double x) {
  const Real angle = radiansOf(x);
  if (reducedHere(x)) {
    const Reduced a = reduce(x, angle);
    const Real s = sineKernel(a.r), c = cosineKernel(a.r);
    double sine, cosine;
    if (roundsSurely(inQuadrant(a.quadrant, s, c), a.error, sine) &&
        roundsSurely(inQuadrant(a.quadrant + 1, s, c), a.error, cosine))
      return {sine, cosine};
  }
  // sincosl reduces the argument once and evaluates the same kernels as sinl
  // and cosl (the tests check).
  Real s, c;
  sincosl(angle, &s, &c);
  return {static_cast<double>(s), static_cast<double>(c)};
}

double tanDeg(double x) {
  const SinCos sc = sinCosDeg(x);
  return static_cast<double>(static_cast<Real>(sc.sin) / sc.cos);
}

double radToDeg(double x) { return static_cast<double>((x * 180.0L) / kPi); }

}  // namespace solver
