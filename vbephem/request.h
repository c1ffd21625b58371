// What one run of vbephem works on: the orbit, the epochs and, for a star
// from the catalogue, its place and label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/orbit.h"
#include "text/short_string.h"

namespace vbephem {

constexpr std::size_t kStarLabelLength = 44;

struct EphemerisRequest {
  core::OrbitalElements elements;
  double first_time = 2000;  // decimal years
  double last_time = 2030;
  double step = 5;           // years
  double ra = 0;             // degrees, J2000.0
  double dec = 0;
  text::ShortString starLabel;  // at most kStarLabelLength bytes
  std::uint16_t recordNumber = 0;
  bool listRecord = false;   // the run ends with the catalogue record listing
};

}  // namespace vbephem
