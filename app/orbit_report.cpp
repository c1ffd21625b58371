#include "app/orbit_report.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "app/numbers.h"
#include "catalogue/precession.h"

namespace orbitReport {
namespace {

using Json = nlohmann::ordered_json;

// Bytes of a catalogue text that are not UTF-8 become U+FFFD in JSON.
std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The width a UTF-8 text takes: its code points.
std::size_t displayWidth(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(std::string_view s, std::size_t width, bool right) {
  const std::size_t w = displayWidth(s);
  const std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + std::string(s) : std::string(s) + fill;
}

// Rows of cells written in columns two blanks apart, each as wide as its
// widest cell; right-aligned where right says so. Trailing blanks are cut.
struct Table {
  std::vector<bool> right;
  std::vector<std::vector<std::string>> rows;
};

void writeTable(std::ostream& out, const Table& t) {
  std::vector<std::size_t> widths(t.right.size(), 0);
  for (const auto& row : t.rows)
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], displayWidth(row[k]));
  for (const auto& row : t.rows) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) line += (k > 0 ? "  " : "") + padded(row[k], widths[k], t.right[k]);
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

// A CSV field: quoted, its quotes doubled, when it holds a comma, a quote, a
// line end or blanks at an end.
std::string csvField(const std::string& s) {
  const bool quote = s.find_first_of(",\"\r\n") != std::string::npos ||
                     (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  if (!quote) return s;
  std::string q = "\"";
  for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + '"';
}

Json textOrNull(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

Json starJson(const catalogue::Orbit& o) {
  const OrbitalElements& el = o.elements;
  Json star;
  star["record"] = o.record;
  star["wds"] = textOrNull(o.wds);
  star["name"] = textOrNull(o.name);
  star["ads"] = textOrNull(o.ads);
  star["hd"] = textOrNull(o.hd);
  star["hip"] = textOrNull(o.hip);
  star["grade"] = textOrNull(o.grade);
  star["reference"] = textOrNull(o.reference);
  star["equinox"] = textOrNull(o.equinox);
  star["ra_deg"] = o.ra;
  star["dec_deg"] = o.dec;
  star["elements"] = {{"period_y", el.period},           {"periastron_epoch", el.periastronTime},
                      {"eccentricity", el.eccentricity}, {"semiaxis_arcsec", el.semiaxis},
                      {"inclination_deg", el.inclination}, {"node_deg", el.node},
                      {"periastron_longitude_deg", el.periastronLongitude}};
  return star;
}

const char* equinoxName(catalogue::Equinox e) { return e == catalogue::Equinox::kDate ? "date" : "orbit"; }

std::string fixed(double x, int decimals) { return numbers::formatFixed(x, 1, decimals); }

constexpr int kCoordinateDecimals = 5;

// The star's lines at the head of the text forms.
void writeStarHead(std::ostream& out, const Source& s) {
  const catalogue::Orbit& o = s.orbit;
  const OrbitalElements& el = o.elements;
  out << starLine(o) << '\n';
  out << pieces({{"record ", std::to_string(o.record) + " of " + s.catalogue},
                 {"grade ", o.grade},
                 {"reference ", o.reference}})
      << '\n';
  out << pieces({{"P ", shortest(el.period) + " y"},
                 {"T0 ", shortest(el.periastronTime)},
                 {"e ", shortest(el.eccentricity)},
                 {"a ", shortest(el.semiaxis) + "\""},
                 {"i ", shortest(el.inclination) + "°"},
                 {"Ω ", shortest(el.node) + "°"},
                 {"ω ", shortest(el.periastronLongitude) + "°"},
                 {"equinox ", equinoxText(o.equinox)}})
      << '\n';
  // The table holds the coordinates in 1/1000 degree with up to two decimals.
  out << pieces({{"RA ", fixed(o.ra, kCoordinateDecimals) + "°"},
                 {"Dec ", fixed(o.dec, kCoordinateDecimals) + "°"},
                 {"", s.equinox == catalogue::Equinox::kDate ? "position angles for the equinox of date"
                                                             : "position angles for the equinox of the orbit"}})
      << "\n\n";
}

// Decimals of the text form's columns.
constexpr int kEpochDecimals = 3;
constexpr int kRhoDecimals = 3;
constexpr int kThetaDecimals = 1;
constexpr int kThetaResidualDecimals = 2;

// Widths of the ephemeris's text columns, which cannot wait for the widest
// value: each holds its name and the usual values; a wider value widens it.
constexpr int kEpochWidth = 10;
constexpr int kRhoWidth = 12;
constexpr int kThetaWidth = 11;

const char* const kEphemerisColumns[] = {"epoch", "rho_arcsec", "theta_deg"};
const char* const kResidualColumns[] = {"theta_calc", "rho_calc", "o_c_theta", "o_c_rho", "o_c_distance"};

// The measure's epoch, θ and ρ as written, then the computed place and O − C.
void writeResidualRows(std::ostream& out, const ResidualReport& r) {
  Table rows{std::vector<bool>(8, true), {{"epoch", "theta", "rho"}}};
  for (const char* c : kResidualColumns) rows.rows.back().push_back(c);
  const measures::MeasureFile& file = r.file;
  for (const MeasureResidual& m : r.rows) {
    const auto& f = m.measure.fields;
    rows.rows.push_back({f[file.epochColumn], f[file.thetaColumn], f[file.rhoColumn],
                         fixed(m.computed.theta, kThetaDecimals), fixed(m.computed.rho, kRhoDecimals),
                         fixed(m.residual.theta, kThetaResidualDecimals), fixed(m.residual.rho, kRhoDecimals),
                         fixed(m.residual.distance, kRhoDecimals)});
  }
  writeTable(out, rows);
}

void writeSummaryText(std::ostream& out, const residuals::Summary& s) {
  out << "\n" << s.count << (s.count == 1 ? " measure" : " measures") << '\n';
  Table t{{false, true, true}, {{"O-C", "mean", "RMS"}}};
  const auto row = [&t](const char* name, const std::optional<residuals::Statistics>& x, int decimals) {
    if (x)
      t.rows.push_back({name, fixed(x->mean, decimals), fixed(x->rms, decimals)});
    else
      t.rows.push_back({name, "none", "none"});
  };
  row("theta (°)", s.theta, kThetaResidualDecimals);
  row("rho (\")", s.rho, kRhoDecimals);
  row("distance (\")", s.distance, kRhoDecimals);
  writeTable(out, t);
}

void writeResidualCsv(std::ostream& out, const ResidualReport& r) {
  std::string header;
  for (const std::string& c : r.file.columns) header += csvField(c) + ',';
  for (const char* c : kResidualColumns) header += std::string(c) + ',';
  header.pop_back();
  out << header << '\n';
  for (const MeasureResidual& m : r.rows) {
    for (const std::string& f : m.measure.fields) out << csvField(f) << ',';
    out << shortest(m.computed.theta) << ',' << shortest(m.computed.rho) << ',' << shortest(m.residual.theta) << ','
        << shortest(m.residual.rho) << ',' << shortest(m.residual.distance) << '\n';
  }
}

// Null mean and RMS where there is no measure.
Json statisticsJson(const std::optional<residuals::Statistics>& s) {
  if (!s) return {{"mean", nullptr}, {"rms", nullptr}};
  return {{"mean", s->mean}, {"rms", s->rms}};
}

Json residualJson(const Source& source, const ResidualReport& r) {
  Json j;
  j["star"] = starJson(source.orbit);
  j["catalogue"] = source.catalogue;
  j["position_angles"] = equinoxName(source.equinox);
  j["measures_file"] = r.measuresFile;
  j["columns"] = r.file.columns;
  Json rows = Json::array();
  for (const MeasureResidual& m : r.rows) {
    // The row's fields in the order of "columns" (which may name a column twice).
    const Json fields = m.measure.fields;
    rows.push_back({{"line", m.measure.line},
                    {"epoch", m.measure.epoch},
                    {"fields", fields},
                    {kResidualColumns[0], m.computed.theta},
                    {kResidualColumns[1], m.computed.rho},
                    {kResidualColumns[2], m.residual.theta},
                    {kResidualColumns[3], m.residual.rho},
                    {kResidualColumns[4], m.residual.distance}});
  }
  j["measures"] = rows;
  Json bad = Json::array();
  for (const measures::BadRow& b : r.file.badRows) bad.push_back({{"line", b.line}, {"reason", b.reason}});
  j["bad_rows"] = bad;
  j["summary"] = {{"count", r.summary.count},
                  {"o_c_theta", statisticsJson(r.summary.theta)},
                  {"o_c_rho", statisticsJson(r.summary.rho)},
                  {"o_c_distance", statisticsJson(r.summary.distance)}};
  return j;
}

}  // namespace

std::string pieces(std::initializer_list<std::pair<const char*, std::string>> list) {
  std::string line;
  for (const auto& [label, value] : list) {
    if (value.empty()) continue;
    if (!line.empty()) line += "   ";
    line += label;
    line += value;
  }
  return line;
}

std::string starLine(const catalogue::Orbit& o) {
  const std::string title = o.name.empty() ? "record " + std::to_string(o.record) : o.name;
  return pieces({{"", title}, {"WDS ", o.wds}, {"ADS ", o.ads}, {"HD ", o.hd}, {"HIP ", o.hip}});
}

std::string equinoxText(const std::string& equinox) {
  if (equinox.empty()) return shortest(precession::kBlankEquinox) + " (not given)";
  return equinox;
}

std::string shortest(double x) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, x).ptr;
  return std::string(text, end);
}

