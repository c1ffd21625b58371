// vborbit.plan: the pairs a night at a site shows, with when each stands
// highest, where, and its place and motion then, as vborbit plan lists
// them: rows of dicts keyed as its JSON, ready for pandas.DataFrame.
#include <pybind11/stl.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "catalogue/selection.h"
#include "catalogue/star.h"
#include "planning/plan.h"
#include "python/module.h"
#include "sky/horizon.h"
#include "sky/precession.h"
#include "sky/site.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace vbpython {
namespace {

// As vborbit plan: an interval of start and end may be this long (the sky
// of one instant places a star within 0.01° over it), in the years of the
// IAU 2006 precession.
constexpr long double kLongestInterval = 31;  // days
constexpr int kEarliestYear = static_cast<int>(sky::kIau2006From), kLatestYear = static_cast<int>(sky::kIau2006To);

// Writes the time down to the minute and drops any seconds without rounding. The date fills the
// first ten characters for a year of four digits, which nightOf relies on when it cuts the text to
// name a night.
std::string minuteText(const sky::CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return text;
}

std::string numberText(double x) { return text::shortestText(x); }

// Both forms of a site end in the one parser: numbers are joined by commas first, so (49.91,
// 14.78, 500) is read as the text "49.91,14.78,500". How many numbers there are is not checked
// here but left to parseSite.
sky::Site siteOf(const py::object& given) {
  std::string text;
  if (py::isinstance<py::str>(given)) {
    text = py::cast<std::string>(given);
  } else {
    const auto numbers = py::cast<std::vector<double>>(given);
    for (std::size_t k = 0; k < numbers.size(); ++k) text += (k > 0 ? "," : "") + numberText(numbers[k]);
  }
  const sky::SiteReading r = sky::parseSite(text);
  if (!r.ok()) throw Failure("site \"" + text::shown(text) + "\" " + r.error);
  return r.site;
}

// Takes the Python str() of whatever is given, so a datetime.date of 25 December 2026 reads as
// "2026-12-25". The name is the argument's own and opens each message.
sky::UtcReading utcOf(const std::string& name, const py::object& given) {
  const std::string text = py::str(given);
  const sky::UtcReading r = sky::parseUtc(text);
  if (!r.ok()) throw Failure(name + " \"" + text::shown(text) + "\" " + r.error);
  // Both bounds are inclusive: a time within the latest year itself still passes.
  if (r.time.year < kEarliestYear || r.time.year > kLatestYear)
    throw Failure(name + " \"" + text::shown(text) + "\" is outside the years " + std::to_string(kEarliestYear) +
                  " to " + std::to_string(kLatestYear));
  return r;
}

// None as a whole means no range, while None at one end becomes an infinity: (None, 5) runs from
// minus infinity to 5.
std::optional<catalogue::Range> rangeOf(const std::string& name, const py::object& given) {
  if (given.is_none()) return std::nullopt;
  const auto [least, most] = py::cast<std::pair<std::optional<double>, std::optional<double>>>(given);
  catalogue::Range r{least.value_or(-std::numeric_limits<double>::infinity()),
                     most.value_or(std::numeric_limits<double>::infinity())};
  // NaN has to be caught before the ends are compared, since a comparison with NaN is false and
  // would let the range through. Equal ends pass, as a range of one value.
  if (std::isnan(r.least) || std::isnan(r.most)) throw Failure(name + " is no range: an end is no number");
  if (r.most < r.least) throw Failure(name + " is no range: its MAX is below its MIN");
  return r;
}

// Julian dates, so that the difference of the two is a length in days.
struct Interval {
  long double from = 0, to = 0;
};

Interval nightOf(const sky::Site& site, const py::object& night, const std::string& twilight) {
  sky::CivilTime d;
  if (night.is_none()) {
    // Tonight: the local night under way, else the next, as vborbit plan.
    d = sky::civilTime(sky::julianDateNow() + site.longitude / 360.0L - 0.5L);
  } else {
    const sky::UtcReading r = utcOf("night", night);
    // A night is named by its date alone, so a text with a time of day is refused rather than cut
    // down.
    if (!r.dateOnly) throw Failure("night \"" + text::shown(py::str(night).cast<std::string>()) + "\" is no date: write 2026-12-25");
    d = r.time;
  }
  sky::Twilight kind = sky::Twilight::kAstronomical;
  if (twilight == "civil") kind = sky::Twilight::kCivil;
  else if (twilight == "nautical") kind = sky::Twilight::kNautical;
  else if (twilight != "astronomical")
    throw Failure("twilight " + text::shown(twilight) + " is none of civil, nautical and astronomical");
  // Degrees below the horizon as a positive number; the message below puts the minus sign before
  // it.
  const double depression = sky::depression(kind);
  const sky::Night n = sky::darkNight(site, d.year, d.month, d.day, depression);
  // Without darkness there is no interval to return, so the message gives the Sun's lowest
  // altitude and when it comes. A lighter twilight is suggested only where civil was not already
  // the one asked for.
  if (n.kind == sky::Night::kNoDarkness)
    throw Failure("no darkness on the night of " + minuteText(d).substr(0, 10) + " at latitude " +
                  numberText(site.latitude) + "\u00b0: the Sun stays above -" + numberText(depression) + "\u00b0 (" +
                  twilight + " twilight), its lowest " + text::formatFixed(n.lowestSun, 1, 1) + "\u00b0 about " +
                  minuteText(sky::minuteWithin(n.lowestAt, n.noon, n.nextNoon).civil) + " UTC; give " +
                  (twilight == "civil" ? "" : "a lighter twilight, or ") + "start and end for the plan of an interval");
  return {n.from, n.to};
}

planning::Order orderOf(const std::string& sort) {
  if (sort == "transit") return planning::Order::kBestTime;
  if (sort == "ra") return planning::Order::kRightAscension;
  if (sort == "rho") return planning::Order::kSeparation;
  if (sort == "mag") return planning::Order::kMagnitude;
  throw Failure("sort " + text::shown(sort) + " is none of transit, ra, rho and mag");
}

// Tests whether a value is there, not its size: a magnitude difference of 0 stays 0.0, and only an
// absent one becomes None.
py::object orNone(const std::optional<double>& x) { return x ? py::object(py::float_(*x)) : py::none(); }
py::object orNone(const std::string& s) { return s.empty() ? py::none() : py::object(py::str(s)); }

// Makes Python objects, so it must run with the GIL held. The docstring in bindPlan lists these
// keys and has to change with them.
py::dict rowDict(const planning::PlanRow& r) {
  py::dict d;
  d["time_utc"] = minuteText(r.best.civil);
  d["epoch"] = r.epoch;
  d["altitude_deg"] = r.horizontal.altitude;
  d["azimuth_deg"] = r.horizontal.azimuth;
  d["record"] = r.orbit.record;
  d["wds"] = orNone(r.orbit.wds);
  d["designation"] = orNone(r.orbit.name);
  d["ra_deg"] = r.orbit.ra;
  d["dec_deg"] = r.orbit.dec;
  d["rho_arcsec"] = r.place.rho;
  d["theta_deg"] = r.place.theta;
  d["drho_arcsec_per_y"] = r.motion.rho;
  d["dtheta_deg_per_y"] = r.motion.theta;
  d["v1"] = orNone(r.orbit.primaryMagnitude);
  d["v2"] = orNone(r.orbit.secondaryMagnitude);
  d["delta_v"] = orNone(r.magnitudeDifference);
  d["grade"] = orNone(r.orbit.grade);
  d["reference"] = orNone(r.orbit.reference);
  return d;
}

// Works in three stages: the arguments are checked and turned into C++ values under the GIL, the
// rows are computed without it, and the failures or the list go back to Python under it again. The
// cheap checks come before the catalogue is opened.
py::list plan(const py::object& site, const py::object& night, const py::object& start, const py::object& end,
              const py::object& catalogue, const std::optional<std::vector<std::string>>& stars,
              const std::string& twilight, const py::object& rho, const py::object& dec,
              const std::optional<double>& mag, const std::optional<double>& deltaMag,
              const std::optional<int>& grade, double altitude, const std::string& sort, bool allOrbits) {
  const sky::Site place = siteOf(site);
  catalogue::Selection selection;
  selection.separation = rangeOf("rho", rho);
  selection.declination = rangeOf("dec", dec);
  // Only a range wholly off the sphere is refused: (80, 120) passes because part of it can match,
  // (95, 120) does not.
  if (selection.declination && (selection.declination->least > 90 || selection.declination->most < -90))
    throw Failure("dec holds no declination: they run from -90 to 90 degrees");
  if (mag && !std::isfinite(*mag)) throw Failure("mag " + numberText(*mag) + " is no finite magnitude");
  // Zero is allowed; NaN fails the comparison and infinity the second test, since no bound is
  // written None.
  if (deltaMag && !(*deltaMag >= 0 && std::isfinite(*deltaMag)))
    throw Failure("delta_mag " + numberText(*deltaMag) + " is no finite magnitude from 0 up: it bounds the difference's size");
  if (!std::isfinite(altitude)) throw Failure("altitude " + numberText(altitude) + " is no finite number of degrees");
  selection.faintest = mag, selection.largestDifference = deltaMag, selection.worstGrade = grade;
  const planning::Order order = orderOf(sort);
  if (allOrbits && stars) throw Failure("all_orbits is for the whole catalogue, not stars");

  Interval interval;
  if (!start.is_none() || !end.is_none()) {
    if (start.is_none() || end.is_none()) throw Failure("give both start and end, the UTC times the plan runs between");
    if (!night.is_none()) throw Failure("give night or start and end, not both");
    interval = {utcOf("start", start).julianDate, utcOf("end", end).julianDate};
    // An interval of no length is refused too, while one of exactly 31 days passes the next test.
    if (!(interval.to > interval.from)) throw Failure("end is not after start");
    if (interval.to - interval.from > kLongestInterval)
      throw Failure("start and end are more than " + numberText(static_cast<double>(kLongestInterval)) + " days apart");
  } else {
    interval = nightOf(place, night, twilight);
  }

  // Owns the catalogue only when this call opens it; table then points into it, so it must live to
  // the end of the function. A Catalogue passed in is borrowed from the caller.
  std::unique_ptr<PyCatalogue> opened;
  PyCatalogue* table = nullptr;
  if (py::isinstance<PyCatalogue>(catalogue)) {
    table = &py::cast<PyCatalogue&>(catalogue);
  } else {
    opened = openCatalogue(catalogue.is_none() ? std::nullopt : std::optional<std::string>(py::cast<std::string>(catalogue)));
    table = opened.get();
  }
  std::vector<catalogue::Orbit> asked;
  // An empty list still counts as stars given and yields an empty plan, not the whole catalogue.
  // The records are chosen before this function takes the reading lock.
  if (stars)
    for (const std::string& star : *stars) asked.push_back(chosenRecord(*table, star));

  // Declared outside the block below so that what goes wrong without the GIL is carried out and
  // thrown once it is held again.
  planning::Rows rows;
  std::optional<catalogue::CutShort> cutShort;
  std::string leftOut;
  {
    // The GIL is released before the lock is awaited and, by the reverse order of destruction,
    // taken back after the lock is freed. Waiting for the lock with the GIL held could deadlock
    // with a thread that holds the lock and wants the GIL. Nothing in this block may touch a
    // Python object.
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> lock(table->reading);
    // One sky serves the whole interval, taken at its middle, so neither end is more than 15.5
    // days from it.
    const sky::NightSky sky(place, (interval.from + interval.to) / 2);
    const planning::Run run{sky, interval.from, interval.to, selection, altitude};
    if (stars) {
      for (std::size_t k = 0; k < asked.size(); ++k) {
        const catalogue::PreparedStar p = catalogue::prepareStar(asked[k], sky::Equinox::kDate);
        // Starts from zero for each star, so a count above zero afterwards speaks of this star
        // alone.
        std::size_t unplaced = 0;
        std::optional<planning::PlanRow> row;
        if (p.error.empty()) row = planning::rowOf(run, asked[k], p.ephemeris, unplaced);
        // A star that cannot be placed ends the loop and fails the whole call, under the name the
        // caller gave. A star with no row and no such trouble is simply left off the plan.
        if (!p.error.empty() || unplaced > 0) {
          leftOut = (*stars)[k];
          break;
        }
        if (row) {
          // Holds the index the row is about to have in made, so it must be pushed before the row:
          // the first row gets 0.
          rows.listed.push_back(rows.made.size());
          rows.made.push_back(std::move(*row));
        }
      }
    } else {
      planning::CatalogueRows all = planning::catalogueRows(run, table->table, allOrbits);
      cutShort = all.cutShort;
      rows = std::move(all.rows);
    }
  }
  if (cutShort)
    throw Failure(text::shown(cutShort->path) + " is cut short: it ends before the header or the records it declares");
  if (!leftOut.empty())
    throw Failure(text::shown(leftOut) + ": its place at its best time cannot be given (position says why)");
  py::list listed;
  // rowDict copies the values into Python objects, so the list does not depend on rows after the
  // return.
  for (const planning::PlanRow* r : planning::sortedRows(rows, order)) listed.append(rowDict(*r));
  return listed;
}

}  // namespace

