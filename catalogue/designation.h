// How an observer names a pair, and how the catalogue's texts are compared
// with it: ADS numbers, WDS designations with or without components,
// discoverer designations and names in any letter case and spacing, HD and
// HIP numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/star_names.h"

namespace catalogue {

enum class QueryKind {
  kAds,   // "ADS 5423", "ads5423"
  kWds,   // "06451-1643", "06451-1643AB", "06451-1643 Aa,Ab"
  kHd,    // "HD 48915"
  kHip,   // "HIP 32349"
  kName,  // anything else: a discoverer designation ("STF 2272", "stf2272AB", "Σ 2272"), a star's
          // name ("gam Vir", "70 Oph", "Porrima") or a name's beginning
};

// The characters of a WDS designation before any components: ddddd±dddd.
constexpr std::size_t kWdsLength = 10;

struct Query {
  QueryKind kind = QueryKind::kName;
  // kAds, kHd, kHip: the number's digits without leading zeros ("0" for zero).
  // kWds: the ten characters of the designation. kName: the text folded.
  std::string key;
  // kWds: the components asked for, folded; empty for all. kName: the
  // components the text names after a star's name ("alpha Cen AB"), or
  // after its number or as its last word (componentsOf), folded.
  std::string components;
  StarName star;  // kName: the text as a star's name (starName)
};

// The kind of the text and its key. The text is taken without the blanks
// around it. A discoverer designation may begin with a symbol of the
// literature in place of its WDS code: Σ for STF, OΣ, OS or Struve O for
// STT, OΣΣ for STTA, β or beta for BU, h for HJ (John Herschel; H stays
// William Herschel's code), the number after it in any spacing.
Query classify(std::string_view text);

// text with every blank (and underscore, the blank of vbephem's command line)
// removed and the letters a-z turned into capitals; other bytes unchanged.
std::string folded(std::string_view text);

// A whole number's digits without leading zeros, or the empty text when the
// text (blanks around it ignored) is not all digits.
std::string numberKey(std::string_view text);

// Whether a catalogue NAME is meant by a kName query's key: the folded name
// begins with the key, and where the key ends in a digit the name's next
// character is none, so that "STF 2272" finds "STF2272AB" but "STF 22" does
// not.
bool nameMatches(std::string_view key, std::string_view name);

// The components a NAME names, as written: what follows the number of its
// last word ("AB" of "STF2272AB", "Aa,Ab" of "FIN 332Aa,Ab"), or a last word
// of component letters after a name ("AB" of "alpha Cen AB"); empty when the
// name names none.
std::string componentsOf(std::string_view name);

// Whether text is components as the catalogues write them: capitals, each
// followed by at most one small letter and by digits ("A", "Aa", "Aa1"),
// strung together ("AB") or parted by commas and hyphens ("Aa,Ab", "AB-C").
bool isComponentText(std::string_view text);

// The pair an orbit is of when its designations name no components.
constexpr const char* kUnnamedPair = "AB";

// The components a kName query's key adds to a NAME that names none: the key
// is the folded NAME, ending in its number, then components ("STF3062AB" for
// "STF 3062" gives "AB"); the empty text when it is not so.
std::string componentsAdded(std::string_view key, std::string_view name);

// Which pair an orbit describes, to tell orbits of one pair from orbits of
// several: the WDS designation with the folded NAME.
std::string pairKey(std::string_view wds, std::string_view name);

}  // namespace catalogue
