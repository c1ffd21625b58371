#include "measures/measures.h"

#include <optional>

#include "text/csv_row.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "sky/epoch.h"

namespace measures {
namespace {

// The columns a measure needs, as the header names them.
constexpr const char* kEpoch = "epoch";
constexpr const char* kTheta = "theta";
constexpr const char* kRho = "rho";

bool passedOver(const std::string& line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string::npos || line[first] == '#';
}

// Where the three columns stand, or why the header does not name them.
std::string findColumns(MeasureFile& file) {
  const struct {
    const char* name;
    std::size_t* index;
  } needed[] = {{kEpoch, &file.epochColumn}, {kTheta, &file.thetaColumn}, {kRho, &file.rhoColumn}};
  for (const auto& n : needed) {
    int seen = 0;
    for (std::size_t i = 0; i < file.columns.size(); ++i)
      if (text::capitals(file.columns[i]) == text::capitals(n.name)) *n.index = i, ++seen;
    if (seen == 0)
      return std::string("the header names no ") + n.name + " column (it must name epoch, theta and rho)";
    if (seen > 1) return std::string("the header names the ") + n.name + " column twice";
  }
  return {};
}

// The measure of one row, or why there is none.
std::string readRow(const std::string& line, const MeasureFile& file, Measure& m) {
  auto fields = text::splitCsvRow(line);
  if (!fields) return "a quoted field is not closed";
  const std::size_t columns = file.columns.size();
  if (fields->size() != columns)
    return "the row has " + std::to_string(fields->size()) + " fields, the header " + std::to_string(columns);
  m.fields = std::move(*fields);
  const std::string& epochText = m.fields[file.epochColumn];
  const std::string& thetaText = m.fields[file.thetaColumn];
  const std::string& rhoText = m.fields[file.rhoColumn];
  if (sky::isNow(epochText)) return "epoch \"" + epochText + "\" is no date: a measure has the date it was made";
  const sky::EpochReading t = sky::parseEpoch(epochText, 0);  // never "now", so no clock is read
  if (!t.ok()) return "epoch \"" + epochText + "\" " + t.error;
  const auto theta = text::parseReal(thetaText);
  if (!theta.ok()) return "theta \"" + thetaText + "\" is no number";
  const auto rho = text::parseReal(rhoText);
  if (!rho.ok() || rho.value < 0) return "rho \"" + rhoText + "\" is no separation (a number, 0 or more)";
  m.epoch = t.year, m.theta = theta.value, m.rho = rho.value;
  return {};
}

}  // namespace

MeasureFile readMeasures(std::istream& in) {
  MeasureFile file;
  bool header = false;
  std::string line;
  for (long number = 1; text::readLine(in, line); ++number) {
    if (number == 1) line = std::string(text::withoutByteOrderMark(line));
    if (passedOver(line)) continue;
    if (!header) {
      auto names = text::splitCsvRow(line);
      if (!names) {
        file.error = "line " + std::to_string(number) + ": the header's quoted field is not closed";
        return file;
      }
      file.columns = std::move(*names);
      file.error = findColumns(file);
      if (!file.error.empty()) return file;
      header = true;
      continue;
    }
    Measure m;
    m.line = number;
    std::string reason = readRow(line, file, m);
    if (reason.empty())
      file.measures.push_back(std::move(m));
    else
      file.badRows.push_back({number, std::move(reason)});
  }
  if (!header) file.error = "no header row (it must name epoch, theta and rho)";
  return file;
}

}  // namespace measures
