// The seven elements of a visual orbit fitted to one's own measures: a
// global search over the period, the eccentricity and the time of
// periastron with the four Thiele-Innes constants solved linearly at each
// node (grid_search.h), then Levenberg-Marquardt on all seven elements
// (levenberg_marquardt.h) of the visual model (visual_model.h), the
// residuals taken in the plane of the sky; a robust loss (loss.h) minimised
// by iteratively reweighted least squares; probable quadrant flips and
// outliers, as resid flags them, corrected or left out (robust.h); the
// covariance of the elements, their errors and correlations (result.h).
// Elements, in the order of core::kElements wherever they are numbered: P
// (years), T0 (Besselian year), e, a (arcseconds), i, Ω, ω (degrees).
#pragma once

#include <optional>
#include <vector>

#include "core/orbit.h"
#include "fitting/problem.h"
#include "fitting/result.h"
#include "fitting/robust.h"
#include "measures/measures.h"

namespace fitting {

struct FitOptions {
  std::optional<PeriodRange> periods;         // the grid's periods
  std::optional<core::OrbitalElements> start;  // the refinement alone, from these elements
  // The elements held at the start's values, the others fitted (a start is
  // needed: without one the fit is refused, kFixedWithoutStart).
  FixedElements fixed{};
  LossKind loss = LossKind::kLeastSquares;
  RobustPolicy robust;
  // The threads the grid and the refinements share their work out among,
  // at most; the fit is the same whatever their number.
  unsigned threads = 1;
};

struct MeasuresFit {
  FitOutcome outcome;
  std::vector<Handled> handled;  // in the order of the measures
  // The flagged measures not handled, as they were too many to be flips
  // and outliers (robust.h), as they would have been; and whether the
  // orbit was then fitted with Cauchy's loss where least squares was asked.
  std::vector<Handled> notHandled;
  bool robustInstead = false;
};

// The fit of the measures as options ask, their flips and outliers found
// and handled: the orbit is first fitted with Cauchy's loss, which a flip
// or an outlier hardly moves (from the grid's best nodes, or from the
// start); the measures are flagged against it as resid flags them, the
// flips corrected or left out and the outliers left out or kept; the orbit
// is then refined with the loss asked for from there, and the measures
// flagged again against it, up to kHandlingPasses times while what is
// flagged changes. Where the first orbit flags more than kMostHandledShare
// of the measures (and the policy does not force their handling), none is
// handled and the orbit of Cauchy's loss is refined in place of least
// squares (notHandled, robustInstead). A refinement from the grid whose
// period runs out of the range searched is abandoned (kPeriodMargin).
constexpr int kHandlingPasses = 3;
MeasuresFit fitMeasures(const std::vector<measures::Measure>& measures, const FitOptions& options);

// The orbit fitted by least squares to the used measures without a
// starting orbit, none of them flagged or left out: the grid over periods
// (periods, else defaultPeriods of period_search.h), eccentricities and
// times of periastron, then the refinement from its best distinct nodes.
FitOutcome fitOrbit(const std::vector<measures::Measure>& measures,
                    const std::optional<PeriodRange>& periods = std::nullopt, unsigned threads = 1);

// The refinement alone by least squares, from start, the elements fixed
// holds (in the order of core::kElements) held at the start's: their
// errors, covariances and correlations are 0, and ν = 2N − the elements
// left free.
FitOutcome refineOrbit(const std::vector<measures::Measure>& measures, const core::OrbitalElements& start,
                       const FixedElements& fixed = {});

}  // namespace fitting
