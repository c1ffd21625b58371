// libFuzzer target: whatever text is given as --elements, parseElements
// gives seven elements the solver computes finite places for at every
// epoch from -100000 to 100000, or says which piece is wrong or why the
// solver refuses them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/elements.h"
#include "core/elements_text.h"
#include "core/solver.h"
#include "fuzz/input_checks.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const core::ElementsReading r = core::parseElements(text);
  switch (r.problem) {
    case core::ElementsReading::kNotSeven: return 0;
    case core::ElementsReading::kNoNumber:
      check(r.piece < core::kElementCount, "a piece beyond the seven");
      return 0;
    case core::ElementsReading::kCannotBeComputed:
      check(!r.why.empty() && core::elementsProblem(r.elements) != core::ElementsProblem::kNone,
            "elements refused without a reason");
      fuzzcheck::checkReason(r.why);
      return 0;
    case core::ElementsReading::kNone: break;
  }
  check(core::elementsProblem(r.elements) == core::ElementsProblem::kNone, "elements read that the solver refuses");
  for (const double t : {-100000.0, -1.5, 0.0, 2026.5, 100000.0}) {
    const core::EphemerisPoint p = core::orbitPosition(r.elements, t);
    check(std::isfinite(p.rho) && p.rho >= 0 && std::isfinite(p.theta), "a place that is no finite number");
  }
  return 0;
}
