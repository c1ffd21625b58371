// A catalogue cut short anywhere: every prefix of a valid dblstars.dbf, used
// for a lookup, ends the run normally with the star's report while the file
// still holds every byte the lookup reads, and with the fatal read error,
// naming the part of the table that came up short, from the first byte
// missing. Never with a signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::DbfField;
using testsupport::DbfRecord;

const std::vector<DbfField>& kFields = testsupport::kCatalogueFields;

DbfRecord star(const std::string& ads, const std::string& name) {
  return {ads, name, "101287", "-16716", "50.13", "1994.57", "0.5923", "7.50", "136.34", "44.57", "149.16"};
}

const std::vector<DbfRecord> kStars = {star(" 5423", "Sirius"), star(" 6251", "Procyon"),
                                       star("", "alpha Cen AB"), star("11046", "70 Oph"),
                                       star(" 9413", "Last star")};

const std::size_t kHeaderLength = 32 + 32 * kFields.size() + 1;
const auto kRecordLength = static_cast<std::size_t>(testsupport::dbfRecordLength(kFields));

struct Lookup {
  const char* key;
  std::size_t record;  // the record the lookup ends at
  bool scans;          // reads records 1 to record, not record alone
};

// What the lookup reads first beyond the end of a prefix of this length, as
// the read error names it; empty when the prefix holds all it reads.
std::string firstShortRead(std::size_t length, const Lookup& lookup) {
  if (length < 32) return "the header of dblstars.dbf at byte offset 0";
  if (length < kHeaderLength - 1) {
    const std::size_t descriptor = length / 32;
    return "field descriptor " + std::to_string(descriptor) + " of dblstars.dbf at byte offset " +
           std::to_string(32 * descriptor);
  }
  if (length >= kHeaderLength + lookup.record * kRecordLength) return "";
  const std::size_t cut = length < kHeaderLength ? 1 : (length - kHeaderLength) / kRecordLength + 1;
  const std::size_t record = lookup.scans ? cut : lookup.record;
  return "record " + std::to_string(record) + " of dblstars.dbf at byte offset " +
         std::to_string(kHeaderLength + (record - 1) * kRecordLength);
}

TEST(Truncation, EveryPrefixOfTheCatalogueEndsInTheReportOrTheReadError) {
  const std::string table = testsupport::dbfTable(kFields, kStars);
  ASSERT_EQ(table.size(), kHeaderLength + kStars.size() * kRecordLength + 1);
  // A name found in the last record only, and a record number.
  const std::vector<Lookup> lookups = {{"Last_star", 5, true}, {"2", 2, false}};
  testsupport::TempDir dir;
  for (std::size_t length = 0; length <= table.size(); ++length) {
    dir.write("dblstars.dbf", table.substr(0, length));
    for (const Lookup& lookup : lookups) {
      SCOPED_TRACE("key " + std::string(lookup.key) + ", prefix of " + std::to_string(length) + " bytes");
      const auto r = testsupport::runVbephem({lookup.key, "2000", "2001", "1"}, dir.path());
      ASSERT_EQ(r.signal, 0);
      const std::string shortRead = firstShortRead(length, lookup);
      if (shortRead.empty()) {
        ASSERT_EQ(r.status, 0) << r.out;
        ASSERT_NE(r.out.find("\nThe whole record No." + std::to_string(lookup.record) + " is\n"),
                  std::string::npos) << r.out;
      } else {
        ASSERT_EQ(r.status, 100) << r.out;
        ASSERT_NE(r.out.find("\nRuntime error 100: disk read error\n  while reading " + shortRead + "\n"),
                  std::string::npos) << r.out;
      }
    }
  }
}

}  // namespace
