// A file of one's own measures of a pair: CSV with a header row that names
// at least the columns epoch, theta and rho (in any letter case, in any
// order, among any others), and may name sigma_theta (degrees), sigma_rho
// (arcseconds), weight and use (0 leaves the row out, 1 keeps it), each
// blank where not given; then one measure a row. Lines that begin with #
// and blank lines are passed over. The file is read a row at a time, in
// memory bounded by the longest line it may have (text::kLineLimit).
#pragma once

#include <cstddef>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "text/line_input.h"

namespace measures {

struct Measure {
  long line = 0;                    // where the row stands in the file, from 1
  std::vector<std::string> fields;  // the row's fields as written (quotes taken off)
  double epoch = 0;                 // Besselian year (sky::parseEpoch), never "now"
  double theta = 0;                 // position angle, degrees, from 0 to 360
  double rho = 0;                   // separation, arcseconds, not negative
  // The errors of θ (degrees) and ρ (arcseconds) and the weight the row
  // gives, each above 0; none where not given.
  std::optional<double> sigmaTheta, sigmaRho, weight;
  bool used = true;  // false where use is 0: the row is left out
};

// A row that holds no measure that can be used, and why.
struct BadRow {
  long line = 0;
  std::string reason;
};

// The header of a file of measures.
struct Columns {
  std::vector<std::string> names;  // the header's names as written
  std::size_t epoch = 0, theta = 0, rho = 0;  // where the three stand among them
  std::optional<std::size_t> sigmaTheta, sigmaRho, weight, use;  // where named
};

// Reads a file of measures a row at a time.
class MeasureReader {
 public:
  // Reads the first bytes of in and its header row. error() tells why the
  // file cannot be read as measures: binary data, no header row, a column
  // missing or named twice.
  explicit MeasureReader(std::istream& in);

  const std::string& error() const { return error_; }
  const Columns& columns() const { return columns_; }

  // The next row: a measure, a bad row, or the end of the file. The end
  // comes early where a line cannot be text (a NUL byte, a line longer than
  // text::kLineLimit): error() then says so, by its line.
  enum Row { kMeasure, kBadRow, kEnd };
  Row next(Measure& measure, BadRow& bad);

 private:
  text::LineInput in_;
  Columns columns_;
  std::string error_;
};

// A whole file of measures, for a program that holds them (a picture).
struct MeasureFile {
  Columns columns;
  std::vector<Measure> measures;
  std::vector<BadRow> badRows;
  std::string error;  // the file as a whole cannot be read (MeasureReader::error)
};

// Reads every row of in; more than most measures is the error tooMany.
MeasureFile readMeasures(std::istream& in, std::size_t most = std::numeric_limits<std::size_t>::max(),
                         const std::string& tooMany = {});

}  // namespace measures
