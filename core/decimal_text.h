// Decimal numbers held as the digit text a source gives (a catalogue, a file
// of measures), so that a value is passed on with every digit it was written
// with. Shifts of the decimal point, sums and products with small whole
// numbers are exact; a quotient (days to years, Julian dates to Besselian
// years) is worked out digit by digit from the exact values and rounded
// once, to the nearest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct DecimalText {
  bool negative = false;
  std::string digits;  // at least one digit, no point
  int decimals = 0;    // how many of the digits stand after the point
};

// A plain decimal: an optional sign, digits with an optional point (at least
// one digit in all). No blanks, no exponent. Nothing for any other text.
std::optional<DecimalText> parseDecimal(std::string_view text);

// The value times 10^power (power may be negative), exactly; a shift to the
// left leaves no zeros before the point but the one a value below 1 has.
DecimalText shiftPoint(DecimalText value, int power);

// The value times a small whole number, exactly.
DecimalText multiply(DecimalText value, unsigned factor);

// a + b, exactly, with as many decimals as the one that has more.
DecimalText sum(const DecimalText& a, const DecimalText& b);

// -value.
DecimalText negated(DecimalText value);

// The quotient numerator / divisor (divisor not 0) to `significant`
// significant digits (at least 1), rounded once from the exact quotient: to
// the nearest, ties to even. Zeros that end its fraction are dropped, a
// whole part is written in full ("273790926496859180"), and a zero quotient
// is "0". Where that text (toText) is longer than width characters, the
// quotient is rounded again from its exact value to as many significant
// digits as fit; where not even one fits, the text of `significant` digits
// is returned, longer than width.
std::string quotientText(const DecimalText& numerator, const DecimalText& divisor, int significant,
                         std::size_t width);

// The text a numeric field stores: "-" for a negative value, at least one
// digit before the point, and no point when there are no decimals.
std::string toText(const DecimalText& value);

// The value's text (toText) where it fits in width characters, else
// rounded to as many decimals as fit: through extended precision, to the
// nearest with ties to even (text::fixedTiesToEven), as a converted value
// is. A value whose whole part alone does not fit keeps its text.
std::string fittedText(const DecimalText& value, std::size_t width);

// The value in extended precision.
long double toLongDouble(const DecimalText& value);

}  // namespace core