void writeOrbitList(std::ostream& out, const std::vector<catalogue::Orbit>& orbits) {
  Table t{{true, false, false, true, false, true, true, false},
          {{"record", "WDS", "designation", "ADS", "grade", "P (y)", "a (\")", "reference"}}};
  for (const auto& o : orbits)
    t.rows.push_back({std::to_string(o.record), o.wds, o.name, o.ads, o.grade, o.period, o.semiaxis, o.reference});
  writeTable(out, t);
}

void beginEphemeris(EphemerisStream& s, const Source& source) {
  switch (s.format) {
    case Format::kText:
      writeStarHead(s.out, source);
      s.out << padded(kEphemerisColumns[0], kEpochWidth, true) << padded(kEphemerisColumns[1], kRhoWidth, true)
            << padded(kEphemerisColumns[2], kThetaWidth, true) << '\n';
      break;
    case Format::kCsv:
      s.out << kEphemerisColumns[0] << ',' << kEphemerisColumns[1] << ',' << kEphemerisColumns[2] << '\n';
      break;
    case Format::kJson: {
      const Json head = {{"catalogue", source.catalogue}, {"position_angles", equinoxName(source.equinox)}};
      const std::string h = dumped(head);
      s.out << "{\"star\":" << dumped(starJson(source.orbit)) << ',' << h.substr(1, h.size() - 2)
            << ",\"points\":[";
      break;
    }
  }
}

