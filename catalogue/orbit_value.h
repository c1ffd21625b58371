// An orbit as the programs show and draw it, whatever it comes from: a
// record of the catalogue (orbitValueOf), an orbit fitted to measures
// (fitting::orbitValueOf), later others, each converting itself to it:
// what names the pair, where it stands in the sky, its elements with their
// uncertainties (and, where it has one, their covariance) and the equinox
// they refer to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "core/orbit.h"
#include "core/position_errors.h"

namespace catalogue {

// What names a pair: its NAME (a discoverer designation and components, or
// a star's name), WDS designation, ADS, HD and HIP numbers and other names.
struct Identity {
  std::string name, wds, ads, hd, hip;
  std::vector<std::string> names;
};

// A place in the sky: J2000, degrees.
struct SkyPlace {
  double ra = 0, dec = 0;
};

struct OrbitValue {
  Identity identity;
  std::optional<std::uint32_t> record;  // the catalogue's record it is
  std::string grade, reference;
  std::optional<SkyPlace> place;        // none where its source knows no place (measures alone)
  core::OrbitalElements elements;
  core::ElementUncertainties uncertainties;
  std::optional<core::ElementCovariance> covariance;
  // The year the elements refer to; none where the source gives no year
  // (an EQUINOX that is none, a fit's measures).
  std::optional<double> equinox;
  // P (years) and a (arcseconds) as the source writes them, and its
  // equinox as it says it (a catalogue's EQUINOX, blank for 2000); empty
  // where it writes none.
  Orbit::Texts texts;
  std::string problem;  // why the elements cannot be solved; empty when they can
};

// A record of the catalogue as an orbit value.
OrbitValue orbitValueOf(const Orbit& record);

}  // namespace catalogue
