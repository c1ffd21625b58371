// libFuzzer target: whatever bytes an orbits file or a CSV file holds (the
// reader chosen at build time by VBCATALOG_FUZZ_CSV), vbcatalog reads it
// line by line, and what it converts is an orbit vbephem computes, written
// as a table of the layout vbephem reads.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/vbcatalog_checks.h"
#include "text/line_input.h"
#include "vbcatalog/source_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  text::LineInput lines(in, "no orbits file nor CSV file");
  if (!text::binaryReason(lines.head()).empty()) return 0;
  (void)vbcatalog::recogniseFormat(lines.head());
  fuzzcheck::Table table;
  long last = 0;
  const auto sink = [&](vbcatalog::SourceLine&& line) {
    fuzzcheck::check(line.orbit.lineNumber > last, "line numbers do not rise");
    last = line.orbit.lineNumber;
    if (line.error.empty()) fuzzcheck::take(vbcatalog::convertOrbit(line.orbit), table);
  };
#ifdef VBCATALOG_FUZZ_CSV
  (void)vbcatalog::readCsv(lines, sink);
#else
  (void)vbcatalog::readOrb6(lines, sink);
#endif
  fuzzcheck::writeAndCheck(table);
  return 0;
}
