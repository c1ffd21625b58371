/*
 * Flags measures against an orbit and applies a policy to those flagged. Flags from flagsAgainst
 * go both to handlingOf, which lists what would be done, and to handledMeasures, which does it;
 * believable judges from the list whether doing it is reasonable. Flags and measures are matched
 * by index throughout, so both vectors must keep the same length and order.
 */
#include "fitting/robust.h"

#include <algorithm>

#include "core/extended_real.h"
#include "core/solver.h"
#include "fitting/problem.h"
#include "sky/star_position.h"

namespace fitting {

using core::Real;

std::vector<measures::Flags> flagsAgainst(const std::vector<measures::Measure>& measures,
                                          const core::OrbitalElements& elements, double clip) {
  const sky::StarEphemeris star{core::prepareOrbit(elements), sky::Equinox::kOrbit};
  measures::Flagging flagging(clip);
  std::vector<measures::MeasureResidual> rows;
  rows.reserve(measures.size());
  for (const measures::Measure& m : measures) {
    rows.push_back(measures::residualOf(star, m));
    flagging.add(rows.back());
  }
  std::vector<measures::Flags> flags;
  // Flags are asked for only after every residual has been added, so that all measures are judged
  // against the same full set.
  for (const measures::MeasureResidual& r : rows) flags.push_back(flagging.flagsOf(r));
  return flags;
}

std::vector<Handled> handlingOf(const std::vector<measures::Measure>& measures,
                                const std::vector<measures::Flags>& flags, const RobustPolicy& policy) {
  std::vector<Handled> handled;
  for (std::size_t k = 0; k < measures.size(); ++k) {
    // A flip takes precedence, so a measure flagged as both gets one entry and its outlier flag is
    // ignored; an outlier the policy keeps gets none.
    if (flags[k].flip)
      handled.push_back({measures[k].line, policy.flips == FlipHandling::kCorrect ? Handled::kFlipCorrected
                                                                                  : Handled::kFlipLeftOut});
    else if (flags[k].outlier && policy.outliers == OutlierHandling::kLeaveOut)
      handled.push_back({measures[k].line, Handled::kOutlierLeftOut});
  }
  return handled;
}

bool believable(const std::vector<Handled>& handled, std::size_t used, bool forced) {
  // With 20 used measures 4 handled pass and 5 do not, unless forced, which lifts only this share
  // test. The second test adds rather than subtracts because an unsigned difference would wrap if
  // handled outnumbered used.
  return (forced || static_cast<long double>(handled.size()) <= kMostHandledShare * static_cast<long double>(used)) &&
         used >= handled.size() + kFewestMeasures;
}

bool sameHandling(const std::vector<Handled>& a, const std::vector<Handled>& b) {
  // Entries are compared in place, so the same entries in another order count as different; lists
  // from handlingOf follow the measures' order.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const Handled& x, const Handled& y) {
           return x.line == y.line && x.what == y.what;
         });
}

std::vector<measures::Measure> handledMeasures(const std::vector<measures::Measure>& measures,
                                               const std::vector<measures::Flags>& flags, const RobustPolicy& policy) {
  std::vector<measures::Measure> out = measures;
  for (std::size_t k = 0; k < out.size(); ++k) {
    // These conditions mirror those of handlingOf and must change together with them, or the list
    // would no longer tell what was done.
    if (flags[k].flip && policy.flips == FlipHandling::kCorrect) {
      // Turning towards the middle keeps an angle of 0-360° in that range: 90 becomes 270, 200
      // becomes 20.
      out[k].theta = out[k].theta < 180 ? static_cast<double>(Real{out[k].theta} + 180)
                                        : static_cast<double>(Real{out[k].theta} - 180);
    } else if (flags[k].flip || (flags[k].outlier && policy.outliers == OutlierHandling::kLeaveOut)) {
      // The measure stays in the vector, which keeps the indices aligned with flags; problemOf
      // skips it.
      out[k].used = false;
    }
  }
  return out;
}

}  // namespace fitting
