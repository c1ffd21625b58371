#include "core/decimal_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text/number_text.h"
#include "text/plain_text.h"

namespace core {
namespace {

// Whole numbers of any size as their decimal digits, the most significant
// first, no leading zeros but in "0" itself.
std::string withoutLeadingZeros(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() - 1 : first);
  return digits.empty() ? "0" : digits;
}

// a <=> b, as numbers (both without leading zeros).
int compareWhole(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

std::string addWhole(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry > 0; ++i) {
    const int d = carry + (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    out.insert(out.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  return withoutLeadingZeros(out);
}

// a - b, where a >= b.
std::string subtractWhole(const std::string& a, const std::string& b) {
  std::string out = a;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0 ? 1 : 0;
    if (d < 0) d += 10;
    out[a.size() - 1 - i] = static_cast<char>('0' + d);
  }
  return withoutLeadingZeros(out);
}

// The digits of a value with `decimals` decimals (at least its own), as a
// whole number: the value times 10^decimals.
std::string scaledWhole(const DecimalText& value, int decimals) {
  return withoutLeadingZeros(value.digits + std::string(static_cast<std::size_t>(decimals - value.decimals), '0'));
}

// The digits of an exact quotient as far as they were worked out: whole
// digits first (leading zeros included), then decimals; inexact when the
// remainder after the last digit is not 0.
struct QuotientDigits {
  std::string digits;
  std::size_t whole = 0;
  bool inexact = false;
  bool negative = false;
};

// numerator / divisor by long division, to at least `significant` + 1
// significant digits (or until it ends).
QuotientDigits quotientDigits(const DecimalText& numerator, const DecimalText& divisor, int significant) {
  // n/10^a divided by d/10^b is (n * 10^b) / (d * 10^a).
  const std::string dividend = withoutLeadingZeros(numerator.digits + std::string(static_cast<std::size_t>(divisor.decimals), '0'));
  const std::string by = withoutLeadingZeros(divisor.digits + std::string(static_cast<std::size_t>(numerator.decimals), '0'));
  QuotientDigits q;
  if (by == "0") return q;  // no quotient: none is asked for
  q.negative = numerator.negative != divisor.negative;
  q.whole = dividend.size();
  std::string remainder = "0";
  std::size_t significantSeen = 0;
  for (std::size_t i = 0;; ++i) {
    if (i >= dividend.size() && (remainder == "0" || significantSeen > static_cast<std::size_t>(significant))) break;
    remainder = withoutLeadingZeros(remainder + (i < dividend.size() ? dividend[i] : '0'));
    char digit = '0';
    while (compareWhole(remainder, by) >= 0) {
      remainder = subtractWhole(remainder, by);
      ++digit;
    }
    q.digits += digit;
    if (significantSeen > 0 || digit != '0') ++significantSeen;
  }
  q.inexact = remainder != "0";
  return q;
}

// The quotient rounded to `significant` significant digits, to the nearest
// with ties to even, without the zeros that end its fraction.
DecimalText rounded(const QuotientDigits& q, int significant) {
  const std::size_t first = q.digits.find_first_not_of('0');
  if (first == std::string::npos) return {false, "0", 0};
  std::string kept = q.digits;
  std::size_t whole = q.whole;
  const std::size_t end = first + static_cast<std::size_t>(significant);
  if (end < kept.size()) {
    const char guard = kept[end];
    const bool beyond = q.inexact || kept.find_first_not_of('0', end + 1) != std::string::npos;
    kept.resize(end);
    const bool odd = (kept.back() - '0') % 2 == 1;
    if (guard > '5' || (guard == '5' && (beyond || odd))) {
      std::size_t i = kept.size();
      while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
      if (i == 0) {
        kept.insert(kept.begin(), '1');
        ++whole;
      } else {
        ++kept[i - 1];
      }
    }
    if (kept.size() < whole) kept.append(whole - kept.size(), '0');
  }
  DecimalText value{q.negative, kept, static_cast<int>(kept.size() - whole)};
  while (value.decimals > 0 && value.digits.back() == '0') {
    value.digits.pop_back();
    --value.decimals;
  }
  const std::size_t wholeDigits = value.digits.size() - static_cast<std::size_t>(value.decimals);
  const std::size_t zeros = value.digits.find_first_not_of('0');
  value.digits.erase(0, std::min(zeros, wholeDigits - (wholeDigits > 0 ? 1 : 0)));
  return value;
}

}  // namespace

std::optional<DecimalText> parseDecimal(std::string_view s) {
  DecimalText value;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) value.negative = s[i++] == '-';
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (text::isDigit(c)) {
      value.digits += c;
      if (point) ++value.decimals;
    } else {
      return std::nullopt;
    }
  }
  if (value.digits.empty()) return std::nullopt;
  return value;
}

