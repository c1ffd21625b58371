// The lines of a program's output, and the rows of a CSV without quoted
// fields each by its column names, for tests that read them back.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> out(1);
  for (const char c : line) {
    if (c == separator)
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

inline std::vector<std::map<std::string, std::string>> csvRows(const std::string& text) {
  const auto all = lines(text);
  std::vector<std::map<std::string, std::string>> rows;
  if (all.empty()) return rows;
  const auto names = split(all[0], ',');
  for (std::size_t k = 1; k < all.size(); ++k) {
    const auto cells = split(all[k], ',');
    std::map<std::string, std::string> row;
    for (std::size_t j = 0; j < names.size() && j < cells.size(); ++j) row[names[j]] = cells[j];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace testsupport
