// The seven elements of an orbit, each written down once: the member of
// OrbitalElements (and of ElementUncertainties) that holds it, its symbol in
// the text forms, its name in --elements, the key with its unit that every
// JSON document and CSV file names it by, and its unit. Their order here is
// the order of every list of the seven: --elements, a fit's parameters and
// covariance, the derivatives of a place (core/position_errors.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/orbit.h"

namespace core {

struct ElementDefinition {
  double OrbitalElements::*value;
  std::optional<double> ElementUncertainties::*uncertainty;
  std::string_view symbol;  // the text forms' (UTF-8): P, T0, e, a, i, Ω, ω
  std::string_view name;    // --elements names it in its messages
  std::string_view key;     // JSON and CSV
  std::string_view unit;    // of the value and of its error: y, arcsec, deg, or none
  std::string_view mark;    // after a value in the text forms (UTF-8): " y", "″", "°", or none (T0, a date)
};

inline constexpr std::size_t kElementCount = 7;
inline constexpr std::array<ElementDefinition, kElementCount> kElements = {{
    {&OrbitalElements::period, &ElementUncertainties::period, "P", "P", "period_y", "y", " y"},
    // T0 is a date, a Besselian year: in the unit of P, years.
    {&OrbitalElements::periastronTime, &ElementUncertainties::periastronTime, "T0", "T0", "periastron_epoch", "y", ""},
    {&OrbitalElements::eccentricity, &ElementUncertainties::eccentricity, "e", "e", "eccentricity", "", ""},
    {&OrbitalElements::semiaxis, &ElementUncertainties::semiaxis, "a", "a", "semiaxis_arcsec", "arcsec", "\u2033"},
    {&OrbitalElements::inclination, &ElementUncertainties::inclination, "i", "i", "inclination_deg", "deg", "\u00b0"},
    {&OrbitalElements::node, &ElementUncertainties::node, "\u03a9", "node", "node_deg", "deg", "\u00b0"},
    {&OrbitalElements::periastronLongitude, &ElementUncertainties::periastronLongitude, "\u03c9", "omega",
     "periastron_longitude_deg", "deg", "\u00b0"},
}};

// The elements as a list in their order, and back.
using ElementValues = std::array<double, kElementCount>;
constexpr ElementValues valuesOf(const OrbitalElements& e) {
  ElementValues v{};
  for (std::size_t k = 0; k < kElementCount; ++k) v[k] = e.*kElements[k].value;
  return v;
}
constexpr OrbitalElements elementsOf(const ElementValues& v) {
  OrbitalElements e;
  for (std::size_t k = 0; k < kElementCount; ++k) e.*kElements[k].value = v[k];
  return e;
}

}  // namespace core
