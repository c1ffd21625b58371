/*
 * Reduces samples to intervals one quantity at a time: summaryOf gathers the quantity from the
 * samples into one buffer, intervalOf sorts a copy of it, and quantileOf interpolates in the
 * sorted values. The first sample decides whether parallax and mass are summarised and how many
 * velocity values there are.
 */
#include "fitting/sample_summary.h"

#include <algorithm>
#include <cmath>

namespace fitting {

double cubeOverSquare(const core::OrbitalElements& e) {
  const long double a = e.semiaxis, P = e.period;
  return static_cast<double>(a * a * a / (P * P));
}

double quantileOf(const std::vector<double>& ordered, double q) {
  if (ordered.empty()) return 0;
  // Five values at q = 0.16 give at = 0.64, so the result is 0.36 of the first value plus 0.64 of
  // the second.
  const double at = q * static_cast<double>(ordered.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(at));
  // At q = 1, or with a single value, there is no upper neighbour to interpolate towards.
  if (below + 1 >= ordered.size()) return ordered.back();
  const double fraction = at - static_cast<double>(below);
  return ordered[below] + fraction * (ordered[below + 1] - ordered[below]);
}

Interval intervalOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {quantileOf(v, 0.5), quantileOf(v, 0.16), quantileOf(v, 0.84), quantileOf(v, 0.025), quantileOf(v, 0.975)};
}

SampleSummary summaryOf(const std::vector<Sample>& samples) {
  SampleSummary s;
  std::vector<double> v(samples.size());
  for (std::size_t j = 0; j < core::kElementCount; ++j) {
    for (std::size_t k = 0; k < samples.size(); ++k) v[k] = samples[k].elements.*core::kElements[j].value;
    s.elements[j] = intervalOf(v);
  }
  for (std::size_t k = 0; k < samples.size(); ++k) v[k] = cubeOverSquare(samples[k].elements);
  s.cubeOverSquare = intervalOf(v);
  if (!samples.empty() && samples.front().parallax) {
    for (std::size_t k = 0; k < samples.size(); ++k) v[k] = samples[k].parallax.value_or(0);
    s.parallax = intervalOf(v);
    for (std::size_t k = 0; k < samples.size(); ++k)
      v[k] = totalMass(samples[k].elements.semiaxis, samples[k].elements.period, samples[k].parallax.value_or(0));
    s.mass = intervalOf(v);
  }
  const std::size_t values = samples.empty() ? 0 : samples.front().velocity.size();
  for (std::size_t j = 0; j < values; ++j) {
    // A sample with fewer velocity values than the first counts as 0 here, which keeps v at full
    // length.
    for (std::size_t k = 0; k < samples.size(); ++k)
      v[k] = j < samples[k].velocity.size() ? samples[k].velocity[j] : 0;
    s.velocity.push_back(intervalOf(v));
  }
  return s;
}

}  // namespace fitting
