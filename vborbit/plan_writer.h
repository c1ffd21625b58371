// What vborbit plan prints: the pairs of a night at a site, a line each,
// as aligned text under a head that says the night, the selection and how
// the numbers were found, as CSV (a row a pair) or as JSON (the head and
// the pairs). The text form gives ρ and θ as vborbit ephem's text does,
// CSV and JSON every number as the shortest text that reads back as the
// same double. The writer takes finished values: it computes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include "vborbit/output.h"
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/selection.h"
#include "planning/plan.h"
#include "sky/horizon.h"
#include "sky/site.h"
#include "vborbit/writing.h"

namespace vborbit {

// The night of a plan and what it was made of.
struct PlanHead {
  sky::Site site;
  std::string siteFrom;                // --site or VBORBIT_SITE
  std::optional<std::string> night;    // the date of --night (or today); none for --from and --to
  std::string twilight;                // civil, nautical or astronomical (with a night)
  double depression = 0;               // degrees (with a night)
  bool darkAllDay = false;             // the Sun stays below -depression from noon to noon
  sky::CivilTime from, to;             // the interval, to the second
  sky::Minute fromMinute, toMinute;    // the same, to the nearest minute
  std::string catalogue;
  std::size_t orbitsRead = 0;          // the records read, or the stars of --stars
  std::size_t leftOut = 0;             // orbits that cannot be computed
  bool allOrbits = false;              // every orbit, not the best of each pair
  bool fromStarsFile = false;
  catalogue::Selection selection;
  double leastAltitude = 0;
  std::string sort;                    // transit, ra, rho or mag
};

// The rows in their order.
void writePlan(Output& out, Format format, const PlanHead& head, const std::vector<const planning::PlanRow*>& rows);

// "2026-12-25T21:43", the minute of a civil time; with seconds
// "2026-12-25T21:43:07".
std::string minuteText(const sky::CivilTime& t);
std::string secondText(const sky::CivilTime& t);

}  // namespace vborbit
