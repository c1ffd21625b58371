#include "catalogue/selection.h"

#include <cmath>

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

}  // namespace catalogue
