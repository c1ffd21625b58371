#include "vbcatalog/source_formats.h"

#include <sstream>

#include "text/plain_text.h"

namespace vbcatalog {
namespace {

// The first line of source that holds more than blanks; the empty text when
// none does.
std::string firstLineWithText(std::string_view source) {
  std::istringstream in{std::string(source)};
  std::string line;
  while (text::readLine(in, line))
    if (!text::trimmed(line, " \t\r").empty()) return line;
  return {};
}

}  // namespace

Format recogniseFormat(std::string_view source) {
  const std::string line = firstLineWithText(text::withoutByteOrderMark(source));
  // The catalogue's own header has commas too ("RA,Dec (J2000)....") and so
  // may a designation ("STF 262AB,C"): a CSV header is told by its NAME
  // column. Quotes are passed over, not matched, so that a header with a
  // stray quote is still taken for CSV, whose reader then says what is wrong.
  std::string field;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != ',') {
      if (line[i] != '"') field += line[i];
      continue;
    }
    if (text::capitals(text::trimmed(field)) == "NAME") return Format::kCsv;
    field.clear();
  }
  return Format::kOrb6;
}

}  // namespace vbcatalog
