// The orbits a plan of the night keeps: by what the catalogue says of the
// pair (its magnitudes, the orbit's grade, its declination) and by its
// separation at the best time; one orbit a pair.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/designation.h"
#include "catalogue/orbit_choice.h"

namespace catalogue {

// From least to most, both included.
struct Range {
  double least = 0, most = 0;
  bool holds(double x) const { return x >= least && x <= most; }
};

// What a plan asks of its pairs; every part not given keeps every orbit.
struct Selection {
  std::optional<Range> separation;            // ρ at the best time, arcseconds
  std::optional<double> faintest;             // both V magnitudes at most this
  std::optional<double> largestDifference;    // |V2 − V1| at most this
  std::optional<int> worstGrade;              // the grade (gradeNumber) at most this
  std::optional<Range> declination;           // the J2000 declination, degrees
};

// A V magnitude the selection can hold against a limit: none where the
// catalogue gives none, or gives a bound or another band in its place (a
// flag before it, as "<" or ">", or "k" after it, a K magnitude); a
// variable star's ("v") is kept.
std::optional<double> knownMagnitude(const std::optional<double>& magnitude, const std::string& flags);

// |V2 − V1|, where the catalogue gives both V magnitudes (knownMagnitude).
std::optional<double> magnitudeDifference(const Orbit& orbit);

// Whether the orbit passes the parts of the selection that the catalogue
// decides: the magnitudes, the grade and the declination. An orbit without
// what a part asks about (no V2 for --mag, no grade for --grade, a
// magnitude that is only a bound) does not pass it: nothing says that it
// would.
bool catalogueAllows(const Orbit& orbit, const Selection& selection);

// The best orbit of each pair (pairKey: its WDS designation with its
// folded name) of the orbits offered one after the other, and what was
// kept of it: the choice of bestOrbit, the best grade and then the latest
// reference, the first offered among equals. Holds what it needs to choose
// and one Kept a pair.
template <class Kept>
class BestOfEachPair {
 public:
  // Room for pairs orbits, so that the choice is not built again as it grows.
  explicit BestOfEachPair(std::size_t pairs = 0) { best_.reserve(pairs); }

  // kept may hold the orbit itself: what the choice needs of it is taken
  // before kept is moved from.
  void offer(const Orbit& orbit, Kept&& kept) {
    Entry entry{orbit.record, orbit.grade, orbit.reference, {}};
    std::string key = pairKey(orbit.wds, orbit.name);
    entry.kept = std::move(kept);
    const auto at = best_.find(key);
    if (at == best_.end()) {
      best_.emplace(std::move(key), std::move(entry));
      return;
    }
    // Offered in table order, so that the one kept wins ties.
    if (bestOrbit({{at->second.grade, at->second.reference}, {entry.grade, entry.reference}}) == 1)
      at->second = std::move(entry);
  }

  // What was kept of the best orbit of each pair, in the order of their
  // records; empties the choice.
  std::vector<Kept> take() {
    std::vector<Entry*> entries;
    entries.reserve(best_.size());
    for (auto& [key, e] : best_) entries.push_back(&e);
    std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->record < b->record; });
    std::vector<Kept> kept;
    kept.reserve(entries.size());
    for (Entry* e : entries) kept.push_back(std::move(e->kept));
    best_.clear();
    return kept;
  }

 private:
  struct Entry {
    std::uint32_t record;
    std::string grade, reference;
    Kept kept;
  };
  std::unordered_map<std::string, Entry> best_;
};

}  // namespace catalogue
