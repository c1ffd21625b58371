// Numbers read from text: the command line's parameters, a table's fields,
// the columns of a file of measures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text {

// A reading: the value and the 1-based position of the character at which
// reading stopped, 0 when the whole text was read.
template <typename T>
struct NumberReading {
  T value = 0;
  std::size_t stop = 0;
  bool ok() const { return stop == 0; }
};

// A decimal real: leading blanks or tabs, an optional sign, digits with an
// optional point (at least one digit in all), an optional exponent; nothing
// may follow. A value beyond the double range is no number. On failure the
// value is 0.
NumberReading<double> parseReal(std::string_view text);

// An unsigned 32-bit whole number: leading blanks or tabs, an optional "+",
// digits in base 10, or 16 after "$", "0x" or "0X", 2 after "%", 8 after "&";
// nothing may follow. On failure the value is 0.
NumberReading<std::uint32_t> parseUnsigned(std::string_view text);

}  // namespace text
