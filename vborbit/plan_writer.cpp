#include "vborbit/plan_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "planning/given_values.h"
#include "text/json_writer.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace vborbit {
namespace {

// Decimals of the text form's columns (ρ's as vborbit ephem's).
constexpr int kAngleDecimals = 1;       // altitude, azimuth, θ
constexpr int kRhoRateDecimals = 3;     // ″ a year
constexpr int kThetaRateDecimals = 2;   // ° a year
constexpr int kDifferenceDecimals = 2;  // |V2 − V1|

const char* const kColumns[] = {"time_utc", "epoch", "altitude_deg", "azimuth_deg", "record", "wds", "designation",
                                "ra_deg", "dec_deg", "rho_arcsec", "theta_deg", "drho_arcsec_per_y",
                                "dtheta_deg_per_y", "v1", "v2", "delta_v", "grade", "reference", "star_name",
                                "window_from_utc", "window_to_utc", "rises", "sets", "transit_utc",
                                "moon_separation_deg"};

const char* const kMethod =
    "best time: the transit where it falls in the interval, else the end at which the pair stands higher, to the "
    "whole minute; window: while the pair stands at least the least altitude high, from its rising above it (or the "
    "beginning of the interval) to its setting (or the end); altitude and azimuth (from north through east) "
    "topocentric and geometric, without refraction, UT1 taken as UTC, the star's proper motion left out; rho and "
    "theta (for the equinox of date) at that minute, as vborbit ephem --at gives them; their rates per year, from "
    "the orbit's derivatives; Moon: its distance from the pair at the best time, in degrees";
const char* const kRefractedMethod =
    "best time: the transit where it falls in the interval, else the end at which the pair stands higher, to the "
    "whole minute; window: while the pair stands at least the least altitude high, from its rising above it (or the "
    "beginning of the interval) to its setting (or the end); altitude and azimuth (from north through east) "
    "topocentric and observed, refracted by ERFA's model (the standard pressure of the site's height, 10 C, 50% "
    "humidity), UT1 taken as UTC, the star's proper motion left out; rho and theta (for the equinox of date) at "
    "that minute, as vborbit ephem --at gives them; their rates per year, from the orbit's derivatives; Moon: its "
    "distance from the pair at the best time, in degrees";

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string dateText(const sky::CivilTime& t) {
  std::string year = std::to_string(t.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return year + '-' + two(t.month) + '-' + two(t.day);
}

// The text of a number rounded to decimals, without the zeros it ends in.
std::string roundedText(double x, int decimals) { return text::shortestText(planning::rounded(x, decimals)); }

// 49.91° N, 14.78° E, 500 m
std::string siteText(const sky::Site& s) {
  return text::shortestText(std::fabs(s.latitude)) + "\u00b0 " + (s.latitude < 0 ? "S" : "N") + ", " +
         text::shortestText(std::fabs(s.longitude)) + "\u00b0 " + (s.longitude < 0 ? "W" : "E") + ", " +
         text::shortestText(s.height) + " m";
}

// "1″ to 10″", or "at least 1″" or "at most 10″" where an end is left out.
std::string rangeText(const catalogue::Range& r, const char* unit) {
  if (std::isinf(r.least) && std::isinf(r.most)) return "any";
  if (std::isinf(r.least)) return "at most " + text::shortestText(r.most) + unit;
  if (std::isinf(r.most)) return "at least " + text::shortestText(r.least) + unit;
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
  if (h.aperture)
    add("resolved by " + text::shortestText(*h.aperture) + " mm (rho at least 116\u2033/" +
        text::shortestText(*h.aperture) + " \u00d7 2^(dV/2), Dawes' limit doubled for every 2 magnitudes of dV)");
  return t;
}

const char* sortText(const std::string& sort) {
  if (sort == "ra") return "right ascension";
  if (sort == "rho") return "separation";
  if (sort == "mag") return "V1, the brighter first";
  if (sort == "window") return "the end of the window, the first to set first";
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

std::string moonText(const PlanHead& h) {
  return "the Moon " + std::to_string(static_cast<int>(std::lround(h.moonIlluminated * 100))) + "% lit at " +
         minuteText(h.middle.civil) + " UTC, the middle of the interval";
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

// The text's words in lines of at most width columns, each line after the
// first indented by two; a word longer than a line has one of its own.
void writeWrapped(Output& out, const std::string& t, std::size_t width) {
  std::string line;
  std::size_t start = 0;
  while (start < t.size()) {
    std::size_t end = t.find(' ', start);
    if (end == std::string::npos) end = t.size();
    const std::string word = t.substr(start, end - start);
    if (!line.empty() && textWidth(line) + 1 + textWidth(word) > width) {
      out << line << '\n';
      line = "  ";
    } else if (!line.empty() && line != "  ") {
      line += ' ';
    }
    line += word;
    start = end + 1;
  }
  out << line << '\n';
}

// An azimuth to the text form's decimal: one that rounds to 360.0 is north,
// 0.0, as the azimuths run from 0 to below 360.
std::string azimuthText(double azimuth) {
  const std::string t = fixed(azimuth, kAngleDecimals);
  return t == fixed(360, kAngleDecimals) ? fixed(0, kAngleDecimals) : t;
}

// The J2000 place to point a telescope: "00 06.3" (hours and minutes of
// right ascension) and "+58 26" (degrees and arcminutes of declination).
std::string raText(double ra) {
  const long tenths = std::lround(ra / 15 * 600) % (24 * 600);
  return two(static_cast<int>(tenths / 600)) + ' ' + two(static_cast<int>(tenths % 600 / 10)) + '.' +
         std::to_string(tenths % 10);
}
std::string decText(double dec) {
  const long minutes = std::lround(std::fabs(dec) * 60);
  return std::string(dec < 0 && minutes > 0 ? "-" : "+") + two(static_cast<int>(minutes / 60)) + ' ' +
         two(static_cast<int>(minutes % 60));
}

// A magnitude padded after its digits to two decimals' width, so that a
// column of them lines up at the decimal point (6, 4.1, 5.17).
std::string alignedMagnitude(const std::optional<double>& v, const std::string& flags) {
  if (!v) return {};
  const int decimals = std::min(planning::magnitudeDecimals(*v), 2);
  const bool after = flags.size() > 1 && flags[1] != ' ';
  const int pad = (decimals == 0 ? 3 : 2 - decimals) - (after ? 1 : 0);
  return magnitudeText(v, flags) + std::string(static_cast<std::size_t>(std::max(pad, 0)), ' ');
}

// The first of the star's names (gam Vir before 29 Vir and Porrima).
std::string starName(const planning::PlanStar& o) { return o.names.empty() ? std::string() : o.names.front(); }

// A time of the text form: its minute's hours and minutes where the
// interval lies within a day, else its month, day, hours and minutes
// ("01-15 22:43").
std::string timeCell(const sky::Minute& m, bool short_) {
  std::string t = minuteText(m.civil).substr(5);
  t[5] = ' ';
  return short_ ? t.substr(6) : t;
}

// A window in hours and minutes: it is shorter than a day (a pair that
// stays high enough for a sidereal day stays so throughout), so that its
// ends are known from the best time inside it; in an interval longer than
// a day, "all" where it is the whole interval.
std::string windowCell(const planning::PlanWindow& w, bool short_) {
  if (!short_ && !w.rises && !w.sets) return "all";
  return timeCell(w.from, true) + "-" + timeCell(w.to, true);
}

// The columns of the text form: name, right-aligned, wide only, and the cell of a row.
struct Column {
  const char* name;
  bool right, wideOnly;
  std::string (*cell)(const planning::PlanRow&, bool short_);
};

const Column kTextColumns[] = {
    {"best", false, false, [](const planning::PlanRow& r, bool s) { return timeCell(r.best, s); }},
    {"alt", true, false, [](const planning::PlanRow& r, bool) { return fixed(r.horizontal.altitude, kAngleDecimals); }},
    {"az", true, true, [](const planning::PlanRow& r, bool) { return azimuthText(r.horizontal.azimuth); }},
    {"window", false, false, [](const planning::PlanRow& r, bool s) { return windowCell(r.window, s); }},
    {"transit", false, true,
     [](const planning::PlanRow& r, bool s) { return r.window.transit ? timeCell(*r.window.transit, s) : ""; }},
    {"WDS", false, true, [](const planning::PlanRow& r, bool) { return r.orbit.wds; }},
    {"pair", false, false, [](const planning::PlanRow& r, bool) { return r.orbit.name; }},
    {"star", false, false, [](const planning::PlanRow& r, bool) { return starName(r.orbit); }},
    {"RA", false, false, [](const planning::PlanRow& r, bool) { return raText(r.orbit.ra); }},
    {"Dec", false, false, [](const planning::PlanRow& r, bool) { return decText(r.orbit.dec); }},
    {"rho", true, false, [](const planning::PlanRow& r, bool) { return fixed(r.place.rho, rhoDecimals(r.place.rho)); }},
    {"theta", true, false, [](const planning::PlanRow& r, bool) { return fixed(r.place.theta, kAngleDecimals); }},
    {"drho/y", true, true, [](const planning::PlanRow& r, bool) { return fixed(r.motion.rho, kRhoRateDecimals); }},
    {"dtheta/y", true, true,
     [](const planning::PlanRow& r, bool) { return fixed(r.motion.theta, kThetaRateDecimals); }},
    {"V1", true, false,
     [](const planning::PlanRow& r, bool) {
       return alignedMagnitude(r.orbit.primaryMagnitude, r.orbit.primaryMagnitudeFlags);
     }},
    {"V2", true, false,
     [](const planning::PlanRow& r, bool) {
       return alignedMagnitude(r.orbit.secondaryMagnitude, r.orbit.secondaryMagnitudeFlags);
     }},
    {"dV", true, true,
     [](const planning::PlanRow& r, bool) {
       return r.magnitudeDifference ? fixed(*r.magnitudeDifference, kDifferenceDecimals) : std::string();
     }},
    {"Moon", true, false, [](const planning::PlanRow& r, bool) { return fixed(r.moonSeparation, 0); }},
    {"grade", false, true, [](const planning::PlanRow& r, bool) { return r.orbit.grade; }},
    {"reference", false, true, [](const planning::PlanRow& r, bool) { return r.orbit.reference; }},
};

// A cell cut to width columns, its end marked.
std::string cut(const std::string& s, std::size_t width) {
  if (textWidth(s) <= width) return s;
  std::string out;
  std::size_t columns = 0;
  for (std::size_t i = 0; i < s.size() && columns + 1 < width; ++columns)
    for (std::size_t n = text::characterLength(s, i); n > 0 && i < s.size(); --n) out += s[i++];
  return out + "\u2026";
}

// Where a page's lines would be wider than kPageColumns, the star's names
// are cut to fit (to no fewer than kLeastNameColumns), then the pairs'.
constexpr std::size_t kLeastNameColumns = 5;
void fitToPage(Table& table, std::size_t starColumn, std::size_t pairColumn) {
  for (const std::size_t column : {starColumn, pairColumn}) {
    std::vector<std::size_t> widths(table.right.size(), 0);
    for (const auto& row : table.rows)
      for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], textWidth(row[k]));
    std::size_t total = 2 * (widths.size() - 1);
    for (const std::size_t w : widths) total += w;
    if (total <= kPageColumns) return;
    const std::size_t over = total - kPageColumns;
    const std::size_t width = std::max(kLeastNameColumns, widths[column] > over ? widths[column] - over : 0);
    for (auto& row : table.rows) row[column] = cut(row[column], width);
  }
}

void writeText(Output& out, const PlanHead& h, const std::vector<const planning::PlanRow*>& rows) {
  const std::size_t width = h.wide ? std::string::npos : kPageColumns;
  writeWrapped(out, "plan for " + siteText(h.site) + ", " + intervalText(h), width);
  writeWrapped(out, countText(h, rows.size()), width);
  writeWrapped(out, "selection: " + selectionText(h) + "; sorted by " + sortText(h.sort), width);
  writeWrapped(out, moonText(h), width);
  writeWrapped(out, h.refraction ? kRefractedMethod : kMethod, width);
  out << '\n';
  const bool short_ = h.toMinute.julianDate - h.fromMinute.julianDate <= 1;
  Table table;
  std::vector<std::string> names;
  std::size_t starColumn = 0, pairColumn = 0;
  for (const Column& c : kTextColumns) {
    if (c.wideOnly && !h.wide) continue;
    if (std::string(c.name) == "star") starColumn = names.size();
    if (std::string(c.name) == "pair") pairColumn = names.size();
    table.right.push_back(c.right);
    names.push_back(c.name);
  }
  table.rows.push_back(names);
  for (const planning::PlanRow* r : rows) {
    std::vector<std::string> cells;
    for (const Column& c : kTextColumns)
      if (!c.wideOnly || h.wide) cells.push_back(c.cell(*r, short_));
    table.rows.push_back(std::move(cells));
  }
  if (!h.wide) fitToPage(table, starColumn, pairColumn);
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
    const planning::PlanWindow& w = r.window;
    out << minuteText(r.best.civil) << ',' << text::shortestFixedText(r.epoch) << ','
        << roundedText(r.horizontal.altitude, planning::kSkyDecimals) << ',' << roundedText(r.horizontal.azimuth, planning::kSkyDecimals)
        << ',' << o.record << ',' << csvField(o.wds) << ',' << csvField(o.name) << ','
        << roundedText(o.ra, planning::kCoordinateDecimals) << ',' << roundedText(o.dec, planning::kCoordinateDecimals) << ','
        << text::shortestText(r.place.rho) << ',' << text::shortestText(r.place.theta) << ','
        << text::shortestText(r.motion.rho) << ',' << text::shortestText(r.motion.theta) << ','
        << csvField(magnitudeText(o.primaryMagnitude, o.primaryMagnitudeFlags)) << ','
        << csvField(magnitudeText(o.secondaryMagnitude, o.secondaryMagnitudeFlags)) << ','
        << optionalText(planning::givenDifference(r)) << ',' << csvField(o.grade) << ',' << csvField(o.reference) << ','
        << csvField(starName(o)) << ',' << minuteText(w.from.civil) << ',' << minuteText(w.to.civil) << ','
        << (w.rises ? "true" : "false") << ',' << (w.sets ? "true" : "false") << ','
        << (w.transit ? minuteText(w.transit->civil) : "") << ',' << roundedText(r.moonSeparation, planning::kMoonDecimals)
        << '\n';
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
  json.member("aperture_mm", h.aperture);
  json.endObject();
  json.member("refraction", h.refraction);
  json.member("moon_illuminated", planning::rounded(h.moonIlluminated, planning::kLitDecimals));
  json.member("moon_at_utc", minuteText(h.middle.civil));
  json.member("sort", h.sort);
  json.member("method", h.refraction ? kRefractedMethod : kMethod);
  json.key("pairs");
  json.beginArray();
  for (const planning::PlanRow* row : rows) {
    const planning::PlanRow& r = *row;
    const planning::PlanStar& o = r.orbit;
    const planning::PlanWindow& w = r.window;
    json.beginObject();
    json.member(kColumns[0], minuteText(r.best.civil));
    json.key(kColumns[1]);
    json.epoch(r.epoch);
    json.member(kColumns[2], planning::rounded(r.horizontal.altitude, planning::kSkyDecimals));
    json.member(kColumns[3], planning::rounded(r.horizontal.azimuth, planning::kSkyDecimals));
    json.member(kColumns[4], o.record);
    json.member(kColumns[5], text::orNull(o.wds));
    json.member(kColumns[6], text::orNull(o.name));
    json.member(kColumns[7], planning::rounded(o.ra, planning::kCoordinateDecimals));
    json.member(kColumns[8], planning::rounded(o.dec, planning::kCoordinateDecimals));
    json.member(kColumns[9], r.place.rho);
    json.member(kColumns[10], r.place.theta);
    json.member(kColumns[11], r.motion.rho);
    json.member(kColumns[12], r.motion.theta);
    json.member(kColumns[13], o.primaryMagnitude);
    json.member(kColumns[14], o.secondaryMagnitude);
    json.member(kColumns[15], planning::givenDifference(r));
    json.member(kColumns[16], text::orNull(o.grade));
    json.member(kColumns[17], text::orNull(o.reference));
    json.member(kColumns[18], text::orNull(starName(o)));
    json.member(kColumns[19], minuteText(w.from.civil));
    json.member(kColumns[20], minuteText(w.to.civil));
    json.member(kColumns[21], w.rises);
    json.member(kColumns[22], w.sets);
    json.member(kColumns[23], w.transit ? std::optional<std::string>(minuteText(w.transit->civil)) : std::nullopt);
    json.member(kColumns[24], planning::rounded(r.moonSeparation, planning::kMoonDecimals));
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
