// vborbit plan: the pairs of the catalogue (or of --stars FILE) that a
// night at a site shows, with where and when each stands highest and its
// place and motion then (planning/plan.h): its options, the night they
// name and what it says.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "catalogue/selection.h"
#include "planning/plan.h"
#include "sky/horizon.h"
#include "sky/motion.h"
#include "sky/precession.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/plan_writer.h"

namespace vborbit {
namespace {

// The environment variable that names the site.
constexpr const char* kSiteVariable = "VBORBIT_SITE";

// An interval given by --from and --to may be as long as this: over it the
// sky of one instant (sky::NightSky) still places a star within 0.01°.
constexpr long double kLongestInterval = 31;  // days

// The years a night may be in: those of the IAU 2006 precession.
constexpr int kEarliestYear = static_cast<int>(sky::kIau2006From), kLatestYear = static_cast<int>(sky::kIau2006To);

// MIN:MAX as a range; either may be left empty for no bound. Nothing after
// saying why it is none.
std::optional<catalogue::Range> rangeOption(const std::string& option, const std::string& text) {
  const std::size_t colon = text.find(':');
  const auto refused = [&](const std::string& why) {
    fail(option + " \"" + text::shown(text) + "\" " + why);
    return std::nullopt;
  };
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
    return refused("is no range: write MIN:MAX (either may be left out)");
  catalogue::Range r{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  const std::string ends[] = {text.substr(0, colon), text.substr(colon + 1)};
  double* const bounds[] = {&r.least, &r.most};
  for (int k = 0; k < 2; ++k) {
    if (text::trimmed(ends[k]).empty()) continue;
    const auto reading = text::parseReal(text::trimmed(ends[k]));
    if (!reading.ok() || !std::isfinite(reading.value))
      return refused("is no range: \"" + text::shown(ends[k]) + "\" is no number");
    *bounds[k] = reading.value;
  }
  if (r.most < r.least) return refused("is no range: its MAX is below its MIN");
  return r;
}

// Every option of the selection read; nothing after saying which is wrong.
std::optional<catalogue::Selection> selectionOf(const Plan& p) {
  catalogue::Selection s;
  if (p.rho && !(s.separation = rangeOption("--rho", *p.rho))) return std::nullopt;
  if (p.dec && !(s.declination = rangeOption("--dec", *p.dec))) return std::nullopt;
  if (s.declination && (s.declination->least > 90 || s.declination->most < -90)) {
    fail("--dec " + text::shown(*p.dec) + " holds no declination: they run from -90 to 90 degrees");
    return std::nullopt;
  }
  for (const auto& [option, value] : {std::pair{"--mag", p.mag}, std::pair{"--delta-mag", p.deltaMag}})
    if (value && !std::isfinite(*value)) {
      fail(std::string(option) + " " + text::shortestText(*value) + " is no finite magnitude");
      return std::nullopt;
    }
  if (p.deltaMag && *p.deltaMag < 0) {
    fail("--delta-mag " + text::shortestText(*p.deltaMag) + " is below 0: it bounds the difference's size");
    return std::nullopt;
  }
  if (!std::isfinite(p.altitude)) {
    fail("--altitude " + text::shortestText(p.altitude) + " is no finite number of degrees");
    return std::nullopt;
  }
  s.faintest = p.mag, s.largestDifference = p.deltaMag, s.worstGrade = p.grade;
  return s;
}

// The site of --site, else of $VBORBIT_SITE; nothing after saying why
// there is none, and status the status to end with then: a text that is no
// site is bad input, a site that is no place on Earth a plan with nothing
// in it, as find's no match.
std::optional<sky::Site> siteOf(const Plan& p, std::string& from, int& status) {
  status = kExitError;
  const char* named = std::getenv(kSiteVariable);
  if (!p.site && named == nullptr) {
    fail("no site: give --site LAT,LON[,HEIGHT] (degrees, north and east positive; metres) or set " +
         std::string(kSiteVariable));
    return std::nullopt;
  }
  from = p.site ? "--site" : kSiteVariable;
  const std::string text = p.site ? *p.site : named;
  const sky::SiteReading r = sky::parseSite(text);
  if (!r.ok()) {
    fail(from + " \"" + text::shown(text) + "\" " + r.error);
    if (r.offEarth) status = kExitNoMatch;
    return std::nullopt;
  }
  return r.site;
}

sky::Twilight twilightOf(const std::string& name) {
  if (name == "civil") return sky::Twilight::kCivil;
  if (name == "nautical") return sky::Twilight::kNautical;
  return sky::Twilight::kAstronomical;
}

// A UTC time of an option within the years a plan may be in; nothing after
// saying why it is none.
std::optional<sky::UtcReading> utcOption(const std::string& option, const std::string& text) {
  const sky::UtcReading r = sky::parseUtc(text);
  if (!r.ok()) {
    fail(option + " \"" + text::shown(text) + "\" " + r.error);
    return std::nullopt;
  }
  if (r.time.year < kEarliestYear || r.time.year > kLatestYear) {
    fail(option + " \"" + text::shown(text) + "\" is outside the years " + std::to_string(kEarliestYear) + " to " +
         std::to_string(kLatestYear));
    return std::nullopt;
  }
  return r;
}

// The interval of the plan, in the head; a status when there is none, after
// saying why.
struct Interval {
  long double from = 0, to = 0;
  int status = kExitMatched;
};

Interval explicitInterval(const Plan& p, PlanHead& head) {
  if (!p.from || !p.to) return {0, 0, fail("give both --from and --to, the UTC times the plan runs between")};
  if (p.night) return {0, 0, fail("give --night or --from and --to, not both")};
  if (p.twilight) return {0, 0, fail("--twilight is for a night (--night); --from and --to are the interval itself")};
  const auto from = utcOption("--from", *p.from);
  if (!from) return {0, 0, kExitError};
  const auto to = utcOption("--to", *p.to);
  if (!to) return {0, 0, kExitError};
  if (!(to->julianDate > from->julianDate)) return {0, 0, fail("--to is not after --from")};
  if (to->julianDate - from->julianDate > kLongestInterval)
    return {0, 0, fail("--from and --to are more than " + text::shortestText(static_cast<double>(kLongestInterval)) +
                           " days apart")};
  head.from = from->time, head.to = to->time;
  return {from->julianDate, to->julianDate};
}

Interval nightInterval(const Plan& p, const sky::Site& site, PlanHead& head) {
  std::optional<sky::UtcReading> date;
  if (p.night) {
    date = utcOption("--night", *p.night);
    if (!date) return {0, 0, kExitError};
    if (!date->dateOnly) return {0, 0, fail("--night \"" + text::shown(*p.night) + "\" is no date: write 2026-12-25")};
  } else {
    // Tonight: the local night under way, else the next; it begins on the
    // date of the site's local mean time twelve hours ago, as it runs from
    // local mean noon to the next.
    const long double localMinusHalfDay = sky::julianDateNow() + site.longitude / 360.0L - 0.5L;
    date = sky::UtcReading{sky::civilTime(localMinusHalfDay), 0, true, {}};
  }
  const sky::CivilTime& d = date->time;
  const std::string twilight = p.twilight.value_or("astronomical");
  head.night = minuteText(d).substr(0, 10);
  head.twilight = twilight;
  head.depression = sky::depression(twilightOf(twilight));
  const sky::Night night = sky::darkNight(site, d.year, d.month, d.day, head.depression);
  if (night.kind == sky::Night::kNoDarkness) {
    standardError() << "vborbit: no darkness on the night of " << *head.night << " at latitude "
              << text::shortestText(site.latitude) << "\u00b0: the Sun stays above -"
              << text::shortestText(head.depression) << "\u00b0 (" << twilight << " twilight), its lowest "
              << text::formatFixed(night.lowestSun, 1, 1) << "\u00b0 about "
              << minuteText(sky::minuteWithin(night.lowestAt, night.noon, night.nextNoon).civil)
              << " UTC; give " << (twilight == "civil" ? "" : "a lighter --twilight, or ")
              << "--from and --to for the plan of an interval\n";
    return {0, 0, kExitNoMatch};
  }
  head.darkAllDay = night.kind == sky::Night::kDarkAllDay;
  head.from = sky::civilTime(night.from), head.to = sky::civilTime(night.to);
  return {night.from, night.to};
}

// The rows of the stars of a file, each resolved as vborbit ephem resolves
// it; worst is the status of the stars that could not be. Nothing after
// saying that the catalogue is cut short.
std::optional<planning::Rows> askedRows(const planning::Run& run, catalogue::Catalogue& catalogue,
                                        const std::vector<Asked>& asked, const Common& c, PlanHead& head, int& worst) {
  planning::Rows rows;
  for (const Asked& a : asked) {
    Common one = c;
    one.star = a.star, one.where = a.where, one.equinox = "date";
    ++head.orbitsRead;
    const Ready ready = readyStar(catalogue, one);
    if (ready.cutShort) return std::nullopt;
    if (!ready.orbit) {
      worst = std::max(worst, ready.status);
      continue;
    }
    std::size_t leftOut = 0;
    std::optional<planning::PlanRow> row = planning::rowOf(run, *ready.orbit, ready.star, leftOut);
    if (leftOut > 0) {
      fail(a.where + text::shown(a.star) + ": its place at its best time cannot be given (vborbit ephem says why)");
      worst = std::max(worst, kExitError);
    }
    if (row) {
      rows.listed.push_back(rows.made.size());
      rows.made.push_back(std::move(*row));
    }
  }
  return rows;
}

// The order --sort names.
planning::Order orderOf(const std::string& sort) {
  if (sort == "ra") return planning::Order::kRightAscension;
  if (sort == "rho") return planning::Order::kSeparation;
  if (sort == "mag") return planning::Order::kMagnitude;
  return planning::Order::kBestTime;
}

}  // namespace

int runPlan(const Common& c, const Plan& p) {
  PlanHead head;
  int status = kExitMatched;
  const std::optional<sky::Site> site = siteOf(p, head.siteFrom, status);
  if (!site) return status;
  head.site = *site;
  const std::optional<catalogue::Selection> selection = selectionOf(p);
  if (!selection) return kExitError;
  head.selection = *selection;
  head.leastAltitude = p.altitude;
  head.sort = p.sort;
  head.allOrbits = p.allOrbits;
  if (p.allOrbits && p.starsFile) return fail("--all-orbits is for the whole catalogue, not --stars");
  const Interval interval = p.from || p.to ? explicitInterval(p, head) : nightInterval(p, *site, head);
  if (interval.status != kExitMatched) return interval.status;
  head.fromMinute = sky::minuteWithin(interval.from, interval.from - 1, interval.to + 1);
  head.toMinute = sky::minuteWithin(interval.to, interval.from - 1, interval.to + 1);

  std::optional<std::vector<Asked>> asked;
  if (p.starsFile) {
    asked = starsInFile(*p.starsFile);
    if (!asked) return kExitError;
    if (asked->empty()) return fail(noStarIn(*p.starsFile));
  }
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  head.catalogue = catalogue->path();
  head.fromStarsFile = asked.has_value();

  const sky::NightSky sky(*site, (interval.from + interval.to) / 2);
  const planning::Run run{sky, interval.from, interval.to, *selection, p.altitude};
  int worst = kExitMatched;
  planning::Rows rows;
  if (asked) {
    std::optional<planning::Rows> found = askedRows(run, *catalogue, *asked, c, head, worst);
    if (!found) return kExitError;
    rows = std::move(*found);
  } else {
    planning::CatalogueRows all = planning::catalogueRows(run, *catalogue, head.allOrbits);
    if (all.cutShort) return fail(cutShortText(*all.cutShort));
    head.orbitsRead = all.orbitsRead, head.leftOut = all.leftOut;
    rows = std::move(all.rows);
  }
  if (rows.listed.empty()) {
    if (worst == kExitMatched || !asked) {
      standardError() << "vborbit: no pair passes the selection " << (head.night ? "on the night of " + *head.night : "from " + minuteText(head.from) + " to " + minuteText(head.to) + " UTC")
                << " (" << head.orbitsRead
                << (asked ? (head.orbitsRead == 1 ? " star asked for" : " stars asked for")
                          : (head.orbitsRead == 1 ? " orbit read" : " orbits read"))
                << ")\n";
      return kExitNoMatch;
    }
    return worst;
  }
  writePlan(standardOutput(), formatOf(c.format), head, planning::sortedRows(rows, orderOf(p.sort)));
  const int written = finish();
  return written != kExitMatched ? written : worst != kExitMatched ? kExitSomeFailed : kExitMatched;
}

}  // namespace vborbit
