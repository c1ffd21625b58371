// The equinox an orbit's elements refer to, read from the catalogue's
// EQUINOX text. Header only: the catalogue reads it without the rest of the
// sky.
#pragma once

#include <optional>
#include <string_view>

#include "text/number_reading.h"
#include "text/plain_text.h"

namespace sky {

// The equinox of elements whose EQUINOX is blank, as the catalogue's own
// ephemerides take it.
constexpr double kBlankEquinox = 2000;

// The years an EQUINOX may be; beyond them the text is a fault of the record
// ("1e30"), not an equinox.
constexpr double kEarliestEquinox = 1000, kLatestEquinox = 3000;

// The equinox the elements of a catalogue orbit refer to, from its EQUINOX
// text (blanks around it ignored): kBlankEquinox when the text is blank;
// nothing when it is no number or one outside kEarliestEquinox to
// kLatestEquinox.
inline std::optional<double> equinoxYear(std::string_view text) {
  const std::string_view t = text::trimmed(text, " ");
  if (t.empty()) return kBlankEquinox;
  const auto year = text::parseReal(t);
  if (!year.ok() || !(year.value >= kEarliestEquinox && year.value <= kLatestEquinox)) return std::nullopt;
  return year.value;
}

}  // namespace sky
