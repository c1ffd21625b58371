// What the catalogue tests share: running vbcatalog, taking a written dBase
// table apart byte by byte (independently of the program's own reader), and
// the elements of a record for the tests' own solver.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/thiele_innes.h"

namespace catalogtest {

inline testsupport::RunResult runVbcatalog(const std::vector<std::string>& args,
                                           const std::filesystem::path& dir) {
  return testsupport::runProgram(VBCATALOG_BINARY, args, dir);
}

struct Field {
  std::string name;
  char type = 0;
  int length = 0, decimals = 0;
};

// A dBase III file as stored: the header's numbers, the descriptors, and
// each record's field texts at their full width. error says what in the
// layout is wrong, empty when nothing is.
struct Table {
  int version = 0, year = 0, month = 0, day = 0;
  std::uint32_t recordCount = 0;
  int headerLength = 0, recordLength = 0;
  std::vector<Field> fields;
  std::vector<std::string> deletionFlags;
  std::vector<std::vector<std::string>> records;
  std::string error;

  int column(const std::string& name) const {
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (fields[k].name == name) return static_cast<int>(k);
    return -1;
  }
  // The stored text of a field of record n (0-based), blanks and all.
  std::string text(std::size_t n, const std::string& name) const {
    const int k = column(name);
    return k < 0 ? std::string("<no field ") + name + ">" : records.at(n).at(static_cast<std::size_t>(k));
  }
  // The same with blanks trimmed at both ends.
  std::string value(std::size_t n, const std::string& name) const {
    const std::string s = text(n, name);
    const auto a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
  }
};

inline unsigned byteAt(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

inline Table parseTable(const std::string& b) {
  Table t;
  if (b.size() < 33) {
    t.error = "shorter than a header";
    return t;
  }
  t.version = static_cast<int>(byteAt(b, 0));
  t.year = 1900 + static_cast<int>(byteAt(b, 1));
  t.month = static_cast<int>(byteAt(b, 2));
  t.day = static_cast<int>(byteAt(b, 3));
  t.recordCount = byteAt(b, 4) | byteAt(b, 5) << 8 | byteAt(b, 6) << 16 | byteAt(b, 7) << 24;
  t.headerLength = static_cast<int>(byteAt(b, 8) | byteAt(b, 9) << 8);
  t.recordLength = static_cast<int>(byteAt(b, 10) | byteAt(b, 11) << 8);
  for (std::size_t i = 12; i < 32; ++i)
    if (b[i] != 0) t.error = "reserved header bytes are not zero";
  const int fieldCount = (t.headerLength - 33) / 32;
  if (t.headerLength != 32 + 32 * fieldCount + 1 || static_cast<std::size_t>(t.headerLength) > b.size()) {
    t.error = "header length is not 32 + 32n + 1";
    return t;
  }
  if (b[static_cast<std::size_t>(t.headerLength) - 1] != 0x0D) t.error = "no 0x0D after the descriptors";
  int sum = 1;
  for (int k = 0; k < fieldCount; ++k) {
    const std::size_t at = 32 + 32 * static_cast<std::size_t>(k);
    Field f;
    for (std::size_t i = 0; i < 11 && b[at + i] != 0; ++i) f.name += b[at + i];
    f.type = b[at + 11];
    f.length = static_cast<int>(byteAt(b, at + 16));
    f.decimals = static_cast<int>(byteAt(b, at + 17));
    for (std::size_t i = at + f.name.size(); i < at + 11; ++i)
      if (b[i] != 0) t.error = "field name not padded with NUL bytes";
    for (std::size_t i = at + 12; i < at + 16; ++i)
      if (b[i] != 0) t.error = "field data address is not 0";
    for (std::size_t i = at + 18; i < at + 32; ++i)
      if (b[i] != 0) t.error = "reserved descriptor bytes are not zero";
    sum += f.length;
    t.fields.push_back(f);
  }
  if (sum != t.recordLength) t.error = "record length is not 1 + the field lengths";
  const std::size_t expectedSize =
      static_cast<std::size_t>(t.headerLength) + static_cast<std::size_t>(t.recordLength) * t.recordCount + 1;
  if (b.size() != expectedSize) {
    t.error = "file is " + std::to_string(b.size()) + " bytes, not " + std::to_string(expectedSize);
    return t;
  }
  if (b.back() != 0x1A) t.error = "no 0x1A at the end";
  for (std::uint32_t n = 0; n < t.recordCount; ++n) {
    std::size_t at = static_cast<std::size_t>(t.headerLength) + static_cast<std::size_t>(t.recordLength) * n;
    t.deletionFlags.push_back(b.substr(at++, 1));
    std::vector<std::string> texts;
    for (const auto& f : t.fields) {
      texts.push_back(b.substr(at, static_cast<std::size_t>(f.length)));
      at += static_cast<std::size_t>(f.length);
    }
    t.records.push_back(texts);
  }
  return t;
}

inline Table readTable(const std::filesystem::path& file) { return parseTable(testsupport::readFile(file)); }

// The seven elements of record n, in the order thieleInnesPosition takes them.
inline bool recordElements(const Table& t, std::size_t n, double el[7]) {
  const char* names[] = {"PERIOD_Y", "PERIAS_T", "ECCEN", "SEMIAX", "INCLIN", "NODE", "LNGPER"};
  for (int k = 0; k < 7; ++k) {
    const std::string s = t.value(n, names[k]);
    char* end = nullptr;
    el[k] = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0') return false;
  }
  return true;
}

}  // namespace catalogtest
