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

// |V2 − V1|, where the catalogue gives both magnitudes.
std::optional<double> magnitudeDifference(const Orbit& orbit);

// Whether the orbit passes the parts of the selection that the catalogue
// decides: the magnitudes, the grade and the declination. An orbit without
// what a part asks about (no V2 for --mag, no grade for --grade) does not
// pass it: nothing says that it would. The magnitudes' flags ("<", "v",
// "k") are not looked at.
bool catalogueAllows(const Orbit& orbit, const Selection& selection);

// The best orbit of each pair (pairKey: its WDS designation with its
// folded name) of the orbits offered one after the other, and what was
// kept of it: the choice of bestOrbit, the best grade and then the latest
// reference, the first offered among equals. Holds what it needs to choose
// and one Kept a pair.
template <class Kept>
class BestOfEachPair {
 public:
  void offer(const Orbit& orbit, Kept kept) {
    std::string key = pairKey(orbit.wds, orbit.name);
    const auto at = best_.find(key);
    if (at == best_.end()) {
      best_.emplace(std::move(key), Entry{orbit.record, orbit.grade, orbit.reference, std::move(kept)});
      return;
    }
    // Offered in table order, so that the one kept wins ties.
    Entry& e = at->second;
    if (bestOrbit({{e.grade, e.reference}, {orbit.grade, orbit.reference}}) == 1)
      e = Entry{orbit.record, orbit.grade, orbit.reference, std::move(kept)};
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
