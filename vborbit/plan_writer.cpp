#include "vborbit/plan_writer.h"

#include <cmath>

#include "text/json_writer.h"
#include "text/number_text.h"

namespace vborbit {
namespace {

// Decimals of the text form's columns (ρ's as vborbit ephem's).
constexpr int kAngleDecimals = 1;       // altitude, azimuth, θ
constexpr int kRhoRateDecimals = 3;     // ″ a year
constexpr int kThetaRateDecimals = 2;   // ° a year
constexpr int kDifferenceDecimals = 2;  // |V2 − V1|

const char* const kColumns[] = {"time_utc", "epoch", "altitude_deg", "azimuth_deg", "record", "wds", "designation",
                                "ra_deg", "dec_deg", "rho_arcsec", "theta_deg", "drho_arcsec_per_y",
                                "dtheta_deg_per_y", "v1", "v2", "delta_v", "grade", "reference"};

const char* const kMethod =
    "best time: the highest altitude in the interval (the culmination where it falls in it, else an end), to the "
    "whole minute; altitude and azimuth (from north through east) topocentric and geometric, without refraction, "
    "UT1 taken as UTC, the star's proper motion left out; rho and theta (for the equinox of date) at that minute, as "
    "vborbit ephem --at gives them; their rates per year, from the orbit's derivatives";

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string dateText(const sky::CivilTime& t) {
  std::string year = std::to_string(t.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + '-' + two(t.month) + '-' + two(t.day);
}

// 49.91° N, 14.78° E, 500 m
std::string siteText(const sky::Site& s) {
  return text::shortestText(std::fabs(s.latitude)) + "\u00b0 " + (s.latitude < 0 ? "S" : "N") + ", " +
         text::shortestText(std::fabs(s.longitude)) + "\u00b0 " + (s.longitude < 0 ? "W" : "E") + ", " +
         text::shortestText(s.height) + " m";
}

std::string rangeText(const catalogue::Range& r, const char* unit) {
  return text::shortestText(r.least) + unit + " to " + text::shortestText(r.most) + unit;
}

std::string selectionText(const PlanHead& h) {
  const catalogue::Selection& s = h.selection;
  std::string t;
  const auto add = [&t](const std::string& part) { t += (t.empty() ? "" : ", ") + part; };
  if (s.separation) add("rho " + rangeText(*s.separation, "\u2033"));
  if (s.faintest) add("V1 and V2 at most " + text::shortestText(*s.faintest));
  if (s.largestDifference) add("|V2 - V1| at most " + text::shortestText(*s.largestDifference));
  if (s.worstGrade) add("grade at most " + std::to_string(*s.worstGrade));
  if (s.declination) add("declination " + rangeText(*s.declination, "\u00b0"));
  add("altitude at least " + text::shortestText(h.leastAltitude) + "\u00b0");
  return t;
}

const char* sortText(const std::string& sort) {
  if (sort == "ra") return "right ascension";
  if (sort == "rho") return "separation";
  if (sort == "mag") return "V1, the brighter first";
  return "best time";
}

std::string intervalText(const PlanHead& h) {
  const std::string span = minuteText(h.fromMinute.civil) + " to " + minuteText(h.toMinute.civil) + " UTC";
  if (!h.night) return "from " + span;
  const std::string sun = "the Sun " + text::shortestText(h.depression) + "\u00b0 below the horizon, " + h.twilight +
                          " twilight";
  if (h.darkAllDay) return "the night of " + *h.night + ": dark all day, " + span + " (" + sun + ")";
  return "the night of " + *h.night + ": dark from " + span + " (" + sun + ")";
}

std::string countText(const PlanHead& h, std::size_t rows) {
  // With --all-orbits a line is an orbit, else a pair.
  std::string t = std::to_string(rows) + (h.allOrbits ? "" : rows == 1 ? " pair" : " pairs") + " of " +
                  std::to_string(h.orbitsRead);
  if (h.fromStarsFile)
    t += (h.orbitsRead == 1 ? " star" : " stars") + std::string(" asked for, in ") + h.catalogue;
  else
    t += (h.orbitsRead == 1 ? " orbit" : " orbits") + std::string(" of ") + h.catalogue +
         (h.allOrbits ? " (every orbit)" : " (the best-graded orbit of each pair)");
  if (h.leftOut > 0)
    t += "; " + std::to_string(h.leftOut) + (h.leftOut == 1 ? " orbit" : " orbits") + " left out that cannot be computed";
  return t;
}

// An azimuth to the text form's decimal: one that rounds to 360.0 is north,
// 0.0, as the azimuths run from 0 to below 360.
std::string azimuthText(double azimuth) {
  const std::string t = fixed(azimuth, kAngleDecimals);
  return t == fixed(360, kAngleDecimals) ? fixed(0, kAngleDecimals) : t;
}

// The cells of a row in the text form.
std::vector<std::string> textCells(const planning::PlanRow& r) {
  const planning::PlanStar& o = r.orbit;
  return {minuteText(r.best.civil),
          fixed(r.horizontal.altitude, kAngleDecimals),
          azimuthText(r.horizontal.azimuth),
          o.wds,
          o.name,
          fixed(r.place.rho, rhoDecimals(r.place.rho)),
          fixed(r.place.theta, kAngleDecimals),
          fixed(r.motion.rho, kRhoRateDecimals),
          fixed(r.motion.theta, kThetaRateDecimals),
          magnitudeText(o.primaryMagnitude, o.primaryMagnitudeFlags),
          magnitudeText(o.secondaryMagnitude, o.secondaryMagnitudeFlags),
          r.magnitudeDifference ? fixed(*r.magnitudeDifference, kDifferenceDecimals) : std::string(),
          o.grade,
          o.reference};
}

void writeText(Output& out, const PlanHead& h, const std::vector<const planning::PlanRow*>& rows) {
  out << "plan for " << siteText(h.site) << ", " << intervalText(h) << '\n'
      << countText(h, rows.size()) << '\n'
      << "selection: " << selectionText(h) << "; sorted by " << sortText(h.sort) << '\n'
      << kMethod << "\n\n";
  Table table{{false, true, true, false, false, true, true, true, true, true, true, true, false, false},
              {{"best UTC", "alt", "az", "WDS", "name", "rho", "theta", "drho/y", "dtheta/y", "V1", "V2", "dV", "grade",
                "reference"}}};
  for (const planning::PlanRow* r : rows) table.rows.push_back(textCells(*r));
  writeTable(out, table);
}

std::string optionalText(const std::optional<double>& x) { return x ? text::shortestText(*x) : std::string(); }

void writeCsv(Output& out, const std::vector<const planning::PlanRow*>& rows) {
  std::string header;
  for (const char* c : kColumns) header += (header.empty() ? "" : ",") + std::string(c);
  out << header << '\n';
  for (const planning::PlanRow* row : rows) {
    const planning::PlanRow& r = *row;
    const planning::PlanStar& o = r.orbit;
    out << minuteText(r.best.civil) << ',' << text::shortestFixedText(r.epoch) << ','
        << text::shortestText(r.horizontal.altitude) << ',' << text::shortestText(r.horizontal.azimuth) << ','
        << o.record << ',' << csvField(o.wds) << ',' << csvField(o.name) << ',' << text::shortestText(o.ra) << ','
        << text::shortestText(o.dec) << ',' << text::shortestText(r.place.rho) << ','
        << text::shortestText(r.place.theta) << ',' << text::shortestText(r.motion.rho) << ','
        << text::shortestText(r.motion.theta) << ','
        << csvField(magnitudeText(o.primaryMagnitude, o.primaryMagnitudeFlags)) << ','
        << csvField(magnitudeText(o.secondaryMagnitude, o.secondaryMagnitudeFlags)) << ','
        << optionalText(r.magnitudeDifference) << ',' << csvField(o.grade) << ',' << csvField(o.reference) << '\n';
  }
}

// A range as [least, most]; null where there is none.
void rangeJson(text::JsonWriter& json, const char* key, const std::optional<catalogue::Range>& r) {
  json.key(key);
  if (!r) return json.value(nullptr);
  json.beginArray();
  json.value(r->least);
  json.value(r->most);
  json.endArray();
}

void writeJson(Output& out, const PlanHead& h, const std::vector<const planning::PlanRow*>& rows) {
  text::JsonWriter json(out);
  beginDocument(json, "plan");
  json.key("site");
  json.beginObject();
  json.member("latitude_deg", h.site.latitude);
  json.member("longitude_deg", h.site.longitude);
  json.member("height_m", h.site.height);
  json.member("from", h.siteFrom);
  json.endObject();
  json.member("night", h.night);
  json.member("twilight", h.night ? std::optional<std::string>(h.twilight) : std::nullopt);
  json.member("sun_depression_deg", h.night ? std::optional<double>(h.depression) : std::nullopt);
  json.member("dark_all_day", h.darkAllDay);
  json.member("from_utc", secondText(h.from));
  json.member("to_utc", secondText(h.to));
  json.member("catalogue", h.catalogue);
  json.member(h.fromStarsFile ? "stars_asked" : "orbits_read", h.orbitsRead);
  json.member("orbits_left_out", h.leftOut);
  json.member("every_orbit", h.allOrbits);
  const catalogue::Selection& s = h.selection;
  json.key("selection");
  json.beginObject();
  rangeJson(json, "rho_arcsec", s.separation);
  json.member("v_max", s.faintest);
  json.member("delta_v_max", s.largestDifference);
  json.member("grade_max", s.worstGrade);
  rangeJson(json, "dec_deg", s.declination);
  json.member("altitude_min_deg", h.leastAltitude);
  json.endObject();
  json.member("sort", h.sort);
  json.member("method", kMethod);
  json.key("pairs");
  json.beginArray();
  for (const planning::PlanRow* row : rows) {
    const planning::PlanRow& r = *row;
    const planning::PlanStar& o = r.orbit;
    json.beginObject();
    json.member(kColumns[0], minuteText(r.best.civil));
    json.key(kColumns[1]);
    json.epoch(r.epoch);
    json.member(kColumns[2], r.horizontal.altitude);
    json.member(kColumns[3], r.horizontal.azimuth);
    json.member(kColumns[4], o.record);
    json.member(kColumns[5], text::orNull(o.wds));
    json.member(kColumns[6], text::orNull(o.name));
    json.member(kColumns[7], o.ra);
    json.member(kColumns[8], o.dec);
    json.member(kColumns[9], r.place.rho);
    json.member(kColumns[10], r.place.theta);
    json.member(kColumns[11], r.motion.rho);
    json.member(kColumns[12], r.motion.theta);
    json.member(kColumns[13], o.primaryMagnitude);
    json.member(kColumns[14], o.secondaryMagnitude);
    json.member(kColumns[15], r.magnitudeDifference);
    json.member(kColumns[16], text::orNull(o.grade));
    json.member(kColumns[17], text::orNull(o.reference));
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.endDocument();
}

}  // namespace

std::string minuteText(const sky::CivilTime& t) { return dateText(t) + 'T' + two(t.hour) + ':' + two(t.minute); }

std::string secondText(const sky::CivilTime& t) {
  return minuteText(t) + ':' + two(static_cast<int>(t.second));
}

void writePlan(Output& out, Format format, const PlanHead& head, const std::vector<const planning::PlanRow*>& rows) {
  switch (format) {
    case Format::kText: writeText(out, head, rows); break;
    case Format::kCsv: writeCsv(out, rows); break;
    case Format::kJson: writeJson(out, head, rows); break;
  }
}

}  // namespace vborbit
