// The choice among several orbits of one pair: the best-graded, and of
// those the latest; and among orbits of the pairs of one system, the visual
// orbit of the pair its designation names first.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace catalogue {

// What the choice looks at in an orbit: its GRADE and REF texts, and
// whether it is of the system's first pair, AB (or of a pair its
// designations name no components of).
struct Candidate {
  std::string_view grade;
  std::string_view reference;
  bool firstPair = true;
};

// What an orbit's grade says it is. The catalogue grades visual orbits from
// 1 (definitive) to 5 (indeterminate), gives 8 to orbits from interferometry
// of close subsystems and 9 to astrometric orbits of the photocentre.
enum class OrbitKind { kVisual, kInterferometric, kPhotocentre, kOther };
OrbitKind orbitKind(std::string_view grade);

// The grade as a number from 1 to 9; none for a blank or unreadable grade.
std::optional<int> gradeNumber(std::string_view grade);

// The index of the orbit to use: the best grade first (1 definitive to 5
// indeterminate, then 6 to 9, where the catalogue puts interferometric and
// astrometric orbits; a blank or unreadable grade last); among equal grades
// the latest reference, by the year its code holds and then by the letter
// after it (Hei1997b after Hei1997a; a code without a year is the oldest);
// among equals the first. 0 for an empty list.
std::size_t bestOrbit(const std::vector<Candidate>& candidates);

// The index of the orbit to use among orbits of several pairs of one
// system: a visual orbit before any other, of those one of the first pair,
// and of those the one bestOrbit chooses. 0 for an empty list.
std::size_t preferredOrbit(const std::vector<Candidate>& candidates);

// The four-digit year a reference code holds (1963 in Hei1963a), or 0.
int referenceYear(std::string_view reference);

}  // namespace catalogue
