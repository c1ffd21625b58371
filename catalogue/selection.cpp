#include "catalogue/selection.h"

#include <cmath>

#include "catalogue/orbit_choice.h"

namespace catalogue {

std::optional<double> knownMagnitude(const std::optional<double>& magnitude, const std::string& flags) {
  if (!magnitude) return std::nullopt;
  if (!flags.empty() && flags[0] != ' ') return std::nullopt;
  if (flags.size() > 1 && (flags[1] == 'k' || flags[1] == 'K')) return std::nullopt;
  return magnitude;
}

std::optional<double> magnitudeDifference(const Orbit& orbit) {
  const auto v1 = knownMagnitude(orbit.primaryMagnitude, orbit.primaryMagnitudeFlags);
  const auto v2 = knownMagnitude(orbit.secondaryMagnitude, orbit.secondaryMagnitudeFlags);
  if (!v1 || !v2) return std::nullopt;
  return static_cast<double>(std::fabs(static_cast<long double>(*v2) - *v1));
}

bool catalogueAllows(const Orbit& orbit, const Selection& s) {
  if (s.declination && !s.declination->holds(orbit.dec)) return false;
  if (s.faintest) {
    const auto v1 = knownMagnitude(orbit.primaryMagnitude, orbit.primaryMagnitudeFlags);
    const auto v2 = knownMagnitude(orbit.secondaryMagnitude, orbit.secondaryMagnitudeFlags);
    if (!v1 || !v2 || !(*v1 <= *s.faintest && *v2 <= *s.faintest)) return false;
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
