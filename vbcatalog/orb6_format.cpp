// The Sixth Catalog of Orbits of Visual Binary Stars, text version: one orbit
// a line, 264 columns. Columns are 1-based and inclusive; numbers are aligned
// on their point, and an unknown value is blank or a lone ".".
#include <string_view>

#include "text/plain_text.h"
#include "vbcatalog/source_formats.h"

namespace vbcatalog {
namespace {

namespace field = catalogue::field;

struct Columns {
  std::size_t first, last;
};

constexpr Columns kCoordinates{1, 18};  // hhmmss.ss (1-9), sddmmss.s (10-18)

// Where each field's value stands. A number that is not known is blank or a
// lone "."; other texts are taken as they stand.
constexpr struct {
  catalogue::Field field;
  Columns columns;
  bool number;
} kColumns[] = {
    {field::ALPHA, {1, 9}, false},     {field::DELTA, {10, 18}, false},
    {field::WDS, {20, 29}, false},
    {field::NAME, {31, 44}, false},    // discoverer designation and components
    {field::ADS, {46, 50}, true},
    {field::HD, {52, 57}, true},       {field::HIP, {59, 64}, true},
    {field::V1, {67, 71}, true},       {field::V2, {74, 78}, true},  // their flags: kMagnitudeFlags
    {field::PERIOD_Y, {82, 92}, true}, {field::P_UNIT, {93, 93}, false},
    {field::P_ERR, {94, 104}, true},   // a long error spills into column 94
    {field::SEMIAX, {106, 114}, true}, {field::A_UNIT, {115, 115}, false},
    {field::A_ERR, {117, 124}, true},
    {field::INCLIN, {126, 133}, true}, {field::I_ERR, {135, 142}, true},
    {field::NODE, {144, 151}, true},   {field::NODE_FLAG, {152, 152}, false},  // "*": the quadrant uncertain
    {field::NODE_ERR, {154, 161}, true},
    {field::PERIAS_T, {163, 174}, true}, {field::T_UNIT, {175, 175}, false},
    {field::T_ERR, {176, 186}, true},  // a long error spills into column 176
    {field::ECCEN, {188, 195}, true},  {field::E_ERR, {197, 204}, true},
    {field::LNGPER, {206, 213}, true}, {field::LNGPER_ERR, {215, 222}, true},
    {field::EQUINOX, {224, 227}, false},
    {field::LAST_OBS, {229, 232}, true},
    {field::GRADE, {234, 234}, false},
    {field::NOTE_FLAG, {236, 236}, false},  // "n"
    {field::REF, {238, 245}, false},
};

// The flag columns on either side of each magnitude ("<13.2", "7.56k"),
// kept in their places: the flag before and the flag after, a blank where
// there is none; nothing where there is neither.
constexpr struct {
  catalogue::Field field;
  std::size_t before, after;
} kMagnitudeFlags[] = {
    {field::V1_FLAGS, 66, 72},
    {field::V2_FLAGS, 73, 79},
};

// The catalogue pads with blanks only: a tab is damage, and is reported.
std::string_view trimmed(std::string_view s) { return text::trimmed(s, " "); }

// The text of the columns, blanks trimmed; columns beyond the end of the
// line are blank.
std::string column(const std::string& line, Columns c) {
  if (line.size() < c.first) return {};
  return std::string(trimmed(std::string_view(line).substr(c.first - 1, c.last - c.first + 1)));
}

// An orbit line begins with its coordinates: six digits of the right
// ascension, and the declination's sign in column 10.
bool looksLikeOrbit(const std::string& line) {
  if (line.size() < kCoordinates.last) return false;
  for (std::size_t i = 0; i < 6; ++i)
    if (!text::isDigit(line[i])) return false;
  return line[9] == '+' || line[9] == '-';
}

// The lines of the published header: the title, the column rulers (digits
// only), the line naming the fields, and blank lines. Any other line before
// the first orbit is data that cannot be read, and is reported.
bool isHeaderLine(const std::string& line) {
  if (line.find("Catalog") != std::string::npos) return true;
  if (line.rfind("RA,Dec", 0) == 0) return true;
  return line.find_first_not_of("0123456789 ") == std::string::npos;
}

// The character of a column, a blank beyond the end of the line.
char characterAt(const std::string& line, std::size_t column) { return column <= line.size() ? line[column - 1] : ' '; }

SourceOrbit orbitOf(const std::string& line, long number) {
  SourceOrbit o;
  o.lineNumber = number;
  for (const auto& c : kColumns) {
    std::string s = column(line, c.columns);
    o.texts[c.field] = c.number && s == "." ? std::string() : std::move(s);
  }
  for (const auto& f : kMagnitudeFlags) {
    const std::string flags{characterAt(line, f.before), characterAt(line, f.after)};
    o.texts[f.field] = flags == "  " ? std::string() : flags;
  }
  return o;
}

}  // namespace

std::string readOrb6(text::LineInput& in, const LineSink& sink) {
  std::string line;
  bool inHeader = true;
  while (in.next(line)) {
    if (trimmed(line).empty()) continue;
    const bool orbit = looksLikeOrbit(line);
    if (inHeader && !orbit && isHeaderLine(line)) continue;
    inHeader = false;
    SourceLine entry;
    entry.orbit.lineNumber = in.number();
    if (orbit)
      entry.orbit = orbitOf(line, in.number());
    else
      entry.error = "no coordinates hhmmss.ss+ddmmss.s in columns 1-18";
    sink(std::move(entry));
  }
  return in.error();
}

}  // namespace vbcatalog