DecimalText shiftPoint(DecimalText value, int power) {
  if (power >= 0) {
    const int fromDecimals = power < value.decimals ? power : value.decimals;
    value.decimals -= fromDecimals;
    value.digits.append(static_cast<std::size_t>(power - fromDecimals), '0');
    // Zeros before the point go ("0.05" centuries are 5 years, not 005);
    // one digit stays before it.
    const std::size_t whole = value.digits.size() - static_cast<std::size_t>(value.decimals);
    value.digits.erase(0, std::min(value.digits.find_first_not_of('0'), whole - 1));
  } else {
    value.decimals += -power;
  }
  return value;
}

DecimalText multiply(DecimalText value, unsigned factor) {
  std::string product;
  unsigned long carry = 0;
  for (std::size_t i = value.digits.size(); i-- > 0;) {
    const unsigned long d = static_cast<unsigned long>(value.digits[i] - '0') * factor + carry;
    product.insert(product.begin(), static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  for (; carry > 0; carry /= 10) product.insert(product.begin(), static_cast<char>('0' + carry % 10));
  value.digits = product;
  return value;
}

DecimalText sum(const DecimalText& a, const DecimalText& b) {
  const int decimals = a.decimals > b.decimals ? a.decimals : b.decimals;
  const std::string x = scaledWhole(a, decimals), y = scaledWhole(b, decimals);
  DecimalText s;
  s.decimals = decimals;
  if (a.negative == b.negative) {
    s.digits = addWhole(x, y);
    s.negative = a.negative;
  } else {
    const bool aLarger = compareWhole(x, y) >= 0;
    s.digits = aLarger ? subtractWhole(x, y) : subtractWhole(y, x);
    s.negative = aLarger ? a.negative : b.negative;
  }
  if (s.digits == "0") s.negative = false;
  return s;
}

DecimalText negated(DecimalText value) {
  value.negative = !value.negative;
  return value;
}

std::string quotientText(const DecimalText& numerator, const DecimalText& divisor, int significant,
                         std::size_t width) {
  const QuotientDigits q = quotientDigits(numerator, divisor, significant);
  for (int digits = significant; digits >= 1; --digits) {
    std::string text = toText(rounded(q, digits));
    if (text.size() <= width) return text;
  }
  return toText(rounded(q, significant));
}

std::string toText(const DecimalText& value) {
  std::string digits = value.digits;
  const auto decimals = static_cast<std::size_t>(value.decimals);
  // Leading zeros the point needs: ".5" is written 0.5, ".005" 0.005.
  if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
  if (decimals > 0) digits.insert(digits.size() - decimals, 1, '.');
  return value.negative ? "-" + digits : digits;
}

std::string fittedText(const DecimalText& value, std::size_t width) {
  const std::string whole = toText(value);
  const std::size_t point = whole.find('.');
  if (whole.size() <= width || point == std::string::npos || point >= width) return whole;
  const long double x = toLongDouble(value);
  // Rounding up may carry into one more whole digit (9.96 to 10.0): one
  // decimal fewer then.
  for (auto decimals = static_cast<int>(width - point - 1); decimals >= 0; --decimals) {
    std::string s = text::fixedTiesToEven(x, decimals);
    if (s.size() <= width) return s;
  }
  return whole;
}

long double toLongDouble(const DecimalText& value) {
  return std::strtold(toText(value).c_str(), nullptr);
}


}  // namespace core
