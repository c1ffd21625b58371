// A file of one's own measures of a pair: CSV with a header row that names
// at least the columns epoch, theta and rho (in any letter case, in any
// order, among any others), then one measure a row. Lines that begin with #
// and blank lines are passed over.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace measures {

struct Measure {
  long line = 0;                    // where the row stands in the file, from 1
  std::vector<std::string> fields;  // the row's fields as written (quotes taken off)
  double epoch = 0;                 // Besselian year (sky::parseEpoch), never "now"
  double theta = 0;                 // position angle, degrees
  double rho = 0;                   // separation, arcseconds, not negative
};

// A row that holds no measure that can be used, and why.
struct BadRow {
  long line = 0;
  std::string reason;
};

struct MeasureFile {
  std::vector<std::string> columns;  // the header's names as written
  std::size_t epochColumn = 0, thetaColumn = 0, rhoColumn = 0;  // where they stand among them
  std::vector<Measure> measures;
  std::vector<BadRow> badRows;
  std::string error;  // the file as a whole cannot be read: no header row, a column missing or named twice
};

// Reads the measures. A measure has a date: an epoch written "now" is a bad
// row, as is one sky::parseEpoch refuses.
MeasureFile readMeasures(std::istream& in);

}  // namespace measures
