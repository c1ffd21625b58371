/*
 * Turns catalogue orbits, their elements and O − C statistics into lines of text, CSV fields and
 * JSON members. The text side builds on two helpers: one joins labelled values and drops the empty
 * ones, so callers can pass missing data as empty strings, and the other lines up table columns by
 * counting code points. The JSON side writes into a writer the caller holds, and the order of
 * calls matters: some functions add members to an object that must already be open, others open
 * and close their own. Nothing is kept between calls; what is written lives in the output or
 * writer passed in.
 */
#include "vborbit/writing.h"

#include <algorithm>
#include <cmath>

#include "catalogue/orbit_choice.h"
#include "core/elements.h"
#include "sky/precession.h"
#include "text/number_text.h"

namespace vborbit {
namespace {

// What an orbit of grade 8 or 9 is, said wherever it is shown: it is not the
// orbit of the pair an observer sees; nothing for other grades.
const char* kindNote(catalogue::OrbitKind kind) {
  // With every kind listed and no default, a compiler that warns about unhandled enumerators can
  // point here when a kind is added.
  switch (kind) {
    case catalogue::OrbitKind::kInterferometric:
      return "an orbit of a close subsystem, from interferometry: not the visible pair";
    case catalogue::OrbitKind::kPhotocentre:
      return "an astrometric orbit of the photocentre: not the visible pair";
    case catalogue::OrbitKind::kVisual:
    case catalogue::OrbitKind::kOther:
      break;
  }
  return nullptr;
}

const char* kindName(catalogue::OrbitKind kind) {
  switch (kind) {
    case catalogue::OrbitKind::kVisual: return "visual";
    case catalogue::OrbitKind::kInterferometric: return "interferometric";
    case catalogue::OrbitKind::kPhotocentre: return "photocentre";
    case catalogue::OrbitKind::kOther: break;
  }
  // Reached for kOther, which leaves the switch by break.
  return "unknown";
}

// What the catalogue says of a node whose quadrant it does not know.
const char* const kNodeQuadrantNote =
    "the quadrant of the node is not known for certain: theta may be 180\u00b0 off";

// The mark of an element's unit after its value in a head's elements line:
// the element's own, but arcseconds written ".
std::string_view headMark(const core::ElementDefinition& d) { return d.unit == "arcsec" ? "\"" : d.mark; }

// An element and its published error where there is one: "88.38 ± 0.02 y".
std::string withError(double value, const std::optional<double>& error, std::string_view mark) {
  // The mark follows the error, not the value, so it stands once for both; without an error it
  // comes straight after the value.
  return text::shortestText(value) + (error ? " ± " + text::shortestFixedText(*error) : std::string()) +
         std::string(mark);
}

// Five decimals of a degree keep all of a coordinate held in thousandths with two decimals:
// 123456.78 thousandths is 123.45678°.
constexpr int kCoordinateDecimals = 5;

// Decimals of the summaries' text.
constexpr int kThetaResidualDecimals = 2;
constexpr int kRhoDecimals = 3;

}  // namespace

std::string pieces(std::initializer_list<std::pair<const char*, std::string>> list) {
  std::string line;
  for (const auto& [label, value] : list) {
    // Skipping before the separator is added means a missing piece leaves no doubled gap, and a
    // missing first piece no leading blanks.
    if (value.empty()) continue;
    if (!line.empty()) line += "   ";
    line += label;
    line += value;
  }
  return line;
}

std::size_t textWidth(std::string_view s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: "°" is two bytes but adds one to the width.
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string padded(std::string_view s, std::size_t width, bool right) {
  const std::size_t w = textWidth(s);
  // The comparison comes first because the subtraction is unsigned and would wrap to a huge count.
  // Text wider than the column is returned whole, not cut.
  const std::string fill(w < width ? width - w : 0, ' ');
  return right ? fill + std::string(s) : std::string(s) + fill;
}

void writeTable(Output& out, const Table& t) {
  // The alignment list sets the number of columns: a row may have fewer cells than t.right but
  // must not have more, since both widths and right are indexed by cell.
  std::vector<std::size_t> widths(t.right.size(), 0);
  for (const auto& row : t.rows)
    for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], textWidth(row[k]));
  for (const auto& row : t.rows) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) line += (k > 0 ? "  " : "") + padded(row[k], widths[k], t.right[k]);
    // For a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

