// A night's plan of observations: for each pair of the catalogue (or each
// star asked for) the time in an interval at which it stands highest at a
// site, to the whole minute, where it stands then, and its place (for the
// equinox of date) and motion at that minute; the pairs a selection keeps,
// in an order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/selection.h"
#include "core/orbit.h"
#include "sky/horizon.h"
#include "sky/motion.h"
#include "sky/star_position.h"

namespace planning {

// What a line of the plan shows of the orbit's record.
struct PlanStar {
  std::uint32_t record = 0;
  std::string wds, name, grade, reference;
  std::vector<std::string> names;  // the star's names (Bayer or Flamsteed first, as the catalogue gives them)
  double ra = 0, dec = 0;  // J2000, degrees
  std::optional<double> primaryMagnitude, secondaryMagnitude;
  std::string primaryMagnitudeFlags, secondaryMagnitudeFlags;
};
PlanStar planStar(const catalogue::Orbit& orbit);

// The window in which a pair stands high enough: where it begins and ends
// (to the whole minute inside the interval), whether it rises or sets in
// the interval or is up already at its beginning or still at its end, and
// the pair's upper culmination where one falls in the interval.
struct PlanWindow {
  sky::Minute from, to;
  bool rises = false, sets = false;
  std::optional<sky::Minute> transit;
};

// A pair of the plan: its orbit, its best time (a whole minute of UTC, and
// its Besselian year, the epoch of ρ and θ), where it stands then, its
// place for the equinox of date and its motion, its window, and the
// Moon's distance from it at the best time (degrees).
struct PlanRow {
  PlanStar orbit;
  sky::Minute best;
  double epoch = 0;
  sky::Horizontal horizontal;
  core::EphemerisPoint place;
  sky::Motion motion;
  std::optional<double> magnitudeDifference;
  PlanWindow window;
  double moonSeparation = 0;
};

// The least separation (arcseconds) at which a telescope of the aperture
// (millimetres) shows a pair of the magnitude difference as two stars:
// Dawes' limit, 116″ / D, for a pair of equal stars, doubled for every two
// magnitudes of difference, 116″ / D × 2^(Δm / 2); Dawes' limit itself
// where the difference is not known.
double resolvableSeparation(double apertureMm, const std::optional<double>& magnitudeDifference);

// The Moon of a night at the minutes asked for, each worked out once: the
// pairs of a plan share their best minutes (the ends of the night, the
// transits), and ERFA's Moon is a long series.
class MoonAtMinutes {
 public:
  explicit MoonAtMinutes(const sky::NightSky& sky) : sky_(sky) {}
  double separation(const sky::ApparentPlace& p, long double minute);

 private:
  const sky::NightSky& sky_;
  std::map<long double, sky::NightSky::MoonSight> sights_;
};

// What a plan computes with: the sky of the night at the site, the
// interval (Julian dates, UTC), the selection, the least altitude
// (degrees) at the best time, the aperture of the telescope (millimetres)
// where only the pairs it resolves are kept, and the night's Moon.
struct Run {
  const sky::NightSky& sky;
  long double from, to;
  const catalogue::Selection& selection;
  double leastAltitude;
  std::optional<double> aperture;
  MoonAtMinutes& moon;
};

// Why an orbit gives no row, and the numbers that say it: the highest
// altitude in the interval (kBelowAltitude), the separation at the best
// time (kSeparation, kUnresolved) and the least the telescope resolves
// (kUnresolved).
struct LeftOut {
  enum Reason { kNone, kCatalogue, kBelowAltitude, kNotComputable, kSeparation, kUnresolved } reason = kNone;
  double altitude = 0, separation = 0, resolvable = 0;
};

// The row of an orbit, prepared for the equinox of date: none when the
// selection, the horizon or the telescope leaves it out, and then why.
// leftOut counts it where its place at the best time cannot be given (the
// precession fails so near the pole, or the place is no finite number).
std::optional<PlanRow> rowOf(const Run& run, const catalogue::Orbit& orbit, const sky::StarEphemeris& star,
                             std::size_t& leftOut, LeftOut* why = nullptr);

// The rows, each made once and kept where it was made (a deque moves none
// as it grows); the plan lists those of listed.
struct Rows {
  std::deque<PlanRow> made;
  std::vector<std::size_t> listed;
};

// The rows of every orbit of the catalogue: the best of each pair, or with
// allOrbits every one. A pair whose best orbit is left out is left out,
// not shown by a lesser orbit. Counts the orbits read and those left out
// that cannot be computed; where the catalogue is cut short, says so and
// gives no rows.
struct CatalogueRows {
  Rows rows;
  std::size_t orbitsRead = 0, leftOut = 0;
  std::optional<catalogue::CutShort> cutShort;
};
CatalogueRows catalogueRows(const Run& run, catalogue::Catalogue& catalogue, bool allOrbits);

// The order of a plan: by the best time, the right ascension, the
// separation, V1 (the brighter first, those without one last) or the
// window (the first to set first, then the first to rise); ties by the
// best time and then the record.
enum class Order { kBestTime, kRightAscension, kSeparation, kMagnitude, kWindow };
std::vector<const PlanRow*> sortedRows(const Rows& rows, Order order);

}  // namespace planning
