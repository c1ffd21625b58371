// A catalogue cut short after it was opened (another program truncating
// it while vborbit reads): the searches say so as what they return, with
// the table's path, and find nothing else; no exception leaves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::DbfRecord;

// ADS NAME ALPHA DELTA PERIOD_Y PERIAS_T ECCEN SEMIAX INCLIN NODE LNGPER
const DbfRecord kFirst = {"1", "TST 1", "1000", "2000", "10", "2000", "0.5", "1", "30", "40", "50"};
const DbfRecord kSecond = {"2", "TST 2", "1000", "2000", "20", "2000", "0.5", "1", "30", "40", "50"};

TEST(CatalogueCutShort, SearchesSayWhereTheTableEndsBeforeItsRecords) {
  testsupport::TempDir dir;
  const std::string table = testsupport::dbfTable(testsupport::kCatalogueFields, {kFirst, kSecond, kFirst});
  const auto path = dir.write("t.dbf", table);
  dbase::Opening opening = dbase::Table::open(path.string());
  ASSERT_TRUE(opening.table.has_value());
  catalogue::Catalogue c(std::move(*opening.table));
  ASSERT_EQ(c.records(), 3u);
  const catalogue::TableRead<std::optional<catalogue::Orbit>> whole = c.orbitAt(2);
  ASSERT_FALSE(whole.cutShort);
  ASSERT_TRUE(whole.found);
  EXPECT_EQ(whole.found->name, "TST 2");
  // The file now ends within its second record.
  const std::size_t recordLength = (table.size() - 1) / 3;  // less the end-of-file mark
  std::filesystem::resize_file(path, table.size() - 1 - 2 * recordLength + 5);
  const struct {
    const char* name;
    std::optional<catalogue::CutShort> cutShort;
    bool foundNothing;
  } reads[] = {
      {"record 2", c.orbitAt(2).cutShort, !c.orbitAt(2).found},
      {"record 3", c.orbitAt(3).cutShort, !c.orbitAt(3).found},
      {"a search by name", c.findOrbits(catalogue::classify("TST")).cutShort,
       c.findOrbits(catalogue::classify("TST")).found.empty()},
      {"a search by ADS number", c.findOrbits(catalogue::classify("ADS 2")).cutShort,
       c.findOrbits(catalogue::classify("ADS 2")).found.empty()},
  };
  for (const auto& r : reads) {
    ASSERT_TRUE(r.cutShort) << r.name;
    EXPECT_EQ(r.cutShort->path, path.string()) << r.name;
    EXPECT_TRUE(r.foundNothing) << r.name;
  }
  // Beyond the records the header counts there is no record, and nothing
  // cut short.
  EXPECT_FALSE(c.orbitAt(4).cutShort);
}

}  // namespace
