// The two sources vbcatalog reads: the Sixth Orbit Catalog's text format
// (fixed columns) and CSV files whose header row names the fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/line_input.h"
#include "vbcatalog/orbit_record.h"

namespace vbcatalog {

enum class Format { kOrb6, kCsv };

// One line of the source that holds an orbit, or that cannot be read.
struct SourceLine {
  SourceOrbit orbit;   // orbit.lineNumber is set either way
  std::string error;   // empty when the line was read
};

// Receives each line of the source as it is read: the readers keep none.
using LineSink = std::function<void(SourceLine&&)>;

// The format of a source's whole text: CSV when its first line that is not
// blank names a NAME column between its commas (in any letter case, quotes
// and a UTF-8 byte-order mark before it passed over), else the catalogue's
// text format. The caller passes the source's first bytes.
Format recogniseFormat(std::string_view source);

// The orbits file as the catalogue publishes it: the header lines before the
// first orbit (title, column rulers, field names) are passed over, blank
// lines too; every other line is an orbit, or is reported; every value is
// taken from its own columns. Each line goes to sink; the result is why the
// source as a whole cannot be read (in.error()), empty when it can.
std::string readOrb6(text::LineInput& in, const LineSink& sink);

// A CSV file: a header row naming the fields, then one orbit a row. Each
// field of the catalogue is read from the column of its name, in any letter
// case; the header must name every field vbephem reads, except that RADEC
// may stand for ALPHA and DELTA together; other columns are ignored. Fields
// may be quoted with double quotes; a lone "." is a value not known. Each
// row goes to sink; the result is why the source as a whole cannot be read
// (a header row without a needed column, in.error()), empty when it can.
std::string readCsv(text::LineInput& in, const LineSink& sink);

}  // namespace vbcatalog
