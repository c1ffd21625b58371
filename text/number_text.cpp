#include "text/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace text {
namespace {

constexpr int kMostExactDecimals = 18;  // 10^18·2^53 still fits the 128-bit product

std::string padLeft(std::string s, int width) {
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// Adds one unit in the last place of a string of decimal digits (with at
// most one '.'), carrying to the left; "99.9" becomes "100.0".
void incrementDigits(std::string& s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.') continue;
    if (s[i] != '9') {
      ++s[i];
      return;
    }
    s[i] = '0';
  }
  s.insert(0, 1, '1');
}

// x rounded to `decimals` places, halves away from zero on the exact binary
// value, right-aligned in width, for a finite |x| < 2^53: such a value is
// m·2^q with whole m < 2^53 and q <= 0, so x·10^d = m·10^d / 2^-q is rounded
// by integer arithmetic, a remainder of half the divisor or more rounding up.
// Writes at most kFixedRoom bytes at out and returns how many it wrote.
std::size_t writeExactFixed(char* out, double x, int width, int decimals) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = (bits >> 63) != 0 && x != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;  // x = m / 2^shift
  unsigned __int128 scaled = m;
  for (int k = 0; k < decimals; ++k) scaled *= 10;
  unsigned __int128 units = 0;
  if (decimals <= 3 && shift > 0 && shift < 64) {
    // The common case in 64 bits: m·10^d < 2^53·10^3 < 2^63.
    const auto word = static_cast<std::uint64_t>(scaled);
    units = (word >> shift) + ((word >> (shift - 1)) & 1);
  } else if (shift <= 0) {
    units = scaled << -shift;
  } else if (shift < 120) {  // beyond, x·10^d is far below one half
    const unsigned __int128 one = 1;
    units = scaled >> shift;
    if ((scaled & ((one << shift) - 1)) >= (one << (shift - 1))) ++units;
  }
  char digits[48];
  int n = 0;
  while (units > UINT64_MAX) {
    digits[n++] = static_cast<char>('0' + static_cast<int>(units % 10));
    units /= 10;
  }
  // The rest in 64 bits, which divides much faster, two digits a step.
  auto small = static_cast<std::uint64_t>(units);
  for (; small >= 10; small /= 100) {
    const auto pair = static_cast<int>(small % 100);
    digits[n++] = static_cast<char>('0' + pair % 10);
    digits[n++] = static_cast<char>('0' + pair / 10);
  }
  if (small != 0) digits[n++] = static_cast<char>('0' + static_cast<int>(small));
  while (n <= decimals) digits[n++] = '0';
  const int length = n + (decimals > 0 ? 1 : 0) + (negative ? 1 : 0);
  char* p = out;
  for (int pad = width - length; pad > 0; --pad) *p++ = ' ';
  if (negative) *p++ = '-';
  while (n > 0) {
    if (n == decimals) *p++ = '.';
    *p++ = digits[--n];
  }
  return static_cast<std::size_t>(p - out);
}

bool exactlyWritable(double x, int decimals) {
  return std::fabs(x) < 0x1p53 && decimals >= 0 && decimals <= kMostExactDecimals;
}

// A value from this magnitude on has a decimal exponent of at least 35 and is
// looked at more closely.
constexpr double kFixedLimit = 9e35;
constexpr int kLargestFixedExponent = 35;

}  // namespace

std::string formatScientific(double x) {
  if (std::isnan(x)) return padLeft("NaN", 23);
  if (std::isinf(x)) return padLeft(x < 0 ? "-Inf" : "+Inf", 23);
  // 767 significant digits hold every double exactly, so the 17th digit
  // alone decides the rounding: 5 or more rounds the magnitude up.
  char buf[800];
  std::snprintf(buf, sizeof buf, "%.766e", std::fabs(x));
  std::string digits(buf, 1);
  digits.append(buf + 2, 15);
  const char* e = std::strchr(buf, 'e');
  int exponent = std::atoi(e + 1);
  if (buf[17] >= '5') {
    incrementDigits(digits);
    if (digits.size() > 16) {
      digits.pop_back();
      ++exponent;
    }
  }
  if (x == 0) exponent = 0;
  std::string s(1, x < 0 ? '-' : ' ');
  s += digits[0];
  s += '.';
  s.append(digits, 1, 15);
  s += 'E';
  s += exponent < 0 ? '-' : '+';
  char exp[16];
  std::snprintf(exp, sizeof exp, "%03d", std::abs(exponent));
  s += exp;
  return s;
}

std::string formatFixed(double x, int width, int decimals) {
  if (exactlyWritable(x, decimals)) {
    char buf[kFixedRoom];
    return std::string(buf, writeExactFixed(buf, x, width, decimals));
  }
  if (std::isnan(x)) return padLeft("NaN", width);
  if (std::isinf(x)) return padLeft(x < 0 ? "-Inf" : "+Inf", width);
  if (std::fabs(x) >= kFixedLimit) {
    const std::string scientific = formatScientific(x);
    if (scientific[19] == '+' && std::atoi(scientific.c_str() + 20) > kLargestFixedExponent)
      return padLeft(scientific, width);
  }
  // From 2^53 on every double is whole, and printf writes it exactly.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(x));
  return padLeft((x < 0 ? "-" : "") + std::string(buf), width);
}

std::size_t formatFixedInto(char* out, double x, int width, int decimals) {
  if (exactlyWritable(x, decimals)) return writeExactFixed(out, x, width, decimals);
  const std::string s = formatFixed(x, width, decimals);
  const std::size_t n = s.size() < kFixedRoom ? s.size() : kFixedRoom;
  std::memcpy(out, s.data(), n);
  return n;
}

std::string shortestText(double x) {
  char text[kShortestRoom];
  return std::string(text, shortestTextInto(text, x));
}

std::size_t shortestTextInto(char* out, double x) {
  return static_cast<std::size_t>(std::to_chars(out, out + kShortestRoom, x).ptr - out);
}

std::string shortestFixedText(double x) {
  char text[kShortestFixedRoom];
  return std::string(text, shortestFixedTextInto(text, x));
}

std::size_t shortestFixedTextInto(char* out, double x) {
  return static_cast<std::size_t>(std::to_chars(out, out + kShortestFixedRoom, x, std::chars_format::fixed).ptr - out);
}

std::string fixedTiesToEven(long double x, int decimals) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, x);
  return buffer;
}

}  // namespace text
