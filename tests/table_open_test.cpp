// A table opens without clearing its state first: what it holds before a
// record is read is made at open, never left over from the memory of a
// table opened and closed before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase/table.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::DbfField;

// Sixty fields of 30 bytes, each record full of letters, opened and read
// then closed; then a table of two fields opened in the memory it left:
// the second has two descriptors and two texts of blanks, and nothing of
// the first shows through any field number, the one for no field (0) and
// those past the last included.
TEST(TableOpen, NothingOfATableClosedBeforeShowsThrough) {
  testsupport::TempDir dir;
  std::vector<DbfField> wide;
  std::vector<std::string> letters;
  for (int k = 1; k <= 60; ++k) {
    wide.push_back({"WIDE" + std::to_string(k), 'C', 30});
    letters.push_back(std::string(30, static_cast<char>('A' + k % 26)));
  }
  {
    dbase::Opening first = dbase::Table::open(dir.write("wide.dbf", testsupport::dbfTable(wide, {letters})).string());
    ASSERT_TRUE(first.table);
    ASSERT_EQ(first.table->readRecord(1), dbase::RecordRead::kRead);
  }
  const std::vector<DbfField> narrow = {{"ADS", 'N', 5}, {"NAME", 'C', 3}};
  dbase::Opening second = dbase::Table::open(dir.write("narrow.dbf", testsupport::dbfTable(narrow, {})).string());
  ASSERT_TRUE(second.table);
  const dbase::Table& t = *second.table;
  ASSERT_EQ(t.fieldCount(), 2);
  const struct {
    std::size_t field;
    std::string name, text;
    int length;
  } cases[] = {
      {0, "", "", 0}, {1, "ADS", "     ", 5}, {2, "NAME", "   ", 3}, {3, "", "", 0}, {60, "", "", 0}, {61, "", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.fieldInfo(c.field).name.str(), c.name) << c.field;
    EXPECT_EQ(t.fieldInfo(c.field).length, c.length) << c.field;
    EXPECT_EQ(t.fieldTexts()[c.field].str(), c.text) << c.field;
  }
  EXPECT_EQ(t.fieldNumber("WIDE3"), 0);
}

}  // namespace