std::string csvField(const std::string& s) {
  const bool quote = s.find_first_of(",\"\r\n") != std::string::npos ||
                     (!s.empty() && (s.front() == ' ' || s.back() == ' '));
  // An empty field also leaves here, unquoted.
  if (!quote) return s;
  std::string q = "\"";
  // Each inner quote becomes two, so a"b is written as "a""b".
  for (const char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + '"';
}

std::string fixed(double x, int decimals) { return text::formatFixed(x, 1, decimals); }

int significantDecimals(double x, int least, int digits, int most) {
  int decimals = least;
  // The bound starts at the smallest size that already shows enough digits and drops tenfold with
  // each decimal added. With least 3 and digits 3 it starts at 0.1: 0.054 is below it, so a fourth
  // decimal is added and the bound becomes 0.01, where the loop stops, giving 0.0540. Zero has no
  // significant digits and would run on to most, so it is excluded and keeps least.
  for (long double bound = std::pow(10.0L, digits - 1 - least); decimals < most && x != 0 && std::fabs(x) < bound;
       bound /= 10)
    ++decimals;
  return decimals;
}

int rhoDecimals(double rho) { return significantDecimals(rho, kRhoDecimals, 3, kMostRhoDecimals); }

std::string magnitudeText(const std::optional<double>& v, const std::string& flags) {
  if (!v) return {};
  // The first flag character goes before the number and the second after it. A blank only holds a
  // place, so the flags " v" with 4.2 give "4.2v", and a string shorter than two characters is
  // accepted.
  const auto flag = [&](std::size_t k) { return k < flags.size() && flags[k] != ' ' ? std::string(1, flags[k]) : ""; };
  return flag(0) + text::shortestText(*v) + flag(1);
}

std::string joinedNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& n : names) joined += (joined.empty() ? "" : ";") + n;
  return joined;
}

std::string starLine(const catalogue::OrbitValue& o) {
  const catalogue::Identity& id = o.identity;
  const std::string title = id.name.empty() ? "record " + std::to_string(o.record.value_or(0)) : id.name;
  return pieces({{"", title}, {"WDS ", id.wds}, {"ADS ", id.ads}, {"HD ", id.hd}, {"HIP ", id.hip}});
}

std::string starLine(const catalogue::Orbit& o) { return starLine(catalogue::orbitValueOf(o)); }

std::string equinoxText(const catalogue::OrbitValue& o) {
  // The suffix tells the reader that this year was not read from the EQUINOX text.
  if (o.texts.equinox.empty()) return text::shortestText(o.equinox.value_or(sky::kBlankEquinox)) + " (not given)";
  return o.texts.equinox;
}

const char* equinoxName(sky::Equinox e) { return e == sky::Equinox::kDate ? "date" : "orbit"; }

std::string elementsLine(const core::OrbitalElements& el, const std::string& equinox,
                         const core::ElementUncertainties& u) {
  std::string line;
  // Value and error are reached through the member pointers of the same definition, so order,
  // symbols and units all come from core::kElements and an element's error cannot be paired with
  // another's value.
  for (const core::ElementDefinition& d : core::kElements)
    line += (line.empty() ? "" : "   ") + std::string(d.symbol) + ' ' +
            withError(el.*d.value, u.*d.uncertainty, headMark(d));
  return pieces({{"", line}, {"equinox ", equinox}});
}

// Leaves the object open: the caller adds its own members and must end it. For the kind "find" the
// format reads "vborbit-find/2".
void beginDocument(text::JsonWriter& json, const char* kind) {
  json.beginObject();
  json.member("format", "vborbit-" + std::string(kind) + "/" + kJsonVersion);
}

void elementsMember(text::JsonWriter& json, const core::OrbitalElements& el) {
  json.key("elements");
  json.beginObject();
  for (const core::ElementDefinition& d : core::kElements) json.member(d.key, el.*d.value);
  json.endObject();
}

// Both objects are keyed from the same table, so a reader can look up an element's error under the
// element's own key. An object must be open in the writer, and it stays open.
void elementsMembers(text::JsonWriter& json, const core::OrbitalElements& el, const core::ElementUncertainties& u) {
  elementsMember(json, el);
  json.key("element_errors");
  json.beginObject();
  for (const core::ElementDefinition& d : core::kElements) json.member(d.key, u.*d.uncertainty);
  json.endObject();
}

