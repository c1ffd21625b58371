// How an observer names a pair, and how the catalogue's texts are compared
// with it: ADS, HD and HIP numbers with or without components, WDS
// designations with or without components, discoverer designations and
// names in any letter case and spacing, HR and GJ (Gliese) numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/star_names.h"

namespace catalogue {

enum class QueryKind {
  kAds,   // "ADS 5423", "ads5423", "ADS11046AB"
  kWds,   // "06451-1643", "06451-1643AB", "06451-1643 Aa,Ab", "WDS J18055+0230AB"
  kHd,    // "HD 48915", "HD 165341 AB"
  kHip,   // "HIP 32349", "HIP 88601 AB"
  kName,  // anything else: a discoverer designation ("STF 2272", "stf2272AB", "Σ 2272"), a star's
          // name ("gam Vir", "70 Oph", "Porrima", "HR 6752", "GJ 702") or a name's beginning
};

// The characters of a WDS designation before any components: ddddd±dddd.
constexpr std::size_t kWdsLength = 10;

struct Query {
  QueryKind kind = QueryKind::kName;
  // kAds, kHd, kHip: the number's digits without leading zeros ("0" for zero).
  // kWds: the ten characters of the designation. kName: the text as a
  // name's key (nameKey).
  std::string key;
  // kAds, kHd, kHip, kWds: the components asked for after the number or
  // the designation, folded; empty for all. kName: the components the text
  // names after a star's name ("alpha Cen AB"), or after its number or as
  // its last word (componentsOf), folded.
  std::string components;
  StarName star;  // kName: the text without those components, as a star's name (starName)
};

// The kind of the text and its key. The text is taken without the blanks
// around it. A number of ADS, HD or HIP may be followed by components
// ("ADS11046AB", "HIP 88601 AB"); a WDS designation may follow "WDS" and
// the WDS's "J" ("WDS J18055+0230AB"). A discoverer designation may begin
// with a symbol of the literature in place of its WDS code: Σ, Sigma or
// Struve for STF, OΣ, OS, OSigma or Struve O for STT (the O a Latin letter
// or a Greek capital omicron, dots after the letters allowed: O.Σ.), OΣΣ
// for STTA, β or beta for BU, h for HJ (John Herschel; H stays William
// Herschel's code), the number after it in any spacing.
Query classify(std::string_view text);

// text with every blank (and underscore, the blank of vbephem's command line)
// removed and the letters a-z turned into capitals; other bytes unchanged.
std::string folded(std::string_view text);

// The key a name is compared by: the text folded, where it begins with
// "Gl" or "Gliese" before a number with "GJ" in its place, as one catalogue
// of nearby stars is written both ways ("Gl 702", "GJ 702").
std::string nameKey(std::string_view text);

// The catalogue of stars whose number a kName query's key gives: the Bright
// Star Catalogue's HR numbers ("HR 6752"), the Gliese catalogue's GJ or Gl
// numbers ("GJ 702"); kNone for any other key.
enum class StarCatalogue { kNone, kHr, kGliese };
StarCatalogue starCatalogueOf(const Query& query);

// A whole number's digits without leading zeros, or the empty text when the
// text (blanks around it ignored) is not all digits.
std::string numberKey(std::string_view text);

// Whether a catalogue NAME is meant by a kName query's key: the name's key
// (nameKey) begins with the key, and where the key ends in a digit the name's next
// character is none, so that "STF 2272" finds "STF2272AB" but "STF 22" does
// not.
bool nameMatches(std::string_view key, std::string_view name);

// The components a NAME names, as written: what follows the number of its
// last word ("AB" of "STF2272AB", "Aa,Ab" of "FIN 332Aa,Ab"), or a last word
// of component letters after a name ("AB" of "alpha Cen AB"); empty when the
// name names none. A Bayer or Flamsteed designation names those after its
// constellation ("zet UMa" none, "xi UMa Aa,Ab" Aa,Ab).
std::string componentsOf(std::string_view name);

// Whether text is components as the catalogues write them: capitals, each
// followed by at most one small letter and by digits ("A", "Aa", "Aa1"),
// strung together ("AB") or parted by commas and hyphens ("Aa,Ab", "AB-C").
bool isComponentText(std::string_view text);

// The component whose close pair components (folded or as written) name,
// as written: the capital every part begins with where each part names a
// component of it by a small letter or a digit ("A" of "Aa,Ab" and "AA,AB",
// "B" of "Ba,Bb", "A" of "Aa1,Aa2"); the empty text for a pair of
// components of their own ("AB", "AB-C", "AF"), or a pair of parts of
// several ("Aa,B").
std::string closePairHost(std::string_view components);

// The pair an orbit is of when its designations name no components.
constexpr const char* kUnnamedPair = "AB";

// The components a kName query's key adds to a NAME that names none: the key
// is the NAME's key, ending in its number, then components ("STF3062AB" for
// "STF 3062" gives "AB"); the empty text when it is not so.
std::string componentsAdded(std::string_view key, std::string_view name);

// Which pair an orbit describes, to tell orbits of one pair from orbits of
// several: the WDS designation with the NAME's key.
std::string pairKey(std::string_view wds, std::string_view name);

}  // namespace catalogue
