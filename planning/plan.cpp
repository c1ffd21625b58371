#include "planning/plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "catalogue/star.h"
#include "sky/epoch.h"
#include "sky/precession.h"

namespace planning {

PlanStar planStar(const catalogue::Orbit& o) {
  return {o.record,
          o.wds,
          o.name,
          o.grade,
          o.reference,
          o.names,
          o.ra,
          o.dec,
          o.primaryMagnitude,
          o.secondaryMagnitude,
          o.primaryMagnitudeFlags,
          o.secondaryMagnitudeFlags};
}

double MoonAtMinutes::separation(const sky::ApparentPlace& p, long double minute) {
  auto at = sights_.find(minute);
  if (at == sights_.end()) at = sights_.emplace(minute, sky_.moonAt(minute)).first;
  return sky_.moonSeparation(p, at->second);
}

double resolvableSeparation(double apertureMm, const std::optional<double>& magnitudeDifference) {
  return 116 / apertureMm * std::exp2(magnitudeDifference.value_or(0) / 2);
}

namespace {

PlanWindow windowOf(const Run& run, const sky::ApparentPlace& apparent, long double best) {
  const sky::Window w = sky::windowAbove(run.sky, apparent, best, run.leastAltitude, run.from, run.to);
  PlanWindow out{sky::minuteWithin(w.from, run.from, run.to), sky::minuteWithin(w.to, run.from, run.to), w.rises,
                 w.sets, std::nullopt};
  // The culmination of the window, where the pair culminates in it.
  if (const auto transit = run.sky.culmination(apparent, w.from, w.to))
    out.transit = sky::minuteWithin(*transit, run.from, run.to);
  return out;
}

}  // namespace

std::optional<PlanRow> rowOf(const Run& run, const catalogue::Orbit& orbit, const sky::StarEphemeris& star,
                             std::size_t& leftOut, LeftOut* why) {
  LeftOut ignored;
  LeftOut& said = why ? *why : ignored;
  said = {};
  if (!catalogue::catalogueAllows(orbit, run.selection)) return said.reason = LeftOut::kCatalogue, std::nullopt;
  const sky::ApparentPlace apparent = run.sky.apparent(orbit.ra, orbit.dec);
  const long double highest = run.sky.highest(apparent, run.from, run.to);
  const sky::Minute best = sky::minuteWithin(highest, run.from, run.to);
  const sky::Horizontal h = run.sky.horizontal(apparent, best.julianDate);
  if (!(h.altitude >= run.leastAltitude)) {
    said.altitude = h.altitude;
    return said.reason = LeftOut::kBelowAltitude, std::nullopt;
  }
  // The epoch as vborbit ephem --at reads the minute's text.
  const double epoch = sky::besselianYear(best.julianDate);
  const core::EphemerisPoint place = sky::positionAt(star, epoch);
  if (!sky::precessionHolds(star, epoch) || !sky::isFinitePlace(place)) {
    ++leftOut;
    return said.reason = LeftOut::kNotComputable, std::nullopt;
  }
  said.separation = place.rho;
  if (run.selection.separation && !run.selection.separation->holds(place.rho))
    return said.reason = LeftOut::kSeparation, std::nullopt;
  const std::optional<double> difference = catalogue::magnitudeDifference(orbit);
  if (run.aperture) {
    said.resolvable = resolvableSeparation(*run.aperture, difference);
    if (place.rho < said.resolvable) return said.reason = LeftOut::kUnresolved, std::nullopt;
  }
  return PlanRow{planStar(orbit),
                 best,
                 epoch,
                 h,
                 place,
                 sky::motionAt(orbit.elements, star, epoch),
                 difference,
                 windowOf(run, apparent, best.julianDate),
                 run.moon.separation(apparent, best.julianDate)};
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
    long double ends, begins, best;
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
      case Order::kWindow: break;
      case Order::kBestTime: break;
    }
    keyed.push_back({key, r.window.to.julianDate, r.window.from.julianDate, r.best.julianDate, r.orbit.record, &r});
  }
  std::sort(keyed.begin(), keyed.end(), [order](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    if (order == Order::kWindow && a.ends != b.ends) return a.ends < b.ends;
    if (order == Order::kWindow && a.begins != b.begins) return a.begins < b.begins;
    if (a.best != b.best) return a.best < b.best;
    return a.record < b.record;
  });
  std::vector<const PlanRow*> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& k : keyed) sorted.push_back(k.row);
  return sorted;
}

}  // namespace planning
