// Orbits in CSV: a header row that names the fields, then one orbit a row
// (rows split as text/csv_row.h says).
#include <array>
#include <map>
#include <optional>
#include <string_view>

#include "text/csv_row.h"
#include "text/plain_text.h"
#include "vbcatalog/source_formats.h"

namespace vbcatalog {
namespace {

namespace field = catalogue::field;

constexpr std::string_view kRadec = "RADEC";  // ALPHA and DELTA in one column

// Where the header row put each field of the catalogue.
struct Header {
  std::array<std::optional<std::size_t>, catalogue::kFieldCount> column{};
  std::optional<std::size_t> radec;  // used when ALPHA or DELTA has no column
  std::size_t columnCount = 0;
};

void addTo(std::string& list, std::string_view item) {
  if (!list.empty()) list += ", ";
  list += item;
}

// The header row's columns, or what it lacks. A name written twice counts
// where it stands first.
std::optional<Header> readHeader(const std::vector<std::string>& names, std::string& absent) {
  std::map<std::string, std::size_t> columns;
  for (std::size_t k = 0; k < names.size(); ++k) columns.emplace(text::capitals(names[k]), k);
  const auto find = [&](std::string_view name) -> std::optional<std::size_t> {
    const auto it = columns.find(std::string(name));
    if (it == columns.end()) return std::nullopt;
    return it->second;
  };
  Header header;
  header.columnCount = names.size();
  for (std::size_t i = 0; i < catalogue::kFieldCount; ++i) header.column[i] = find(catalogue::kSchema[i].name);
  const bool coordinates = header.column[field::ALPHA.index] && header.column[field::DELTA.index];
  if (!coordinates) header.radec = find(kRadec);
  for (std::size_t i = 0; i < catalogue::kFieldCount; ++i) {
    const catalogue::Field f{i};
    if (f.definition().readByVbephem && f != field::ALPHA && f != field::DELTA && !header.column[i])
      addTo(absent, f.name());
  }
  if (!coordinates && !header.radec) addTo(absent, "ALPHA and DELTA (or RADEC)");
  if (!absent.empty()) return std::nullopt;
  return header;
}

// The right ascension and declination written together, "hhmmss.ss+ddmmss.s".
void splitRadec(const std::string& radec, std::string& alpha, std::string& delta) {
  const auto sign = radec.find_first_of("+-", 1);
  if (sign == std::string::npos) {
    alpha = radec;  // read, and refused, as a right ascension
    delta.clear();
    return;
  }
  alpha = text::trimmed(std::string_view(radec).substr(0, sign));
  delta = text::trimmed(std::string_view(radec).substr(sign));
}

// The orbit of a row that has as many fields as the header row.
SourceOrbit orbitOf(const std::vector<std::string>& fields, const Header& header, long lineNumber) {
  const auto value = [&](std::optional<std::size_t> column) {
    if (!column) return std::string();
    const std::string& s = fields[*column];
    return s == "." ? std::string() : s;
  };
  SourceOrbit orbit;
  orbit.lineNumber = lineNumber;
  for (std::size_t i = 0; i < catalogue::kFieldCount; ++i) orbit.texts.texts[i] = value(header.column[i]);
  if (header.radec) splitRadec(value(header.radec), orbit.texts[field::ALPHA], orbit.texts[field::DELTA]);
  return orbit;
}

}  // namespace

std::string readCsv(text::LineInput& in, const LineSink& sink) {
  std::optional<Header> header;
  std::string line;
  while (in.next(line)) {
    const long number = in.number();
    const std::string_view row = number == 1 ? text::withoutByteOrderMark(line) : std::string_view(line);
    if (text::trimmed(row).empty()) continue;
    const auto fields = text::splitCsvRow(row);
    const std::string where = "line " + std::to_string(number) + ": ";
    if (!header) {
      if (!fields) return where + "the header row has an unclosed quote";
      std::string absent;
      header = readHeader(*fields, absent);
      if (!header) return where + "the header row names no column " + absent;
      continue;
    }
    SourceLine entry;
    entry.orbit.lineNumber = number;
    if (!fields)
      entry.error = "a quoted field is not closed, or text follows its closing quote";
    else if (fields->size() != header->columnCount)
      entry.error = std::to_string(fields->size()) + " fields where the header row names " +
                    std::to_string(header->columnCount);
    else
      entry.orbit = orbitOf(*fields, *header, number);
    sink(std::move(entry));
  }
  if (!in.error().empty()) return in.error();
  if (!header) return "no header row";
  return {};
}

}  // namespace vbcatalog
