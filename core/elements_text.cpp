/*
 * Reads an orbit from comma-parted text in three stages, the count, the numbers and the solver's
 * own check, and the first failure decides the problem reported.
 */
#include "core/elements_text.h"

#include "core/elements.h"
#include "core/solver.h"
#include "text/number_reading.h"
#include "text/plain_text.h"

namespace core {

ElementsReading parseElements(std::string_view text) {
  ElementsReading r;
  const std::vector<std::string> pieces = text::splitOn(text, ',');
  // Checked first, so that pieces[k] below stays in range.
  if (pieces.size() != kElementCount) {
    r.problem = ElementsReading::kNotSeven;
    return r;
  }
  ElementValues values{};
  for (std::size_t k = 0; k < values.size(); ++k) {
    const auto reading = text::parseReal(pieces[k]);
    if (!reading.ok()) {
      r.problem = ElementsReading::kNoNumber, r.piece = k, r.pieceText = pieces[k];
      return r;
    }
    values[k] = reading.value;
  }
  r.elements = elementsOf(values);
  // The elements are already filled in here, so a refused orbit still carries its values: only
  // ok() tells it apart.
  if (std::string why = elementsProblemText(r.elements); !why.empty())
    r.problem = ElementsReading::kCannotBeComputed, r.why = std::move(why);
  return r;
}

}  // namespace core
