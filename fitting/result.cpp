/*
 * Repackages a fitted orbit as a catalogue orbit value, with the uncertainties rebuilt from the
 * array of errors.
 */
#include "fitting/result.h"

#include <utility>

namespace fitting {

core::ElementUncertainties FittedOrbit::uncertainties() const {
  core::ElementUncertainties u;
  // The table's entry holds a pointer to a member, so errors must follow the table's order; an
  // element held fixed gets an uncertainty of 0.
  for (std::size_t k = 0; k < core::kElementCount; ++k) u.*core::kElements[k].uncertainty = errors[k];
  return u;
}

catalogue::OrbitValue orbitValueOf(const FittedOrbit& orbit, catalogue::Identity identity,
                                   std::optional<catalogue::SkyPlace> place) {
  catalogue::OrbitValue v;
  v.identity = std::move(identity);
  v.reference = "fit";
  v.place = place;
  v.elements = orbit.elements;
  v.uncertainties = orbit.uncertainties();
  v.covariance = orbit.covariance;
  v.texts.equinox = "of the measures";
  return v;
}

}  // namespace fitting