void starJson(text::JsonWriter& json, const catalogue::Orbit& o) {
  json.beginObject();
  json.member("record", o.record);
  json.member("wds", text::orNull(o.wds));
  json.member("designation", text::orNull(o.name));
  json.member("ads", text::orNull(o.ads));
  json.member("hd", text::orNull(o.hd));
  json.member("hip", text::orNull(o.hip));
  json.member("names", o.names);
  json.member("grade", text::orNull(o.grade));
  // The kind is derived from the grade, so orbit_kind and orbit_note always agree with each other.
  const catalogue::OrbitKind kind = catalogue::orbitKind(o.grade);
  json.member("orbit_kind", kindName(kind));
  json.member("orbit_note", kindNote(kind));
  json.member("reference", text::orNull(o.reference));
  json.member("equinox", text::orNull(o.texts.equinox));
  json.member("ra_deg", o.ra);
  json.member("dec_deg", o.dec);
  elementsMembers(json, o.elements, o.uncertainties);
  json.member("v1", o.primaryMagnitude);
  json.member("v1_flags", text::orNull(o.primaryMagnitudeFlags));
  json.member("v2", o.secondaryMagnitude);
  json.member("v2_flags", text::orNull(o.secondaryMagnitudeFlags));
  json.member("last_observation", o.lastObservation);
  json.member("node_quadrant_uncertain", o.nodeQuadrantUncertain);
  json.member("node_note", o.nodeQuadrantUncertain ? kNodeQuadrantNote : nullptr);
  json.member("catalogue_note", o.hasNote);
  json.endObject();
}

void writeStarHead(Output& out, const catalogue::Orbit& o, const std::string& catalogue, sky::Equinox equinox) {
  out << starLine(o) << '\n';
  if (!o.names.empty()) {
    std::string names;
    for (const std::string& n : o.names) names += (names.empty() ? "" : ", ") + n;
    out << "names " << names << '\n';
  }
  out << pieces({{"record ", std::to_string(o.record) + " of " + catalogue},
                 {"grade ", o.grade},
                 {"reference ", o.reference},
                 {"last observed ", o.lastObservation ? std::to_string(*o.lastObservation) : std::string()},
                 {"", o.hasNote ? "a note in the catalogue" : ""}})
      << '\n';
  // Without this test a star with neither magnitude would leave an empty line in the head; with
  // just one, pieces drops the other.
  if (o.primaryMagnitude || o.secondaryMagnitude)
    out << pieces({{"V1 ", magnitudeText(o.primaryMagnitude, o.primaryMagnitudeFlags)},
                   {"V2 ", magnitudeText(o.secondaryMagnitude, o.secondaryMagnitudeFlags)}})
        << '\n';
  if (const char* note = kindNote(catalogue::orbitKind(o.grade))) out << "grade " << o.grade << ": " << note << '\n';
  out << elementsLine(o.elements, equinoxText(catalogue::orbitValueOf(o)), o.uncertainties) << '\n';
  if (o.nodeQuadrantUncertain) out << kNodeQuadrantNote << '\n';
  // The table holds the coordinates in 1/1000 degree with up to two decimals.
  out << pieces({{"RA ", fixed(o.ra, kCoordinateDecimals) + "°"},
                 {"Dec ", fixed(o.dec, kCoordinateDecimals) + "°"},
                 {"", equinox == sky::Equinox::kDate ? "position angles for the equinox of date"
                                                     : "position angles for the equinox of the orbit"}})
      << "\n\n";
}

void writeSummaryText(Output& out, const measures::Summary& s) {
  out << "\n" << s.count << (s.count == 1 ? " measure" : " measures") << '\n';
  // The three alignments match the header's cells: names to the left, both numbers to the right.
  // Any row added must keep to three cells.
  Table t{{false, true, true}, {{"O-C", "mean", "RMS"}}};
  const auto row = [&t](const char* name, const std::optional<measures::Statistics>& x, int decimals) {
    // A quantity without statistics still gets its row, so the table always has the same three
    // quantities in the same order.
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

void summaryJson(text::JsonWriter& json, const measures::Summary& s) {
  const auto statistics = [&json](const char* name, const std::optional<measures::Statistics>& x) {
    json.key(name);
    json.beginObject();
    // The members are written in either case, so the object's shape does not depend on whether
    // there are measures.
    json.member("mean", x ? std::optional<double>(x->mean) : std::nullopt);
    json.member("rms", x ? std::optional<double>(x->rms) : std::nullopt);
    json.endObject();
  };
  json.beginObject();
  json.member("count", s.count);
  statistics("o_c_theta_deg", s.theta);
  statistics("o_c_rho_arcsec", s.rho);
  statistics("o_c_distance_arcsec", s.distance);
  json.endObject();
}

}  // namespace vborbit
