// The names of stars as observers write them, reduced to a form that
// compares: Bayer designations (a Greek or Latin letter and a
// constellation, "gam Vir", "Gamma Virginis", "γ Vir", "alf1 Cen", "α¹ Cen"),
// Flamsteed designations (a number and a constellation, "70 Oph"), proper
// names ("Porrima") and numbers of star catalogues, which compare as proper
// names do ("HR 6752"). The catalogue keeps a pair's names in its NAMES
// field, each as vbcatalog writes it ("alf1 Cen", "70 Oph", "Porrima",
// "HR 6752"), parted by kNameSeparator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace catalogue {

constexpr char kNameSeparator = ';';


struct StarName {
  enum Kind { kBayer, kFlamsteed, kProper } kind = kProper;
  // kBayer: a Greek letter as its three-letter abbreviation ("alf" to
  // "ome"), or a Latin letter as written ("p", "A").
  std::string letter;
  int index = 0;               // kBayer: the number after the letter ("alf1"), 0 when none
  int number = 0;              // kFlamsteed
  std::string constellation;   // kBayer, kFlamsteed: the IAU abbreviation ("UMa")
  std::string proper;          // kProper: the name's key (nameKey: capitals, no blanks)
};

// A Bayer or Flamsteed designation and the components written after it
// ("alpha Cen AB": AB), or nothing when the text is neither. The words may
// be parted by blanks or underscores. The Greek letter is read as the letter
// itself, its three-letter abbreviation (also alp, xi, the) or its Latin
// name, in any case; its number as digits or superscripts, after it or as a
// word of its own ("alpha 1 Cen"); the constellation as its IAU
// abbreviation in any case or its Latin genitive ("Ophiuchi", "Canis
// Majoris"), in any case.
struct DesignationReading {
  StarName name;
  std::string components;  // as written
};
std::optional<DesignationReading> readDesignation(std::string_view text);

// text as a name: a designation where it reads as one, else a proper name.
StarName starName(std::string_view text);

// Whether the name asked for means the star of the stored one: the same
// letter or number and constellation, and the same number after the letter
// where the one asked gives one ("alpha Cen" means alf1 Cen and alf2 Cen);
// proper names the same by their keys ("HR 6752", "Gl 702" is "GJ 702").
bool sameStar(const StarName& asked, const StarName& stored);

// Whether asked means a star of a NAMES text (names parted by
// kNameSeparator).
bool namesHold(const StarName& asked, std::string_view names);

// The IAU abbreviation of a constellation written as its abbreviation in
// any case or as its Latin genitive ("virginis"); nothing for any other text.
std::optional<std::string_view> constellation(std::string_view text);

}  // namespace catalogue
