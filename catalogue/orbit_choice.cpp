/*
 * Ranks candidate orbits by their grade and reference texts and returns an index into the caller's
 * list. better is the one comparison of quality: grade first, then lateness of the reference.
 * bestOrbit uses it alone, while preferredOrbit asks it only when two candidates have the same
 * standing.
 */
#include "catalogue/orbit_choice.h"

#include <string>
#include <tuple>

#include "text/plain_text.h"
#include "catalogue/designation.h"

namespace catalogue {
namespace {

constexpr int kUngraded = 10;  // after every grade from 1 to 9

using text::isDigit;

int gradeRank(std::string_view grade) { return gradeNumber(grade).value_or(kUngraded); }

// Where the reference's year begins, or npos.
std::size_t yearAt(std::string_view reference) {
  for (std::size_t i = 0; i + 4 <= reference.size(); ++i)
    if (isDigit(reference[i]) && isDigit(reference[i + 1]) && isDigit(reference[i + 2]) &&
        isDigit(reference[i + 3]))
      return i;
  return std::string_view::npos;
}

// Greater is later: the year, then what follows it (blanks after it ignored).
std::tuple<int, std::string_view> lateness(std::string_view reference) {
  const std::size_t at = yearAt(reference);
  if (at == std::string_view::npos) return {0, {}};
  std::string_view after = reference.substr(at + 4);
  while (!after.empty() && after.back() == ' ') after.remove_suffix(1);
  // The pair compares the year first, then the text after it as characters: "Hei1997b" gives
  // (1997, "b"), later than (1997, "a").
  return {referenceYear(reference), after};
}

// a is to be used rather than b.
bool better(const Candidate& a, const Candidate& b) {
  const int ga = gradeRank(a.grade), gb = gradeRank(b.grade);
  if (ga != gb) return ga < gb;
  // Strictly greater, so full equals are not better than each other and the earlier candidate in
  // the list stays chosen.
  return lateness(a.reference) > lateness(b.reference);
}

}  // namespace

std::optional<int> gradeNumber(std::string_view grade) {
  const std::string number = numberKey(grade);
  // numberKey drops blanks and leading zeros first, so "05" is grade 5, while "12" and "0" are no
  // grade.
  if (number.size() != 1 || number == "0") return std::nullopt;
  return number[0] - '0';
}

int referenceYear(std::string_view reference) {
  const std::size_t at = yearAt(reference);
  if (at == std::string_view::npos) return 0;
  return std::stoi(std::string(reference.substr(at, 4)));
}

OrbitKind orbitKind(std::string_view grade) {
  const int rank = gradeRank(grade);
  if (rank >= 1 && rank <= 5) return OrbitKind::kVisual;
  if (rank == 8) return OrbitKind::kInterferometric;
  if (rank == 9) return OrbitKind::kPhotocentre;
  return OrbitKind::kOther;
}

std::size_t preferredOrbit(const std::vector<Candidate>& candidates) {
  // Lower is preferred: not visual, then not of the first pair.
  const auto standing = [](const Candidate& c) {
    // The 2 outweighs the 1, so kind comes before pair: 0 is visual of the first pair, 1 visual of
    // another, 2 not visual of the first pair, 3 neither.
    return (orbitKind(c.grade) == OrbitKind::kVisual ? 0 : 2) + (c.firstPair ? 0 : 1);
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const int a = standing(candidates[i]), b = standing(candidates[best]);
    if (a < b || (a == b && better(candidates[i], candidates[best]))) best = i;
  }
  return best;
}

std::size_t bestOrbit(const std::vector<Candidate>& candidates) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (better(candidates[i], candidates[best])) best = i;
  return best;
}

}  // namespace catalogue
