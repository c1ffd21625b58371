/*
 * Writes samples as CSV and reads them back. The writer fixes the column order, while the reader
 * finds columns by name, so they may stand in another order and unknown ones are passed over. The
 * a³/P² and mass columns are written for the user and not read back, since both follow from the
 * elements and the parallax. Reading is all or nothing: a problem in one row discards the rows
 * before it.
 */
#include "fitting/samples_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/elements.h"
#include "text/csv_row.h"
#include "text/number_reading.h"
#include "text/number_text.h"

namespace fitting {
namespace {

constexpr const char* kChiSquare = "chi_square";
constexpr const char* kCubeOverSquare = "a3_p2_arcsec3_y2";
constexpr const char* kParallax = "parallax_mas";
constexpr const char* kMass = "mass_msun";

bool isVelocityKey(const std::string& key) {
  return key == "k1_kms" || key == "k2_kms" || key == "gamma_kms" || key.starts_with("offset_kms_");
}

}  // namespace

void writeSamples(std::ostream& out, const std::vector<Sample>& samples, const std::vector<std::string>& velocityKeys) {
  // The first sample settles the columns for the whole file, so that each row has as many fields
  // as the header; a later sample without a parallax is written with 0.
  const bool parallax = !samples.empty() && samples.front().parallax;
  std::string line;
  for (const core::ElementDefinition& d : core::kElements) line.append(d.key).push_back(',');
  line.append(kChiSquare).append(",").append(kCubeOverSquare);
  if (parallax) line.append(",").append(kParallax).append(",").append(kMass);
  for (const std::string& key : velocityKeys) line.append(",").append(key);
  out << line << '\n';
  for (const Sample& s : samples) {
    line.clear();
    for (const core::ElementDefinition& d : core::kElements) line.append(text::shortestText(s.elements.*d.value)) += ',';
    line.append(text::shortestText(s.chiSquare)).append(",").append(text::shortestText(cubeOverSquare(s.elements)));
    if (parallax) {
      const double p = s.parallax.value_or(0);
      line.append(",").append(text::shortestText(p));
      line.append(",").append(text::shortestText(totalMass(s.elements.semiaxis, s.elements.period, p)));
    }
    // A missing velocity value is written as 0 rather than left out, because readSamples refuses a
    // row of another width.
    for (std::size_t k = 0; k < velocityKeys.size(); ++k)
      line.append(",").append(text::shortestText(k < s.velocity.size() ? s.velocity[k] : 0));
    out << line << '\n';
  }
}

// Looks for just the first element's key and chi_square, so a header accepted here can still be
// refused by readSamples for lacking another element.
bool isSamplesHeader(const std::string& line) {
  const auto fields = text::splitCsvRow(line);
  return fields && std::any_of(fields->begin(), fields->end(),
                               [](const std::string& f) { return f == core::kElements[0].key; }) &&
         std::any_of(fields->begin(), fields->end(), [](const std::string& f) { return f == kChiSquare; });
}

SamplesRead readSamples(std::istream& in, std::size_t most) {
  SamplesRead read;
  std::string line;
  if (!std::getline(in, line)) return {{}, {}, "the file is empty"};
  // getline leaves the carriage return of a CRLF ending, which would otherwise become part of the
  // last column's name.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const auto header = text::splitCsvRow(line);
  std::array<std::optional<std::size_t>, core::kElementCount> at{};
  std::optional<std::size_t> chi, parallax;
  std::vector<std::size_t> velocityAt;
  if (header)
    for (std::size_t k = 0; k < header->size(); ++k) {
      // Where an element's name appears twice, the later column wins.
      for (std::size_t j = 0; j < core::kElementCount; ++j)
        if ((*header)[k] == core::kElements[j].key) at[j] = k;
      if ((*header)[k] == kChiSquare) chi = k;
      if ((*header)[k] == kParallax) parallax = k;
      // Both lists grow together, so the same index gives a velocity value's column, its key and
      // its place in Sample::velocity.
      if (isVelocityKey((*header)[k])) velocityAt.push_back(k), read.velocityKeys.push_back((*header)[k]);
    }
  // A header that could not be split leaves at empty and also ends here, so header holds a value
  // from here on.
  for (std::size_t j = 0; j < core::kElementCount; ++j)
    if (!at[j]) return {{}, {}, "line 1: no column " + std::string(core::kElements[j].key) + ": no samples' header"};
  const std::size_t width = header->size();
  // Blank lines are skipped but still counted, so the number in a message is the line's true place
  // in the file.
  for (std::size_t number = 2; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const auto fields = text::splitCsvRow(line);
    // With the width equal to the header's, the column indices taken from the header are within
    // this row.
    if (!fields || fields->size() != width)
      return {{}, {}, where + "not " + std::to_string(width) + " fields, as the header names"};
    const auto number_of = [&](std::size_t k, double& x) {
      const auto r = text::parseReal((*fields)[k]);
      x = r.value;
      return r.ok() && std::isfinite(x);
    };
    Sample s;
    for (std::size_t j = 0; j < core::kElementCount; ++j)
      if (!number_of(*at[j], s.elements.*core::kElements[j].value))
        return {{}, {}, where + std::string(core::kElements[j].key) + " is no finite number"};
    // chi_square may be absent, and the sample then keeps 0; parallax likewise stays unset.
    if (chi && !number_of(*chi, s.chiSquare)) return {{}, {}, where + kChiSquare + " is no finite number"};
    if (parallax) {
      double p = 0;
      if (!number_of(*parallax, p)) return {{}, {}, where + kParallax + " is no finite number"};
      s.parallax = p;
    }
    for (std::size_t k = 0; k < velocityAt.size(); ++k) {
      double x = 0;
      if (!number_of(velocityAt[k], x)) return {{}, {}, where + read.velocityKeys[k] + " is no finite number"};
      s.velocity.push_back(x);
    }
    // Tested before the sample is added: with most = 2, two rows are read and a third makes the
    // whole file a problem.
    if (read.samples.size() == most)
      return {{}, {}, "more than " + std::to_string(most) + " samples: a file of samples holds at most that many"};
    read.samples.push_back(s);
  }
  if (read.samples.empty()) return {{}, {}, "the file holds a header and no samples"};
  return read;
}

}  // namespace fitting
