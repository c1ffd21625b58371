// vbcatalog keeps the rows it reads aside and writes the table from them
// once the last has given the layout: the last row's texts shape every
// record, every byte of a text comes back, and rows that cannot be kept
// leave no table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/catalog_support.h"

namespace {

using catalogtest::parseTable;
using catalogtest::runVbcatalog;
using testsupport::RunResult;
using testsupport::TempDir;

const char* const kHeader = "NAME,ADS,HD,WDS,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,REF\n";

// A row of the elements with the given name, HD number and semi-axis.
std::string row(const std::string& name, const std::string& hd, const std::string& axis) {
  return name + ",," + hd + ",00000+0000,12.5,-5.25,10,2000,0.5," + axis + ",45.0,90,180.25,Tst2026\n";
}

// Only the last of 3,000 rows has a NAME longer than the field's least
// width, an axis with seven decimals and an HD number, a field that is left
// out where no row gives one: the table's layout is that row's, and the
// records before it are written to it.
TEST(VbcatalogStream, TheLastRowShapesEveryRecordBeforeIt) {
  constexpr int kRows = 3000;
  const std::string longName = "\"a name, \"\"quoted\"\", with \xC3\xA9 and more than fourteen bytes\"";
  const std::string longText = "a name, \"quoted\", with \xC3\xA9 and more than fourteen bytes";
  std::string csv = kHeader;
  for (int k = 1; k < kRows; ++k) csv += row("s" + std::to_string(k), "", "1.5");
  csv += row(longName, "48915", "0.1234567");
  TempDir dir;
  dir.write("in.csv", csv);
  const RunResult run = runVbcatalog({"--names", "none", "--format", "csv", "in.csv", "out.dbf"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err.substr(0, 500);

  const catalogtest::Table t = parseTable(testsupport::readFile(dir.path() / "out.dbf"));
  ASSERT_EQ(t.error, "");
  ASSERT_EQ(t.recordCount, static_cast<std::uint32_t>(kRows));
  ASSERT_EQ(t.records.size(), static_cast<std::size_t>(kRows));
  const auto field = [&t](const char* name) { return t.fields.at(static_cast<std::size_t>(t.column(name))); };
  ASSERT_GE(t.column("HD"), 0) << "HD is given by the last row only";
  EXPECT_EQ(field("NAME").length, static_cast<int>(longText.size()));
  EXPECT_EQ(field("SEMIAX").decimals, 7);
  const struct {
    std::size_t record;
    const char* field;
    std::string text;  // as stored, blanks and all
  } cases[] = {
      {0, "NAME", "s1" + std::string(longText.size() - 2, ' ')},
      {kRows - 2, "NAME", "s2999" + std::string(longText.size() - 5, ' ')},
      {kRows - 1, "NAME", longText},
      {0, "HD", std::string(6, ' ')},
      {kRows - 1, "HD", "48915 "},
      {0, "SEMIAX", std::string(17, ' ') + "1.5"},
      {kRows - 1, "SEMIAX", std::string(11, ' ') + "0.1234567"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.text(c.record, c.field), c.text) << c.record << " " << c.field;
}

// Where the rows cannot be kept (the temporary folder is missing), nothing
// is written and a table already there stays as it was.
TEST(VbcatalogStream, RowsThatCannotBeKeptLeaveNoTable) {
  TempDir dir;
  dir.write("in.csv", std::string(kHeader) + row("s1", "", "1.5"));
  dir.write("out.dbf", "the old table");
  const RunResult run = testsupport::runProgram(
      "/usr/bin/env", {"TMPDIR=" + (dir.path() / "no such folder").string(), VBCATALOG_BINARY, "--names", "none",
                       "--format", "csv", "in.csv", "out.dbf"},
      dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vbcatalog: cannot make a temporary file for the rows read in " +
                         (dir.path() / "no such folder").string() + ": No such file or directory; no table written\n");
  EXPECT_EQ(testsupport::readFile(dir.path() / "out.dbf"), "the old table");
}

}  // namespace
