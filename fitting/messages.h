// What a fit says in words: why it fitted no orbit, and the warnings of an
// orbit it fitted, each a sentence without a full stop. The caller names
// how its user gives the periods of the grid (periodOption: "--period").
#pragma once

#include <string>
#include <vector>

#include "fitting/fit.h"
#include "fitting/result.h"

namespace fitting {

// Why no orbit was fitted to the measures of the file named path; the
// periods asked for as the user gave them (periodAsked: "--period 1:2").
std::string refusalText(const std::string& path, const FitFailure& failure, const std::string& periodAsked,
                        const std::string& periodOption);

// The warnings of the orbit a fit fitted (fit.outcome.orbit).
std::vector<std::string> warningsOf(const MeasuresFit& fit, const std::string& periodOption);

}  // namespace fitting
