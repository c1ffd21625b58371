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

#include "core/extended_real.h"
#include "core/solver.h"

namespace core {
namespace {

using core::kPi;
using core::Real;

// π/128 in three parts: the first two of 40 bits, so that their products with
// a step count below 2^24 are exact, the third of 63.
constexpr Real kStep1 = 0xC90FDAA221p-45L;
constexpr Real kStep2 = 0xD18469898Dp-86L;
constexpr Real kStep3 = -0x75D1FC8F8CBB5BF7p-151L;
constexpr double kStepDegrees = 1.40625;       // π/128 in degrees, exact
constexpr double kFastReductionLimit = 0x1p24;  // degrees; keeps the step count below 2^24
constexpr int kStepsInQuadrant = 64;

// sin(k·π/128) for k = 0 to 64: the value as hi + lo, and as lead + rest with
// lead of 26 bits (from mpmath at 400 bits).
struct TableSine {
  double hi, lo, lead, rest;
};
constexpr std::array<TableSine, kStepsInQuadrant + 1> kSineTable = {{
    {0.0, 0.0, 0.0, 0.0},
    {0x1.92155f7a3667ep-6, -0x1.b1d63091a0130p-64, 0x1.92155f8000000p-6, -0x1.7266081b1d631p-36},
    {0x1.91f65f10dd814p-5, -0x1.912bd0d569a90p-61, 0x1.91f65f0000000p-5, 0x1.0dd813e6ed42fp-33},
    {0x1.2d52092ce19f6p-4, -0x1.9a088a8bf6b2cp-59, 0x1.2d52090000000p-4, 0x1.670cfae65f775p-31},
    {0x1.917a6bc29b42cp-4, -0x1.e2718d26ed688p-60, 0x1.917a6c0000000p-4, -0x1.eb25ea0f138c7p-31},
    {0x1.f564e56a9730ep-4, 0x1.a2704729ae56dp-59, 0x1.f564e58000000p-4, -0x1.568cf1cbb1f72p-32},
    {0x1.2c8106e8e613ap-3, 0x1.13000a89a11e0p-58, 0x1.2c81070000000p-3, -0x1.719ec5dd9ffebp-31},
    {0x1.5e214448b3fc6p-3, 0x1.531ff779ddac6p-57, 0x1.5e21448000000p-3, -0x1.ba601cd59c011p-30},
    {0x1.8f8b83c69a60bp-3, -0x1.26d19b9ff8d82p-57, 0x1.8f8b840000000p-3, -0x1.cb2cfaa4da337p-30},
    {0x1.c0b826a7e4f63p-3, -0x1.af1439e521935p-62, 0x1.c0b8268000000p-3, 0x1.3f27b17e50ebcp-30},
    {0x1.f19f97b215f1bp-3, -0x1.42deef11da2c4p-57, 0x1.f19f978000000p-3, 0x1.90af8d57a4222p-30},
    {0x1.111d262b1f677p-2, 0x1.824c20ab7aa9ap-56, 0x1.111d260000000p-2, 0x1.58fb3bb049841p-29},
    {0x1.294062ed59f06p-2, -0x1.5d28da2c4612dp-56, 0x1.2940630000000p-2, -0x1.2a60fa574a369p-30},
    {0x1.4135c94176601p-2, 0x1.0c97c4afa2518p-56, 0x1.4135c98000000p-2, -0x1.f44cff5e6d077p-29},
    {0x1.58f9a75ab1fddp-2, -0x1.efdc0d58cf620p-62, 0x1.58f9a78000000p-2, -0x1.2a701180f7ee0p-29},
    {0x1.7088530fa459fp-2, -0x1.44b19e0864c5dp-56, 0x1.7088530000000p-2, 0x1.f48b3d5da7310p-31},
    {0x1.87de2a6aea963p-2, -0x1.72cedd3d5a610p-57, 0x1.87de2a8000000p-2, -0x1.51569d2e59dbap-30},
    {0x1.9ef7943a8ed8ap-2, 0x1.6da81290bdbabp-57, 0x1.9ef7940000000p-2, 0x1.d476c516da813p-29},
    {0x1.b5d1009e15cc0p-2, 0x1.5b362cb974183p-57, 0x1.b5d1008000000p-2, 0x1.e15cc02b66c59p-30},
    {0x1.cc66e9931c45ep-2, 0x1.6850e59c37f8fp-58, 0x1.cc66e98000000p-2, 0x1.31c45e16850e6p-30},
    {0x1.e2b5d3806f63bp-2, 0x1.e0d891d3c6841p-58, 0x1.e2b5d38000000p-2, 0x1.bd8ec78362475p-36},
    {0x1.f8ba4dbf89abap-2, -0x1.2ec1fc1b776b8p-60, 0x1.f8ba4d8000000p-2, 0x1.fc4d5cfda27c0p-29},
    {0x1.073879922ffeep-1, -0x1.a5a014347406cp-55, 0x1.0738798000000p-1, 0x1.22ffed9697fafp-29},
    {0x1.11eb3541b4b23p-1, -0x1.ef23b69abe4f1p-55, 0x1.11eb358000000p-1, -0x1.f25a6ebde476dp-28},
    {0x1.1c73b39ae68c8p-1, 0x1.b25dd267f6600p-55, 0x1.1c73b38000000p-1, 0x1.ae68c86c9774ap-29},
    {0x1.26d054cdd12dfp-1, -0x1.5da743ef3770cp-55, 0x1.26d0550000000p-1, -0x1.917690abb4e88p-28},
    {0x1.30ff7fce17035p-1, -0x1.efcc626f74a6fp-57, 0x1.30ff800000000p-1, -0x1.8f47e58f7e631p-28},
    {0x1.3affa292050b9p-1, 0x1.e3e25e3954964p-56, 0x1.3affa28000000p-1, 0x1.2050b93c7c4bcp-29},
    {0x1.44cf325091dd6p-1, 0x1.8076a2cfdc6b3p-57, 0x1.44cf328000000p-1, -0x1.7b7114f3fc4afp-28},
    {0x1.4e6cabbe3e5e9p-1, 0x1.3c293edceb327p-57, 0x1.4e6cab8000000p-1, 0x1.f1f2f489e149fp-28},
    {0x1.57d69348ceca0p-1, -0x1.75720992bfbb2p-55, 0x1.57d6938000000p-1, -0x1.b989b02eae413p-28},
    {0x1.610b7551d2cdfp-1, -0x1.251b352ff2a37p-56, 0x1.610b758000000p-1, -0x1.7169909251b35p-28},
    {0x1.6a09e667f3bcdp-1, -0x1.bdd3413b26456p-55, 0x1.6a09e68000000p-1, -0x1.80c4336f74d05p-29},
    {0x1.72d0837efff96p-1, 0x1.0d4ef0f1d915cp-55, 0x1.72d0838000000p-1, -0x1.00069bcac43c4p-33},
    {0x1.7b5df226aafafp-1, -0x1.0f537acdf0ad7p-56, 0x1.7b5df20000000p-1, 0x1.3557d76f0ac85p-28},
    {0x1.83b0e0bff976ep-1, -0x1.6f420f8ea3475p-56, 0x1.83b0e08000000p-1, 0x1.ffcbb6e90bdf0p-28},
    {0x1.8bc806b151741p-1, -0x1.2c5e12ed1336dp-55, 0x1.8bc8068000000p-1, 0x1.8a8ba05a743dap-28},
    {0x1.93a22499263fbp-1, 0x1.3d419a920df0bp-55, 0x1.93a2248000000p-1, 0x1.9263fb4f5066ap-29},
    {0x1.9b3e047f38741p-1, -0x1.30ee286712474p-55, 0x1.9b3e048000000p-1, -0x1.8f17e98771434p-34},
    {0x1.a29a7a0462782p-1, -0x1.128bb015df175p-56, 0x1.a29a7a0000000p-1, 0x1.189e0776ba27fp-31},
    {0x1.a9b66290ea1a3p-1, 0x1.9f630e8b6dac8p-60, 0x1.a9b6628000000p-1, 0x1.0ea1a3033ec62p-29},
    {0x1.b090a58150200p-1, -0x1.926da300ffccep-55, 0x1.b090a58000000p-1, 0x1.501ff9b649740p-33},
    {0x1.b728345196e3ep-1, -0x1.bc69f324e6d61p-55, 0x1.b728348000000p-1, -0x1.7348e1378d3e6p-28},
    {0x1.bd7c0ac6f952ap-1, -0x1.825a732ac700ap-55, 0x1.bd7c0b0000000p-1, -0x1.c8356b304b4e6p-28},
    {0x1.c38b2f180bdb1p-1, -0x1.6e0b1757c8d07p-56, 0x1.c38b2f0000000p-1, 0x1.80bdb0d23e9d1p-29},
    {0x1.c954b213411f5p-1, -0x1.2fb761e946603p-58, 0x1.c954b20000000p-1, 0x1.3411f4f68244fp-29},
    {0x1.ced7af43cc773p-1, -0x1.e7b6bb5ab58aep-58, 0x1.ced7af8000000p-1, -0x1.e19c46879edafp-28},
    {0x1.d4134d14dc93ap-1, -0x1.4ef5295d25af2p-55, 0x1.d4134d0000000p-1, 0x1.4dc939ac42b5bp-29},
    {0x1.d906bcf328d46p-1, 0x1.457e610231ac2p-56, 0x1.d906bd0000000p-1, -0x1.9ae573aea067cp-30},
    {0x1.ddb13b6ccc23cp-1, 0x1.83c37c6107db3p-55, 0x1.ddb13b8000000p-1, -0x1.333dc39f0f20ep-29},
    {0x1.e212104f686e5p-1, -0x1.014c76c126527p-55, 0x1.e212108000000p-1, -0x1.84bc8da0298eep-28},
    {0x1.e6288ec48e112p-1, -0x1.16b56f2847754p-57, 0x1.e6288f0000000p-1, -0x1.db8f7708b5ab8p-28},
    {0x1.e9f4156c62ddap-1, 0x1.760b1e2e3f81ep-55, 0x1.e9f4158000000p-1, -0x1.39d225a27d387p-29},
    {0x1.ed740e7684963p-1, 0x1.e82c791f59cc2p-56, 0x1.ed740e8000000p-1, -0x1.2f6d3985f4e1cp-30},
    {0x1.f0a7efb9230d7p-1, 0x1.52c7adc6b4989p-56, 0x1.f0a7ef8000000p-1, 0x1.c9186b952c7aep-28},
    {0x1.f38f3ac64e589p-1, -0x1.d7bafb51f72e6p-56, 0x1.f38f3b0000000p-1, -0x1.cd8d3b9d7bafbp-28},
    {0x1.f6297cff75cb0p-1, 0x1.562172a361fd3p-56, 0x1.f6297d0000000p-1, -0x1.1469faa77a357p-34},
    {0x1.f8764fa714ba9p-1, 0x1.ab256778ffcb6p-56, 0x1.f8764f8000000p-1, 0x1.38a5d49ab2567p-28},
    {0x1.fa7557f08a517p-1, -0x1.7a0a8ca13571fp-55, 0x1.fa75580000000p-1, -0x1.eeb5d2bd05465p-30},
    {0x1.fc26470e19fd3p-1, 0x1.1ec8668ecaceep-55, 0x1.fc26470000000p-1, 0x1.c33fa68f64334p-30},
    {0x1.fd88da3d12526p-1, -0x1.87df6378811c7p-55, 0x1.fd88da0000000p-1, 0x1.e89292cf04139p-28},
    {0x1.fe9cdad01883ap-1, 0x1.521ecd0c67e35p-57, 0x1.fe9cdb0000000p-1, -0x1.7f3be2f56f099p-28},
    {0x1.ff621e3796d7ep-1, -0x1.c57bc2e24aa15p-57, 0x1.ff621e0000000p-1, 0x1.bcb6bef1d421fp-28},
    {0x1.ffd886084cd0dp-1, -0x1.1354d4556e4cbp-55, 0x1.ffd8860000000p-1, 0x1.099a19765595dp-30},
    {0x1.0000000000000p0, 0.0, 0x1.0000000000000p0, 0.0},
}};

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

// A value as the sum of two doubles h + l; normalized, h is the value rounded
// to double and |l| at most half its ulp.
struct TwoPart {
  double h, l;
};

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
constexpr std::array<TwoPart, 65> kArctangentTable = {{
    {0.0, 0.0}, {0x1.fff555bbb729bp-7, -0x1.220c39d4dff50p-61},
    {0x1.ffd55bba97625p-6, -0x1.5ec431444912cp-60}, {0x1.7fb818430da2ap-5, -0x1.86ef8f794f105p-63},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60}, {0x1.3f59f0e7c559dp-4, 0x1.ac4ce285df847p-58},
    {0x1.7ee182602f10fp-4, -0x1.cfb654c0c3d98p-58}, {0x1.be39ebe6f07c3p-4, 0x1.f7b8f29a05987p-58},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59}, {0x1.1e1fafb043727p-3, -0x1.b485914dacf8cp-59},
    {0x1.3d6eee8c6626cp-3, 0x1.61a3b0ce9281bp-57}, {0x1.5c9811e3ec26ap-3, -0x1.054ab2c010f3dp-58},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58}, {0x1.9a6a8e96c8626p-3, 0x1.cf601e7b4348ep-59},
    {0x1.b90d7529260a2p-3, 0x1.17b10d2e0e5abp-61}, {0x1.d77d5df205736p-3, 0x1.c648d1534597ep-57},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57}, {0x1.09dc597d86362p-2, 0x1.62e47390cb865p-56},
    {0x1.18bf5a30bf178p-2, 0x1.30ca4748b1bf9p-57}, {0x1.278372057ef46p-2, -0x1.077cdd36dfc81p-56},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57}, {0x1.44aa436c2af0ap-2, -0x1.5d5e43c55b3bap-56},
    {0x1.530ad9951cd4ap-2, -0x1.2566480884082p-57}, {0x1.614840309cfe2p-2, -0x1.a725715711f00p-56},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56}, {0x1.7d5604b63b3f7p-2, 0x1.69c885c2b249ap-56},
    {0x1.8b24d394a1b25p-2, 0x1.b6d0ba3748fa8p-56}, {0x1.98cd5454d6b18p-2, 0x1.9e6c988fd0a77p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56}, {0x1.b3a911da65c6cp-2, 0x1.ae187b1ca5040p-56},
    {0x1.c0db4c94ec9f0p-2, -0x1.cc1ce70934c34p-56}, {0x1.cde53432c1351p-2, -0x1.a2cfa4418f1adp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56}, {0x1.e77eb7f175a34p-2, 0x1.0e53dc1bf3435p-56},
    {0x1.f40dd0b541418p-2, -0x1.a3992dc382a23p-57}, {0x1.0039c73c1a40cp-1, -0x1.b32c949c9d593p-55},
    {0x1.0657e94db30d0p-1, -0x1.d5b495f6349e6p-56}, {0x1.0c6145b5b43dap-1, 0x1.974fa13b5404fp-58},
    {0x1.1255d9bfbd2a9p-1, -0x1.2bdaee1c0ee35p-58}, {0x1.1835a88be7c13p-1, 0x1.c621cec00c301p-55},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58}, {0x1.23b71e2cc9e6ap-1, 0x1.c421c9f38224ep-57},
    {0x1.2958e59308e31p-1, -0x1.09e73b0c6c087p-56}, {0x1.2ee628406cbcap-1, 0x1.c5d5e9ff0cf8dp-55},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55}, {0x1.39c391cd4171ap-1, -0x1.2304331d8bf46p-55},
    {0x1.3f13fb89e96f4p-1, 0x1.ecf8b492644f0p-56}, {0x1.445065b795b56p-1, -0x1.f76d0163f79c8p-56},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56}, {0x1.4e8de5bb6ec04p-1, 0x1.4a33dbeb3796cp-55},
    {0x1.538f57b89061fp-1, -0x1.1bb74abda520cp-55}, {0x1.587d81f732fbbp-1, -0x1.5e5c9d8c5a950p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57}, {0x1.6220d115d7b8ep-1, -0x1.2b785350ee8c1p-57},
    {0x1.66d663923e087p-1, -0x1.6ea6febe8bbbap-56}, {0x1.6b798920b3d99p-1, -0x1.a80386188c50ep-55},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56}, {0x1.748978fba8e0fp-1, 0x1.7b2a6165884a1p-59},
    {0x1.78f6bbd5d315ep-1, 0x1.406a089803740p-55}, {0x1.7d528289fa093p-1, 0x1.560821e2f3aa9p-55},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56}, {0x1.85d69576cc2c5p-1, 0x1.6b66e7fc8b8c3p-57},
    {0x1.89ff5ff57f1f8p-1, -0x1.55b9a5e177a1bp-55}, {0x1.8e17aa99cc05ep-1, -0x1.ec182ab042f61p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
}};
constexpr TwoPart kHalfPi = {0x1.921fb54442d18p0, 0x1.1a62633145c07p-54};  // π/2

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