void ephemerisPoint(EphemerisStream& s, const EphemerisPoint& p) {
  switch (s.format) {
    case Format::kText:
      s.out << numbers::formatFixed(p.t, kEpochWidth, kEpochDecimals)
            << numbers::formatFixed(p.rho, kRhoWidth, kRhoDecimals)
            << numbers::formatFixed(p.theta, kThetaWidth, kThetaDecimals) << '\n';
      break;
    case Format::kCsv:
      s.out << shortest(p.t) << ',' << shortest(p.rho) << ',' << shortest(p.theta) << '\n';
      break;
    case Format::kJson:
      s.out << (s.first ? "\n" : ",\n")
            << dumped(Json{{kEphemerisColumns[0], p.t}, {kEphemerisColumns[1], p.rho}, {kEphemerisColumns[2], p.theta}});
      break;
  }
  s.first = false;
}

void endEphemeris(EphemerisStream& s) {
  if (s.format == Format::kJson) s.out << "\n]}\n";
}

ResidualReport residualReport(const catalogue::StarEphemeris& star, const measures::MeasureFile& file,
                              const std::string& measuresFile) {
  ResidualReport r{measuresFile, file, {}, {}, {}};
  const auto at = [&measuresFile](const measures::Measure& m, const std::string& problem) {
    return measuresFile + ':' + std::to_string(m.line) + ": " + problem;
  };
  for (const measures::Measure& m : file.measures)
    if (const std::string problem = catalogue::precessionProblem(star, m.epoch); !problem.empty()) {
      r.problem = at(m, problem);
      return r;
    }
  std::vector<residuals::Residual> all;
  for (const measures::Measure& m : file.measures) {
    const EphemerisPoint c = catalogue::positionAt(star, m.epoch);
    if (const std::string problem = catalogue::positionProblem(c); !problem.empty()) {
      r.rows.clear();
      r.problem = at(m, problem);
      return r;
    }
    all.push_back(residuals::observedMinusComputed(m.theta, m.rho, c.theta, c.rho));
    r.rows.push_back({m, c, all.back()});
  }
  r.summary = residuals::summarise(all);
  return r;
}

void writeResiduals(std::ostream& out, Format format, const Source& source, const ResidualReport& report) {
  switch (format) {
    case Format::kText:
      writeStarHead(out, source);
      writeResidualRows(out, report);
      writeSummaryText(out, report.summary);
      break;
    case Format::kCsv:
      writeResidualCsv(out, report);
      break;
    case Format::kJson:
      out << dumped(residualJson(source, report)) << '\n';
      break;
  }
}

}  // namespace orbitReport
