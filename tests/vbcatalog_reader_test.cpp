// A table written by vbcatalog, read back by the program's own dBase reader
// field by field: what vbephem will see of the catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "text/number_reading.h"
#include "text/number_text.h"
#include "vbephem/table_reader.h"
#include "tests/catalog_support.h"

namespace {

// Compares two readers of the same file: the tests' own readTable and the one vbephem uses. The
// names, types, lengths and decimals of the fields are checked first, then the records.
TEST(VbcatalogReader, TheProgramsReaderSeesEveryFieldAsWritten) {
  testsupport::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(VBEPHEM_SOURCE_DIR) / "data/sample-orbits.csv",
                             dir.path() / "sample.csv");
  const auto run = catalogtest::runVbcatalog({"sample.csv"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto file = dir.path() / "dblstars.dbf";
  const auto table = catalogtest::readTable(file);
  ASSERT_EQ(table.error, "");

  // The calls below take no table handle; they work on the table opened here. Hence the order:
  // open, read, close.
  ASSERT_TRUE(vbephem::openTable(text::ShortString(file.string())));
  ASSERT_EQ(vbephem::fieldCount(), table.fields.size());
  for (std::size_t k = 0; k < table.fields.size(); ++k) {
    // Fields are numbered from 1 in vbephem's reader and from 0 in the tests' table, hence k + 1
    // here and below. Records differ in the same way.
    const auto& info = vbephem::fieldInfo(static_cast<int>(k + 1));
    EXPECT_EQ(info.name.str(), table.fields[k].name);
    EXPECT_EQ(info.fieldType, table.fields[k].type) << table.fields[k].name;
    EXPECT_EQ(static_cast<int>(info.length), table.fields[k].length) << table.fields[k].name;
    EXPECT_EQ(static_cast<int>(info.decimals), table.fields[k].decimals) << table.fields[k].name;
  }
  for (std::size_t n = 0; n < table.records.size(); ++n) {
    // Loads the record that fieldTexts and fieldValue then read from, so it must come before them
    // on each round.
    ASSERT_TRUE(vbephem::readRecord(static_cast<std::int32_t>(n + 1))) << n + 1;
    for (std::size_t k = 0; k < table.fields.size(); ++k)
      EXPECT_EQ(vbephem::fieldTexts()[k + 1].str(), table.records[n][k]) << n + 1 << " " << table.fields[k].name;
    // As vbephem takes them: coordinates with their leading blanks removed,
    // elements with blanks removed at both ends, each a number in full.
    for (const char* f : {"ALPHA", "DELTA"}) {
      // Only leading blanks go, so a blank after the number would still be in the text given to
      // parseReal.
      const auto reading = text::parseReal(vbephem::fieldValue(f, dbase::kTrimLeading).view());
      EXPECT_TRUE(reading.ok()) << n + 1 << " " << f;
      EXPECT_DOUBLE_EQ(reading.value, std::stod(table.value(n, f))) << n + 1 << " " << f;
    }
    for (const char* f : {"PERIOD_Y", "PERIAS_T", "ECCEN", "SEMIAX", "INCLIN", "NODE", "LNGPER"}) {
      const auto reading = text::parseReal(vbephem::fieldValue(f, dbase::kTrimBoth).view());
      EXPECT_TRUE(reading.ok()) << n + 1 << " " << f;
      EXPECT_DOUBLE_EQ(reading.value, std::stod(table.value(n, f))) << n + 1 << " " << f;
    }
  }
  // One past the last record must be reported as a failed read, not as an empty record.
  EXPECT_FALSE(vbephem::readRecord(static_cast<std::int32_t>(table.records.size() + 1)));
  vbephem::closeTable();
}

}  // namespace
