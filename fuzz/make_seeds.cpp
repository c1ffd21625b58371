// Writes the fuzzer's seed corpus into a directory: valid catalogue tables
// and a few odd but readable ones, each behind the key bytes of one lookup
// form (see catalogue_fuzz.cpp for the layout of an input).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"

namespace {

using testsupport::DbfField;
using testsupport::DbfOptions;
using testsupport::DbfRecord;

const std::vector<DbfField>& kFields = testsupport::kCatalogueFields;

const std::vector<DbfRecord> kStars = {
    {" 5423", "Sirius", "101287", "-16716", "50.13", "1994.57", "0.5923", "7.50", "136.34", "44.57", "149.16"},
    {" 6251", "Procyon", "114825", "5225", "40.84", "1967.89", "0.4000", "4.27", "31.06", "97.38", "88.36"},
    {"", "alpha Cen AB", "219902", "-60834", "79.91", "1875.66", "0.5179", "17.57", "79.20", "204.85",
     "231.65"},
    {"11046", "70 Oph", "271422", "2500", "88.38", "1895.94", "0.4995", "4.55", "121.16", "302.12", "14.00"},
    {" 9413", "xi Boo", "222847", "19101", "151.6", "1909.33", "0.5116", "4.88", "140.0", "346.0", "24.0"},
};

// Byte 0 (form, bit 3 for the interval), the key length, the key.
std::string prefix(unsigned form, bool interval, const std::string& key) {
  std::string p;
  p += static_cast<char>(form | (interval ? 8 : 0));
  p += static_cast<char>(key.size());
  return p + key;
}

std::string number(unsigned n) { return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)}; }

std::vector<DbfRecord> manyNames(int count) {
  std::vector<DbfRecord> r;
  for (int i = 1; i <= count; ++i) r.push_back({std::to_string(i)});
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  const std::string catalogue = testsupport::dbfTable(kFields, kStars);

  DbfOptions deleted;
  deleted.deleted = {false, true, false};
  DbfOptions roomy;
  roomy.headerLength = 32 * static_cast<int>(kFields.size() + 2) + 7;
  roomy.recordLength = testsupport::dbfRecordLength(kFields) + 10;
  DbfOptions overcounted;
  overcounted.recordCount = 9;
  std::vector<DbfField> reordered = {{"REF", 'C', 20}, {"NAME", 'C', 14}, {"ECCEN", 'N', 6, 4},
                                     {"PERIOD_Y", 'N', 7, 2}, {"SEMIAX", 'N', 6, 2}, {"LONGNAME10", 'C', 3},
                                     {"ADS", 'C', 5}, {"name", 'C', 4}};
  const std::vector<DbfRecord> reorderedStars = {
      {"Heintz 1978", "gamma Vir", "0.8800", "168.93", "3.662", "abc", "8630", "x"},
      {"made up", "huge", "0.9999", "1e300", "-1e300", "", "1", "y"},
  };
  const std::vector<DbfField> oneField = {{"NAME", 'C', 3}};

  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"record-1", prefix(0, true, number(0)) + catalogue},
      {"record-5", prefix(0, false, number(4)) + catalogue},
      {"ads-5423", prefix(2, true, number(5423)) + catalogue},
      {"ads-lower", prefix(3, true, "11046") + catalogue},
      {"number-key", prefix(1, true, number(9413)) + catalogue},
      {"name-sirius", prefix(5, true, "Sirius") + catalogue},
      {"name-prefix", prefix(6, false, "alpha_Cen") + catalogue},
      {"name-absent", prefix(4, true, "") + catalogue},
      {"deleted", prefix(5, true, "Procyon") + testsupport::dbfTable(kFields, kStars, deleted)},
      {"roomy-header", prefix(0, true, number(2)) + testsupport::dbfTable(kFields, kStars, roomy)},
      {"overcounted", prefix(4, true, "") + testsupport::dbfTable(kFields, kStars, overcounted)},
      {"no-records", prefix(5, true, "Sirius") + testsupport::dbfTable(kFields, {})},
      {"no-fields", prefix(0, true, number(0)) + testsupport::dbfTable({}, {{}, {}})},
      {"reordered", prefix(7, true, "huge") + testsupport::dbfTable(reordered, reorderedStars)},
      {"many-records", prefix(4, false, "") + testsupport::dbfTable(oneField, manyNames(300))},
  };
  for (const auto& [name, bytes] : seeds) std::ofstream(dir / name, std::ios::binary) << bytes;
  return 0;
}
