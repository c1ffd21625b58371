#include "core/decimal_text.h"

#include "text/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/plain_text.h"

namespace core {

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

int decimalsAfterDivision(int sourceDecimals, long double divisor) {
  return sourceDecimals + static_cast<int>(std::ceil(std::log10(divisor))) + 2;
}

}  // namespace core
