#include "catalogue/selection.h"

#include <algorithm>
#include <cmath>

#include "catalogue/designation.h"
#include "catalogue/orbit_choice.h"

namespace catalogue {

std::optional<double> magnitudeDifference(const Orbit& orbit) {
  if (!orbit.primaryMagnitude || !orbit.secondaryMagnitude) return std::nullopt;
  return static_cast<double>(std::fabs(static_cast<long double>(*orbit.secondaryMagnitude) - *orbit.primaryMagnitude));
}

bool catalogueAllows(const Orbit& orbit, const Selection& s) {
  if (s.declination && !s.declination->holds(orbit.dec)) return false;
  if (s.faintest) {
    if (!orbit.primaryMagnitude || !orbit.secondaryMagnitude) return false;
    if (!(*orbit.primaryMagnitude <= *s.faintest && *orbit.secondaryMagnitude <= *s.faintest)) return false;
  }
  if (s.largestDifference) {
    const auto d = magnitudeDifference(orbit);
    if (!d || !(*d <= *s.largestDifference)) return false;
  }
  if (s.worstGrade) {
    const auto grade = gradeNumber(orbit.grade);
    if (!grade || *grade > *s.worstGrade) return false;
  }
  return true;
}

void BestOfEachPair::offer(Orbit orbit) {
  std::string key = pairKey(orbit.wds, orbit.name);
  const auto at = best_.find(key);
  if (at == best_.end()) {
    best_.emplace(std::move(key), std::move(orbit));
    return;
  }
  // Offered in table order, so that the one kept wins ties.
  if (bestOrbit({{at->second.grade, at->second.reference}, {orbit.grade, orbit.reference}}) == 1)
    at->second = std::move(orbit);
}

std::vector<Orbit> BestOfEachPair::take() {
  std::vector<Orbit> kept;
  kept.reserve(best_.size());
  for (auto& [key, orbit] : best_) kept.push_back(std::move(orbit));
  best_.clear();
  std::sort(kept.begin(), kept.end(), [](const Orbit& a, const Orbit& b) { return a.record < b.record; });
  return kept;
}

}  // namespace catalogue
