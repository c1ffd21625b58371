// What vborbit's writers share: the formats, the columns of the text forms,
// CSV fields, the decimals of the text forms' numbers, and how a catalogue's
// star and an orbit's elements are written wherever they appear. Every
// writer prints UTF-8; CSV and JSON carry every number as the shortest text
// that reads back as the same double (text/number_text.h, the JSON through
// text::JsonWriter). The writers take finished values: they compute
// nothing.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include "vborbit/output.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/orbit_value.h"
#include "core/orbit.h"
#include "measures/residuals.h"
#include "sky/star_position.h"
#include "text/json_writer.h"

namespace vborbit {

enum class Format { kText, kCsv, kJson };

// The run an ephemeris or residuals come from: the star's orbit, the
// catalogue's path, the equinox of its position angles, and whether σρ and
// σθ are given at every epoch (ephem --errors).
struct Source {
  const catalogue::Orbit& orbit;
  std::string catalogue;
  sky::Equinox equinox;
  bool withErrors = false;
};

// "label value" pieces three blanks apart, those with an empty value left out.
std::string pieces(std::initializer_list<std::pair<const char*, std::string>> list);

// The width a UTF-8 text takes: its code points.
std::size_t textWidth(std::string_view s);
// s filled with blanks to width, on the left where right says so.
std::string padded(std::string_view s, std::size_t width, bool right);

// Rows of cells written in columns two blanks apart, each as wide as its
// widest cell; right-aligned where right says so. Trailing blanks are cut.
struct Table {
  std::vector<bool> right;
  std::vector<std::vector<std::string>> rows;
};
void writeTable(Output& out, const Table& t);

// A CSV field: quoted, its quotes doubled, when it holds a comma, a quote, a
// line end or blanks at an end.
std::string csvField(const std::string& s);

// x to decimals places, as the text forms give it (text::formatFixed).
std::string fixed(double x, int decimals);

// The decimals that show at least digits significant digits of x (|x| at
// least 10^(digits - 1 - decimals)), never fewer than least nor more than
// most.
int significantDecimals(double x, int least, int digits, int most);

// ρ's decimals in the text forms: three, and more below 0.1" so that at
// least three significant digits show (0.0540, 0.000540), up to
// kMostRhoDecimals (a microarcsecond's thousandth).
constexpr int kMostRhoDecimals = 9;
int rhoDecimals(double rho);

// The most decimals of a fitted element and its error in the text forms.
constexpr int kMostErrorDecimals = 12;

// A magnitude with its flags in their places ("<6.8", "4.2v"); empty where
// there is none.
std::string magnitudeText(const std::optional<double>& v, const std::string& flags);

// The star's names as the NAMES field holds them, parted by ";".
std::string joinedNames(const std::vector<std::string>& names);

// The star's name (or its record number where it has none) and its
// designations: the first line of the text forms' head.
std::string starLine(const catalogue::OrbitValue& o);
std::string starLine(const catalogue::Orbit& o);

// The orbit's EQUINOX as the head shows it: its text, or where that is
// blank the year it is taken for.
std::string equinoxText(const catalogue::OrbitValue& o);

// "date" or "orbit": the equinox the position angles are for.
const char* equinoxName(sky::Equinox e);

// The seven elements with their errors where given, and the equinox where
// one is given, on one line of a text form's head.
std::string elementsLine(const core::OrbitalElements& el, const std::string& equinox,
                         const core::ElementUncertainties& u = {});

// A JSON document begun: its object opened and its first member, "format",
// "vborbit-KIND/2" (find, ephem, resid, fit, plan), the second form of
// these documents, which name every orbit's elements alike.
constexpr const char* kJsonVersion = "2";
void beginDocument(text::JsonWriter& json, const char* kind);

// The elements and their errors as members of the object open: "elements"
// and "element_errors", each keyed by core::kElements.
void elementsMembers(text::JsonWriter& json, const core::OrbitalElements& el, const core::ElementUncertainties& u);
void elementsMember(text::JsonWriter& json, const core::OrbitalElements& el);

// The catalogue's star and orbit as an object (find's orbits, the star of
// an ephemeris and of residuals).
void starJson(text::JsonWriter& json, const catalogue::Orbit& o);

// The star's lines at the head of the text forms of an ephemeris and of
// residuals: the catalogue it is of and the equinox of the position angles.
void writeStarHead(Output& out, const catalogue::Orbit& o, const std::string& catalogue, sky::Equinox equinox);

// The summaries of O − C as resid and fit give them: the text form's table,
// and the JSON object (null mean and RMS where there is no measure).
void writeSummaryText(Output& out, const measures::Summary& s);
void summaryJson(text::JsonWriter& json, const measures::Summary& s);

}  // namespace vborbit
