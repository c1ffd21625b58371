// The orbits a plan of the night keeps: by what the catalogue says of the
// pair (its magnitudes, the orbit's grade, its declination) and by its
// separation at the best time; one orbit a pair.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/catalogue.h"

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
// folded name) of the orbits offered one after the other:
// the choice of bestOrbit, the best grade and then the latest reference,
// the first offered among equals. Holds one orbit a pair.
class BestOfEachPair {
 public:
  void offer(Orbit orbit);
  // The orbits kept, in the order of their records.
  std::vector<Orbit> take();

 private:
  std::unordered_map<std::string, Orbit> best_;
};

}  // namespace catalogue
