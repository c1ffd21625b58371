#include "planning/plan.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "catalogue/star.h"
#include "sky/epoch.h"
#include "sky/precession.h"

namespace planning {

PlanStar planStar(const catalogue::Orbit& o) {
  return {o.record,           o.wds,
          o.name,             o.grade,
          o.reference,        o.ra,
          o.dec,              o.primaryMagnitude,
          o.secondaryMagnitude, o.primaryMagnitudeFlags,
          o.secondaryMagnitudeFlags};
}

std::optional<PlanRow> rowOf(const Run& run, const catalogue::Orbit& orbit, const sky::StarEphemeris& star,
                             std::size_t& leftOut) {
  if (!catalogue::catalogueAllows(orbit, run.selection)) return std::nullopt;
  const sky::ApparentPlace apparent = run.sky.apparent(orbit.ra, orbit.dec);
  const sky::Minute best = sky::minuteWithin(run.sky.highest(apparent, run.from, run.to), run.from, run.to);
  const sky::Horizontal h = run.sky.horizontal(apparent, best.julianDate);
  if (!(h.altitude >= run.leastAltitude)) return std::nullopt;
  // The epoch as vborbit ephem --at reads the minute's text.
  const double epoch = sky::besselianYear(best.julianDate);
  const core::EphemerisPoint place = sky::positionAt(star, epoch);
  if (!sky::precessionHolds(star, epoch) || !sky::isFinitePlace(place)) {
    ++leftOut;
    return std::nullopt;
  }
  if (run.selection.separation && !run.selection.separation->holds(place.rho)) return std::nullopt;
  return PlanRow{planStar(orbit), best, epoch, h, place, sky::motionAt(orbit.elements, star, epoch),
                 catalogue::magnitudeDifference(orbit)};
}

CatalogueRows catalogueRows(const Run& run, catalogue::Catalogue& catalogue, bool allOrbits) {
  CatalogueRows out;
  Rows& rows = out.rows;
  catalogue::BestOfEachPair<std::optional<std::size_t>> best(allOrbits ? 0 : catalogue.records());
  for (std::uint32_t n = 1; n <= catalogue.records(); ++n) {
    catalogue::TableRead<std::optional<catalogue::Orbit>> read = catalogue.orbitAt(n);
    if (read.cutShort) return {{}, 0, 0, std::move(read.cutShort)};
    const std::optional<catalogue::Orbit>& orbit = read.found;
    if (!orbit) continue;
    ++out.orbitsRead;
    const catalogue::PreparedStar p = catalogue::prepareStar(*orbit, sky::Equinox::kDate);
    if (!p.error.empty()) {
      ++out.leftOut;
      continue;
    }
    std::optional<std::size_t> made;
    if (std::optional<PlanRow> row = rowOf(run, *orbit, p.ephemeris, out.leftOut)) {
      made = rows.made.size();
      rows.made.push_back(std::move(*row));
    }
    // The choice looks at the orbit whether or not it gives a row.
    if (allOrbits) {
      if (made) rows.listed.push_back(*made);
    } else {
      best.offer(*orbit, std::move(made));
    }
  }
  if (!allOrbits)
    for (const std::optional<std::size_t>& k : best.take())
      if (k) rows.listed.push_back(*k);
  return out;
}

std::vector<const PlanRow*> sortedRows(const Rows& rows, Order order) {
  struct Keyed {
    double key;
    long double best;
    std::uint32_t record;
    const PlanRow* row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.listed.size());
  for (const std::size_t k : rows.listed) {
    const PlanRow& r = rows.made[k];
    double key = 0;
    switch (order) {
      case Order::kRightAscension: key = r.orbit.ra; break;
      case Order::kSeparation: key = r.place.rho; break;
      case Order::kMagnitude: key = r.orbit.primaryMagnitude.value_or(std::numeric_limits<double>::infinity()); break;
      case Order::kBestTime: break;
    }
    keyed.push_back({key, r.best.julianDate, r.orbit.record, &r});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    if (a.best != b.best) return a.best < b.best;
    return a.record < b.record;
  });
  std::vector<const PlanRow*> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.push_back(k.row);
  return sorted;
}

}  // namespace planning
