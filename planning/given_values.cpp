#include "planning/given_values.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "text/number_text.h"

namespace planning {
namespace {
constexpr int kMostMagnitudeDecimals = 3;
}  // namespace

double rounded(double x, int decimals) { return std::strtod(text::formatFixed(x, 1, decimals).c_str(), nullptr); }

int magnitudeDecimals(double magnitude) {
  const std::string t = text::shortestText(magnitude);
  const std::size_t point = t.find('.');
  if (point == std::string::npos || t.find_first_of("eE") != std::string::npos) return 0;
  return std::min(static_cast<int>(t.size() - point - 1), kMostMagnitudeDecimals);
}

std::optional<double> givenDifference(const PlanRow& r) {
  if (!r.magnitudeDifference) return std::nullopt;
  const PlanStar& o = r.orbit;
  const int decimals = std::max(o.primaryMagnitude ? magnitudeDecimals(*o.primaryMagnitude) : 0,
                                o.secondaryMagnitude ? magnitudeDecimals(*o.secondaryMagnitude) : 0);
  return rounded(*r.magnitudeDifference, decimals);
}

}  // namespace planning
