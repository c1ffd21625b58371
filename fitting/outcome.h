// The fitted orbit of a refinement: its parameters as elements in their
// usual ranges, the covariance of the elements from the model's Jacobian
// (scaled by χ²/ν where the weights are the rows' alone), χ² of the points
// as given, the RMS of O − C and the warnings' flags; or why the
// refinement fixes no orbit.
#pragma once

#include "fitting/levenberg_marquardt.h"
#include "fitting/model.h"
#include "fitting/problem.h"
#include "fitting/result.h"

namespace fitting {

// best refined under loss from the points of the problem (their weights
// times best's); evaluations those of best.
FitOutcome outcomeOf(const Model& model, const Problem& problem, const LossRefined& best, LossKind loss);

}  // namespace fitting
