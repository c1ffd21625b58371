/*
 * Reads numbers in one left-to-right scan whose index doubles as the error position. parseReal
 * checks the whole syntax itself and leaves only the conversion to strtod; parseUnsigned picks a
 * base from the prefix and accumulates digits. Both report failure through failedAt.
 */
#include "text/number_reading.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "text/plain_text.h"

namespace text {
namespace {

template <typename T>
NumberReading<T> failedAt(std::size_t index) {
  // One-based, so a failure at the first character gives 1 and not the 0 that means success.
  return {0, index + 1};
}

int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Above every base, so the caller's one comparison refuses both non-digits and digits too large
  // for the base.
  return 99;
}

}  // namespace

NumberReading<double> parseReal(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return failedAt<double>(i);
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return failedAt<double>(i);
  }
  if (i < s.size()) return failedAt<double>(i);
  // The text is a well-formed decimal; strtod rounds it correctly.
  const std::string number(s.substr(start));
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  // ERANGE can also report underflow; only an infinite result is refused, so "1e400" fails at its
  // first character while a tiny value is kept.
  if (errno == ERANGE && std::isinf(value)) return failedAt<double>(start);
  return {value, 0};
}

NumberReading<std::uint32_t> parseUnsigned(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16, ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16, i += 2;
  } else if (i < s.size() && s[i] == '%') {
    base = 2, ++i;
  } else if (i < s.size() && s[i] == '&') {
    base = 8, ++i;
  }
  // A prefix needs a digit after it: "0x" stops at 3, an empty text at 1.
  if (i == s.size()) return failedAt<std::uint32_t>(i);
  std::uint64_t value = 0;
  for (; i < s.size(); ++i) {
    const int d = digitValue(s[i]);
    if (d >= base) return failedAt<std::uint32_t>(i);
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    // Checked at each digit, so the 64-bit value cannot wrap: 4294967295 passes, 4294967296 stops
    // at its tenth digit.
    if (value > 0xFFFFFFFFu) return failedAt<std::uint32_t>(i);
  }
  return {static_cast<std::uint32_t>(value), 0};
}

}  // namespace text
