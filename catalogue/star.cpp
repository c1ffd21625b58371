#include "catalogue/star.h"

#include "sky/precession.h"

namespace catalogue {
namespace {

// What the preparation takes of an orbit, whatever it is.
struct ToPrepare {
  const std::string& problem;
  const core::OrbitalElements& elements;
  const std::optional<SkyPlace> place;
  const std::optional<double>& equinox;
  const std::string& equinoxText;
};

PreparedStar prepared(const ToPrepare& orbit, sky::Equinox equinox) {
  PreparedStar p;
  if (!orbit.problem.empty()) {
    p.error = orbit.problem;
    return p;
  }
  if (equinox == sky::Equinox::kDate && !orbit.equinox) {
    p.error = "its EQUINOX \"" + orbit.equinoxText + "\" is no year from " +
              std::to_string(static_cast<int>(sky::kEarliestEquinox)) + " to " +
              std::to_string(static_cast<int>(sky::kLatestEquinox));
    return p;
  }
  if (equinox == sky::Equinox::kDate && !orbit.place) {
    p.error = "its place in the sky is not known, which the equinox of date needs";
    return p;
  }
  const SkyPlace place = orbit.place.value_or(SkyPlace{});
  p.ephemeris = {core::prepareOrbit(orbit.elements), equinox, place.ra, place.dec,
                 orbit.equinox.value_or(sky::kBlankEquinox)};
  return p;
}

}  // namespace

PreparedStar prepareStar(const Orbit& o, sky::Equinox equinox) {
  return prepared({o.problem, o.elements, SkyPlace{o.ra, o.dec}, o.equinox, o.texts.equinox}, equinox);
}

PreparedStar prepareStar(const OrbitValue& o, sky::Equinox equinox) {
  return prepared({o.problem, o.elements, o.place, o.equinox, o.texts.equinox}, equinox);
}

}  // namespace catalogue
