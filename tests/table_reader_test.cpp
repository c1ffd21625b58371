// The table vbephem keeps for its run: one open at a time, the texts of the
// last record kept after the close, and a read that comes up short ending
// the run with the fatal read error.
#include "vbephem/table_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"
#include "vbephem/output.h"

using testsupport::DbfField;
using testsupport::DbfOptions;
using testsupport::DbfRecord;
using testsupport::dbfTable;

namespace {

bool openFile(const std::string& name) { return vbephem::openTable(text::ShortString(name)); }

// Every test leaves the reader closed, as it found it.
class RunTableTest : public ::testing::Test {
 protected:
  void TearDown() override { vbephem::closeTable(); }

  std::string write(const std::string& name, const std::string& bytes) {
    return dir.write(name, bytes).string();
  }
  bool open(const std::string& bytes, const std::string& name = "t.dbf") {
    return openFile(write(name, bytes));
  }
  static std::string text(std::size_t i) { return vbephem::fieldTexts()[i].str(); }

  testsupport::TempDir dir;
};

const std::vector<DbfField> kStarFields = {
    {"ADS", 'N', 5}, {"NAME", 'C', 12}, {"PERIOD_Y", 'N', 9, 3}};
const std::vector<DbfRecord> kStars = {
    {"1234", "STF 60 AB", "480.000"},
    {"99", "\xE8\xED\xB9 deleted", "12.5"},
    {"", "", ""},
};

TEST_F(RunTableTest, FilesThatCannotBeOpened) {
  const auto missing = (dir.path() / "missing.dbf").string();
  const auto c = testsupport::captureRun([&] { EXPECT_FALSE(openFile(missing)); });
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(vbephem::tableFileName().str(), missing);
  EXPECT_FALSE(vbephem::tableOpen());

  std::filesystem::create_directory(dir.path() / "adir.dbf");
  EXPECT_FALSE(openFile((dir.path() / "adir.dbf").string()));
  EXPECT_FALSE(vbephem::tableOpen());
}

TEST_F(RunTableTest, SecondOpenLeavesTheFirstTable) {
  const std::string first = write("first.dbf", dbfTable(kStarFields, kStars));
  const std::string second = write("second.dbf", dbfTable({{"X", 'C', 1}}, {{"x"}}));
  ASSERT_TRUE(openFile(first));
  ASSERT_TRUE(vbephem::readRecord(2));
  EXPECT_FALSE(openFile(second));
  EXPECT_EQ(vbephem::tableFileName().str(), first);
  EXPECT_EQ(vbephem::fieldCount(), 3);
  EXPECT_EQ(text(1), "   99");
  ASSERT_TRUE(vbephem::readRecord(1));
  EXPECT_EQ(text(1), " 1234");
}

TEST_F(RunTableTest, CloseIsHarmlessAndEndsAllReading) {
  vbephem::closeTable();
  const std::string name = write("t.dbf", dbfTable(kStarFields, kStars));
  ASSERT_TRUE(openFile(name));
  ASSERT_TRUE(vbephem::readRecord(1));
  vbephem::closeTable();
  vbephem::closeTable();
  EXPECT_FALSE(vbephem::tableOpen());
  EXPECT_EQ(vbephem::fieldCount(), 0);
  EXPECT_EQ(vbephem::fieldNumber("ADS"), 0);
  EXPECT_FALSE(vbephem::readRecord(1));
  EXPECT_EQ(vbephem::tableFileName().str(), name);
  EXPECT_EQ(text(1), " 1234") << "the last record's texts stay";
  EXPECT_TRUE(openFile(name)) << "a closed reader opens again";
}

TEST_F(RunTableTest, ARefusedTableLeavesTheReaderFree) {
  DbfOptions o;
  o.recordLength = 26;  // the fields overrun the record
  EXPECT_FALSE(open(dbfTable(kStarFields, kStars, o)));
  EXPECT_FALSE(vbephem::tableOpen());
  EXPECT_EQ(vbephem::fieldCount(), 0);
  EXPECT_FALSE(vbephem::readRecord(1));
  EXPECT_TRUE(open(dbfTable(kStarFields, kStars)));
}

// A table file cut short: the reader ends the run with the fatal read error,
// after what was written before it.
struct TruncatedCase {
  const char* what;
  std::size_t keep;      // bytes of the file kept
  std::int32_t record;   // the record read after the open, 0 for none
  const char* readOf;    // what the where line names
  std::uint64_t offset;  // and where
};

TEST_F(RunTableTest, ShortReadsEndTheRunWithReadError100) {
  const std::string whole = dbfTable(kStarFields, kStars);  // header 129, records of 27
  const TruncatedCase cases[] = {
      {"empty file", 0, 0, "the header", 0},
      {"header cut", 31, 0, "the header", 0},
      {"second descriptor cut", 32 + 32 + 20, 0, "field descriptor 2", 64},
      {"third record cut", 129 + 2 * 27 + 26, 3, "record 3", 129 + 2 * 27},
      {"third record missing", 129 + 2 * 27, 3, "record 3", 129 + 2 * 27},
  };
  for (const auto& c : cases) {
    const std::string name = write("cut.dbf", whole.substr(0, c.keep));
    const auto run = testsupport::captureRun([&] {
      vbephem::writeBytes("before");
      vbephem::endLine();
      if (openFile(name) && c.record > 0) {
        EXPECT_TRUE(vbephem::readRecord(1)) << c.what;
        vbephem::readRecord(c.record);
      }
    });
    EXPECT_EQ(run.endStatus, 100) << c.what;
    const std::string where = std::string(c.readOf) + " of " + name + " at byte offset " +
                              std::to_string(c.offset) + "\n";
    EXPECT_TRUE(run.out.starts_with("before\nRuntime error 100")) << c.what << ": " << run.out;
    EXPECT_TRUE(run.out.ends_with(where)) << c.what << ": " << run.out;
    EXPECT_FALSE(vbephem::tableOpen()) << c.what;
  }
}

TEST_F(RunTableTest, ShortReadEndsTheProcessWithStatus100) {
  const std::string name = write("cut.dbf", dbfTable(kStarFields, kStars).substr(0, 40));
  EXPECT_EXIT(
      {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        openFile(name);
      },
      ::testing::ExitedWithCode(100), "");
}

}  // namespace