void bindPlan(py::module_& m) {
  // The arguments are matched to plan's parameters by position, so both must keep the same order.
  // Those after night can be given by keyword only.
  m.def("plan", &plan, py::arg("site"), py::arg("night") = py::none(), py::kw_only(), py::arg("start") = py::none(),
        py::arg("end") = py::none(), py::arg("catalogue") = py::none(), py::arg("stars") = py::none(),
        py::arg("twilight") = "astronomical", py::arg("rho") = py::none(), py::arg("dec") = py::none(),
        py::arg("mag") = py::none(), py::arg("delta_mag") = py::none(), py::arg("grade") = py::none(),
        py::arg("altitude") = 0.0, py::arg("sort") = "transit", py::arg("all_orbits") = false,
        "The plan of a night, as vborbit plan makes it: a list of dicts, a pair each (time_utc,\n"
        "epoch, altitude_deg, azimuth_deg, record, wds, designation, ra_deg, dec_deg, rho_arcsec,\n"
        "theta_deg, drho_arcsec_per_y, dtheta_deg_per_y, v1, v2, delta_v, grade, reference), ready\n"
        "for pandas.DataFrame. site: (latitude, longitude[, height]) in degrees (north and east\n"
        "positive) and metres, or their text \"49.91,14.78,500\"; night: a date (\"2026-12-25\"; None\n"
        "for tonight) darkened by twilight, or start and end (UTC times) in its place; catalogue: a\n"
        "Catalogue, a path or None (where vborbit looks); stars: the stars asked for, else every pair\n"
        "of the catalogue (its best orbit, or with all_orbits every one); rho and dec: (min, max),\n"
        "either None for no bound; mag, delta_mag, grade and altitude: the limits of vborbit plan's\n"
        "options; sort: transit, ra, rho or mag.");
}

}  // namespace vbpython
