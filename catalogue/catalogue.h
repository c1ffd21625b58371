// The catalogue of orbits, a dBase III table (its fields in schema.h), as
// vborbit reads it: the orbits a query names (designation.h) or a record
// number gives, and a star resolved to the one orbit to use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/designation.h"
#include "catalogue/schema.h"
#include "core/orbit.h"
#include "dbase/table.h"

namespace catalogue {

// One orbit of the catalogue: the texts that name it (blanks around them
// removed), its place and its elements.
struct Orbit {
  std::uint32_t record = 0;  // 1-based, as vbephem numbers records
  std::string wds, name, ads, hd, hip, grade, reference;
  // The pair's components as its designations name them, folded: those after
  // the designation in WDS, else those of NAME (componentsOf); empty when
  // neither names any, which is the pair AB.
  std::string components;
  std::vector<std::string> names;  // the star's other names (NAMES), in the table's order
  double ra = 0, dec = 0;             // degrees, J2000.0, read as vbephem reads them
  std::optional<double> equinox;      // the year the elements refer to (sky::equinoxYear): none when EQUINOX is no year
  core::OrbitalElements elements;     // read as vbephem reads them: a text that is no number gives 0
  // The published error of each element, in the element's unit (P_ERR,
  // T_ERR, E_ERR, A_ERR, I_ERR, NODE_ERR, LNGPER_ERR); none where the field
  // is blank, no number, or not in the table.
  core::ElementUncertainties uncertainties;
  std::string problem;                // why the elements cannot be solved; empty when they can
  // What the catalogue says beside the elements; empty, none or false where
  // the table has no such field (a catalogue of another source, or older).
  std::optional<double> primaryMagnitude, secondaryMagnitude;  // V magnitudes (V1, V2)
  // The flags written before and after each magnitude, two characters in
  // their places, a blank where none ("< " fainter than, " v" variable, " k"
  // a K magnitude); empty where there are none (V1_FLAGS, V2_FLAGS).
  std::string primaryMagnitudeFlags, secondaryMagnitudeFlags;
  std::optional<int> lastObservation;   // the year of the last observation the orbit rests on (LAST_OBS)
  bool nodeQuadrantUncertain = false;   // the node's quadrant is not known for certain (NODE_FLAG "*")
  bool hasNote = false;                 // the Sixth Orbit Catalog has a note on the orbit (NOTE_FLAG "n")
  // The table's texts where a listing shows them as the table holds them:
  // PERIOD_Y and SEMIAX in the list of orbits and a picture's title, EQUINOX
  // in the heads (where blank means 2000).
  struct Texts {
    std::string period, semiaxis, equinox;
  } texts;
};

// A coordinate field's text (ALPHA or DELTA, in 1/1000 degree) in degrees:
// the text read as a real number (0 when it is none), divided by 1000.
double coordinateDegrees(std::string_view text);

// A record the table's header promises that the file does not hold in full.
struct CutShort {
  std::string path;
  dbase::ShortRead read;
};

// What a read of the table gives: what it found, or where the file is cut
// short (and then nothing else).
template <class Found>
struct TableRead {
  Found found{};
  std::optional<CutShort> cutShort;
};

// The catalogue table, open for the searches below; each search reads the
// table from its first record, and ends at a record the file does not hold
// in full, saying so (TableRead::cutShort).
class Catalogue {
 public:
  explicit Catalogue(dbase::Table table);

  const std::string& path() const { return table_.path(); }
  std::uint32_t records() const;

  // Every orbit that the query matches, in table order: an ADS, HD or HIP
  // number equal to the field's, or a WDS designation equal to the WDS
  // field, and components, when asked for, equal to the orbit's, letter
  // case aside:
  // those after the designation in the WDS field, else those of the NAME
  // (componentsOf), else AB, the pair of an orbit that names none; for any
  // other query, nameMatches on NAME, or a NAME that names no components
  // followed by the orbit's (componentsAdded). Where such a query names
  // components ("STF 1196AB") and some orbits have exactly those, only they
  // are found ("STF 1196AB-C" begins so too, but is another pair).
  TableRead<std::vector<Orbit>> findOrbits(const Query& query);

  // The orbit of record n; nothing when there is none.
  TableRead<std::optional<Orbit>> orbitAt(std::uint32_t n);

 private:
  // Whether record is read; where the file is cut short, cutShort says so.
  bool read(std::uint32_t record, std::optional<CutShort>& cutShort);
  std::string value(Field field) const;
  std::optional<double> number(Field field) const;
  std::string flags(Field field) const;
  Orbit currentOrbit(std::uint32_t record) const;
  bool componentsMatch(const std::string& asked) const;
  std::string currentComponents() const;
  bool currentMatches(const Query& query) const;
  std::string_view storedBytes(Field field, const char* record) const;
  bool mightMatch(const Query& query, std::string_view glKey, const char* record) const;

  dbase::Table table_;
  std::array<std::uint8_t, kFieldCount> fieldNumbers_{};  // of the schema's fields in the table, 0 where none
  // Where each of the schema's fields lies in a stored record; empty where none.
  struct Place {
    std::size_t offset = 0, length = 0;
  };
  std::array<Place, kFieldCount> places_{};
};

// Whether a query names the components of the pair it means.
bool namesComponents(const Query& query);

// What a star's orbits come to.
struct Resolution {
  enum Outcome {
    kNone,           // no orbit
    kOne,            // one orbit
    kBestOfPair,     // several orbits of one pair: chosen is the best (bestOrbit)
    kBestOfSystem,   // orbits of several pairs of one system, for a query that names no components:
                     // chosen is the visual orbit of its first pair where there is one (preferredOrbit)
    kSeveralPairs,   // orbits of more than one pair: the query must say which
  } outcome = kNone;
  std::vector<Orbit> matches;  // in table order
  std::size_t chosen = 0;      // the orbit to use, for kOne, kBestOfPair and kBestOfSystem
  std::size_t pairs = 0;       // how many pairs the matches describe
};

// The orbits a query found, resolved: one pair's orbits to its best one;
// several pairs of one system (one WDS designation) to the preferred one
// where the query named no components; otherwise several pairs.
Resolution resolveStar(std::vector<Orbit> matches, bool componentsNamed);

// Whether the orbit chosen for a query that names a system and no pair
// ("Mizar", "ADS 8891") is of none of its visual pair: of orbits of
// several pairs, none was a visual orbit (grades 1 to 5) of the first pair;
// of one pair's orbits, the pair is a close pair within a component
// (closePairHost: Aa,Ab) and the query did not name it by its NAME.
bool reachesOnlySubsystem(const Resolution& resolution, const Query& query);

// The components of an orbit as its designations write them: those after
// the designation in WDS, else those of NAME ("Aa,Ab"); empty when neither
// names any.
std::string writtenComponents(const Orbit& orbit);

}  // namespace catalogue
