// Orbits found in the catalogue table by whatever a query names (see
// designation.h) or by record number, and a star resolved to the one orbit
// to use.
//
// The table is read with the table reader (dbase/table.h), which holds one
// table at a time. A table that turns out shorter than its header says would
// end the run through run::readError with vbephem's message on standard
// output; openCatalogue takes that end over, so that it is instead the
// exception CatalogueReadError (and vbephem's output writer, which vborbit
// does not use, writes nothing).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ephemeris.h"
#include "catalogue/designation.h"

namespace catalogue {

// One orbit of the catalogue: the texts that name it (blanks around them
// removed), its place and its elements.
struct Orbit {
  std::uint32_t record = 0;  // 1-based, as vbephem numbers records
  std::string wds, name, ads, hd, hip, grade, reference, equinox;
  std::string period, semiaxis;  // the texts of PERIOD_Y and SEMIAX, as the table holds them
  double ra = 0, dec = 0;        // degrees, J2000.0, read as vbephem reads them
  OrbitalElements elements;      // read as vbephem reads them: a text that is no number gives 0
  std::string problem;           // why the elements cannot be solved; empty when they can
};

struct CatalogueReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Opens the catalogue table at path for the searches below; the empty text
// on success, else what is wrong, naming the path. The searches throw
// CatalogueReadError when a record cannot be read.
std::string openCatalogue(const std::string& path);
void closeCatalogue();
std::uint32_t catalogueRecords();

// Every orbit of the open table that the query matches, in table order:
// an ADS, HD or HIP number equal to the field's; a WDS designation equal to
// the WDS field, and components, when asked for, equal to the orbit's,
// letter case aside: those after the designation in the WDS field, else
// those of the NAME (designation::componentsOf), else AB, the pair of an
// orbit that names none; for any other query, designation::nameMatches on
// NAME, or a NAME that names no components followed by the orbit's
// (designation::componentsAdded).
std::vector<Orbit> findOrbits(const designation::Query& query);

// The orbit of record n of the open table; nothing when there is none.
std::optional<Orbit> orbitAt(std::uint32_t n);

// What a star's orbits come to.
struct Resolution {
  enum Outcome {
    kNone,          // no orbit
    kOne,           // one orbit
    kBestOfPair,    // several orbits of one pair: chosen is the best (orbit_choice.h)
    kSeveralPairs,  // orbits of more than one pair: the query must say which
  } outcome = kNone;
  std::vector<Orbit> matches;  // in table order
  std::size_t chosen = 0;      // the orbit to use, for kOne and kBestOfPair
  std::size_t pairs = 0;       // how many pairs the matches describe
};

Resolution resolveStar(std::vector<Orbit> matches);

}  // namespace catalogue
