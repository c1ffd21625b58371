// The summary of posterior samples: each element's median with its 68 %
// (16th to 84th percentile) and 95 % (2.5th to 97.5th) intervals, and the
// same of a³/P², with a parallax of the total mass, and with radial
// velocities of K1, K2, γ and the offsets.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/elements.h"
#include "fitting/samples.h"

namespace fitting {

struct Interval {
  double median = 0, low68 = 0, high68 = 0, low95 = 0, high95 = 0;
};

struct SampleSummary {
  std::array<Interval, core::kElementCount> elements{};
  Interval cubeOverSquare;
  std::optional<Interval> parallax, mass;
  std::vector<Interval> velocity;  // of each velocity value, in the samples' order (none without)
};

// The q-quantile (0 to 1) of values put in order: linear between the two
// order statistics about q (n − 1), as numpy's default.
double quantileOf(const std::vector<double>& ordered, double q);

// The interval of the values (in any order; none for no values).
Interval intervalOf(std::vector<double> values);

SampleSummary summaryOf(const std::vector<Sample>& samples);

}  // namespace fitting
