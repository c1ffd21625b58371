// The seven elements of an orbit written as one text, as vborbit's
// --elements takes them: P (years), T0 (Besselian year), e, a (arcseconds),
// i, Ω, ω (degrees), in this order, parted by commas, each a decimal number
// (text::parseReal).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/orbit.h"

namespace core {

// The seven in the order of core::kElements, named there (name).
struct ElementsReading {
  OrbitalElements elements;
  enum Problem {
    kNone,
    kNotSeven,         // not seven pieces parted by commas
    kNoNumber,         // the piece-th (from 0, kElements[piece]) is no number
    kCannotBeComputed  // the solver gives no places for them (why: core::elementsProblemText)
  } problem = kNone;
  std::size_t piece = 0;
  std::string pieceText;  // kNoNumber: the piece as written
  std::string why;
  bool ok() const { return problem == kNone; }
};

ElementsReading parseElements(std::string_view text);

}  // namespace core
