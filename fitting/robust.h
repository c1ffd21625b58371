// The fit's robust policy: what it does with the measures that resid
// flags against an orbit (measures/residuals.h): a probable quadrant flip
// taken with θ + 180° or left out, an outlier beyond the clip left out or
// kept; and when flags are too many to be flips and outliers.
#pragma once

#include <vector>

#include "core/orbit.h"
#include "measures/measures.h"
#include "measures/residuals.h"

namespace fitting {

enum class FlipHandling { kCorrect, kLeaveOut };
enum class OutlierHandling { kLeaveOut, kKeep };

struct RobustPolicy {
  FlipHandling flips = FlipHandling::kCorrect;
  OutlierHandling outliers = OutlierHandling::kLeaveOut;
  double clip = measures::kDefaultClip;
  // The flagged measures handled however many they are (a user's
  // --outliers leave-out), not only up to kMostHandledShare.
  bool forced = false;
};

// What the fit did with a measure that resid flags (the measure of the
// file at line).
struct Handled {
  long line = 0;
  enum What { kFlipCorrected, kFlipLeftOut, kOutlierLeftOut } what = kFlipCorrected;
};

// Flips and outliers are the exception: where more than this share of the
// measures stand off an orbit as one or the other, or handling them would
// leave fewer than kFewestMeasures, the orbit may be what is wrong, and
// none is handled (the fit then keeps the robust loss's orbit: fit.h).
constexpr double kMostHandledShare = 0.2;

// The measures' flags against the elements, as resid gives them (with the
// policy's clip), in the measures' order.
std::vector<measures::Flags> flagsAgainst(const std::vector<measures::Measure>& measures,
                                          const core::OrbitalElements& elements, double clip);

// What the policy makes of the flagged measures, in their order.
std::vector<Handled> handlingOf(const std::vector<measures::Measure>& measures,
                                const std::vector<measures::Flags>& flags, const RobustPolicy& policy);

// Whether handled are few enough of the used measures to be flips and
// outliers (kMostHandledShare, unless forced), and leave kFewestMeasures.
bool believable(const std::vector<Handled>& handled, std::size_t used, bool forced = false);

bool sameHandling(const std::vector<Handled>& a, const std::vector<Handled>& b);

// The measures as the fit takes them, the handled ones corrected or left
// out (flags are given in the measures' order).
std::vector<measures::Measure> handledMeasures(const std::vector<measures::Measure>& measures,
                                               const std::vector<measures::Flags>& flags, const RobustPolicy& policy);

}  // namespace fitting
