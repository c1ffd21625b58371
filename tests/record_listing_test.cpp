/*
 * Checks the two-line listing of a table record byte for byte, trailing blanks included. Each test
 * writes a small table to a temporary directory, opens it, reads a record and captures what the
 * listing prints. No table or record is handed to the printing call: it works on what openTable
 * and readRecord left current, so that order matters, and closeTable ends each round.
 */
#include "vbephem/record_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vbephem/table_reader.h"
#include "tests/support/capture.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

using testsupport::DbfField;
using testsupport::DbfRecord;

namespace {

struct ListingCase {
  const char* what;
  std::vector<DbfField> fields;
  // Values may be shorter than their fields; the expected text shows numbers set right and
  // characters set left.
  DbfRecord record;
  std::int32_t number;
  std::string lines;  // the name line and the text line
};

// A column is max(name, field) + 1 wide: ADS with 5 bytes takes 6, PERIOD_Y with 7 takes 9, so
// 480.5 gets two blanks before it and two after.
TEST(PrintWholeRecord, ColumnsAreAsWideAsNameOrFieldAndOneMore) {
  const ListingCase cases[] = {
      {"field longer than the name, then name longer than the field",
       {{"ADS", 'N', 5}, {"PERIOD_Y", 'N', 7}}, {"1234", "480.5"}, 17,
       "ADS   PERIOD_Y \n"
       " 1234   480.5  \n"},
      {"name and field equally long", {{"NAME", 'C', 4}}, {"ABCD"}, 1,
       "NAME \n"
       "ABCD \n"},
      {"one-byte field, four-letter name", {{"FLAG", 'L', 1}}, {"T"}, 2,
       "FLAG \n"
       "T    \n"},
      {"all blanks still fill their columns", {{"A", 'C', 3}, {"LONGNAME", 'C', 2}}, {"", ""}, 3,
       "A   LONGNAME \n"
       "             \n"},
      {"bytes above 127 pass unchanged", {{"N\xC1ZEV", 'C', 6}}, {"\xE8\xED\xB9\xFF"}, 4,
       "N\xC1ZEV  \n"
       "\xE8\xED\xB9\xFF   \n"},
      {"ten-byte name, wide field", {{"DESCRIPTIO", 'C', 12}}, {"x"}, 0,
       "DESCRIPTIO   \n"
       "x            \n"},
      {"no fields", {}, {}, 5, "\n\n"},
      {"a negative number is printed as it is", {{"X", 'C', 1}}, {"y"}, -3,
       "X \n"
       "y \n"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    const auto file = dir.write("t.dbf", testsupport::dbfTable(c.fields, {c.record}));
    ASSERT_TRUE(vbephem::openTable(text::ShortString(file.string()))) << c.what;
    ASSERT_TRUE(vbephem::readRecord(1)) << c.what;
    const auto run = testsupport::captureRun([&] { vbephem::printWholeRecord(c.number); });
    EXPECT_EQ(run.out, "The whole record No." + std::to_string(c.number) + " is\n" + c.lines) << c.what;
    // Closed here because the next pass opens a table of its own.
    vbephem::closeTable();
  }
}

// The table has only two records, so 17 can reach the heading alone; the value 2 shows that the
// row comes from readRecord.
TEST(PrintWholeRecord, ListsTheCurrentRecordWhateverTheNumber) {
  testsupport::TempDir dir;
  const auto file = dir.write("t.dbf", testsupport::dbfTable({{"ADS", 'N', 5}}, {{"1"}, {"2"}}));
  ASSERT_TRUE(vbephem::openTable(text::ShortString(file.string())));
  ASSERT_TRUE(vbephem::readRecord(2));
  const auto run = testsupport::captureRun([] { vbephem::printWholeRecord(17); });
  EXPECT_EQ(run.out, "The whole record No.17 is\nADS   \n    2 \n");
  vbephem::closeTable();
}

}  // namespace
