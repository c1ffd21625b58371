// The texts of numbers: every number the programs print goes through one of
// these rules, each named for what it does.
//
// - formatFixed, formatFixedInto: the published tables' fixed form, rounded
//   half away from zero on the exact binary value (vbephem's report, the
//   text forms of vborbit, the labels of pictures).
// - formatScientific: the 23-character form of vbephem's messages, 16
//   significant digits rounded half away from zero.
// - shortestText: the shortest decimal that reads back as the same double
//   (vborbit's CSV, the numbers in its messages). The JSON output writes its
//   numbers through the JSON library, whose texts read back the same way.
// - shortestFixedText: the same, never in exponent form (the epochs of
//   vborbit's CSV and JSON: -100000, not -1e+05).
// - fixedTiesToEven: a long double to a number of decimals by the C
//   library's rounding, to the nearest and ties to even (the texts vbcatalog
//   stores in a table's numeric fields after a unit conversion).
#pragma once

#include <cstddef>
#include <string>

namespace text {

// x rounded to decimals places, halves away from zero on the exact binary
// value, right-aligned in width (a longer text widens the field). A negative
// value keeps its "-" when it rounds to zero; a negative zero has none. A
// value whose decimal exponent exceeds 35 is written as formatScientific;
// NaN and infinities as NaN, +Inf and -Inf.
std::string formatFixed(double x, int width, int decimals);

// formatFixed written at out, which has room for kFixedRoom bytes (every
// width up to 100 fits); returns the number of bytes written. Allocates
// nothing for the values a report prints.
constexpr std::size_t kFixedRoom = 420;
std::size_t formatFixedInto(char* out, double x, int width, int decimals);

// The 23-character form used in messages: sign place (blank or "-"), one
// digit, ".", 15 digits, "E", exponent sign and three digits; 16 significant
// digits, halves away from zero.
std::string formatScientific(double x);

// The shortest decimal text that reads back as x (as std::to_chars writes
// it: no exponent below 1e21 where the plain form is not longer).
std::string shortestText(double x);
// shortestText written at out, which has room for kShortestRoom bytes;
// returns the number of bytes written.
constexpr std::size_t kShortestRoom = 32;
std::size_t shortestTextInto(char* out, double x);

// The shortest decimal text without an exponent that reads back as x (as
// std::to_chars writes it in its fixed form); shortestFixedTextInto writes
// it at out, which has room for kShortestFixedRoom bytes: enough for every
// double (the largest takes 309 digits, the least subnormal 0. and 324).
constexpr std::size_t kShortestFixedRoom = 360;
std::string shortestFixedText(double x);
std::size_t shortestFixedTextInto(char* out, double x);

// x rounded to the given number of decimals (at most 30) by the C library,
// to the nearest with ties to even: "-" for a negative value, at least one
// digit before the point and no point when decimals is 0.
std::string fixedTiesToEven(long double x, int decimals);

}  // namespace text
