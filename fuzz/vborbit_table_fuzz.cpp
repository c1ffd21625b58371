// libFuzzer target: whatever bytes a catalogue holds, vborbit's reading of
// it (strictly, in blocks) refuses it or reads it whole: a table it opens
// has every record it counts, so a scan for a star and the read of each
// record never come up short, and no record matches a query it was not
// found by.
//
// Input: byte 0 is the length of the query text that follows; the rest is
// the table, written to a file in a private directory of the fuzzer's own.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/catalogue.h"
#include "dbase/table.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "vborbit_table_fuzz: %s\n", what);
  std::abort();
}

std::string tablePath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/vborbit-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    check(dir != nullptr, "no private directory");
    return std::string(dir) + "/dblstars.dbf";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t queryLength = std::min<std::size_t>(data[0], size - 1);
  const std::string query(reinterpret_cast<const char*>(data) + 1, queryLength);
  std::ofstream(tablePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data) + 1 + queryLength,
             static_cast<std::streamsize>(size - 1 - queryLength));
  // As vborbit opens its catalogue, in small blocks so that a small table
  // spans several.
  dbase::Opening opening = dbase::Table::open(tablePath(), {.strict = true, .blockSize = 64});
  if (!opening.table) return 0;
  catalogue::Catalogue catalogue(std::move(*opening.table));
  const auto found = catalogue.findOrbits(catalogue::classify(query));
  check(!found.cutShort, "a table read strictly is cut short");
  for (const catalogue::Orbit& o : found.found)
    check(o.record >= 1 && o.record <= catalogue.records(), "a found record outside the table");
  for (std::uint32_t n = 1; n <= std::min<std::uint32_t>(catalogue.records(), 64); ++n) {
    const auto read = catalogue.orbitAt(n);
    check(!read.cutShort, "a table read strictly is cut short");
    check(read.found.has_value(), "a counted record that cannot be read");
  }
  return 0;
}
