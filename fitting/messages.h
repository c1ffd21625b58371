// What a fit says in words: why it fitted no orbit, and the warnings of an
// orbit it fitted, each a sentence without a full stop. The caller names
// how its user gives the periods of the grid (periodOption: "--period").
#pragma once

#include <string>
#include <vector>

#include "fitting/fit.h"
#include "fitting/result.h"
#include "fitting/samples.h"

namespace fitting {

// Why no orbit was fitted to the measures of the file named path; the
// periods asked for as the user gave them (periodAsked: "--period 1:2").
std::string refusalText(const std::string& path, const FitFailure& failure, const std::string& periodAsked,
                        const std::string& periodOption);

// The warnings of the orbit a fit fitted (fit.outcome.orbit).
std::vector<std::string> warningsOf(const MeasuresFit& fit, const std::string& periodOption);

// Why no samples were drawn from the measures of the file named path, and
// the warnings of how they converged (asked: the effective samples sought).
// The options are named with prefix before them ("--" for "--period").
std::string sampleRefusalText(const std::string& path, const SampleFailure& failure, const std::string& prefix);
// The warnings of how the run's samples converged and of how well its best
// orbit fits (χ²/ν far above 1: the priors may leave the measures' orbit out).
std::vector<std::string> sampleWarningsOf(const SampleRun& run, std::size_t asked, const std::string& prefix);

}  // namespace fitting
