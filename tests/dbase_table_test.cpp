#include "dbase/table.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <fcntl.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/output.h"
#include "tests/support/capture.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

using namespace std::literals;
using testsupport::DbfField;
using testsupport::DbfOptions;
using testsupport::DbfRecord;
using testsupport::dbfTable;

namespace {

bool openFile(const std::string& name) { return dbase::openTable(text::ShortString(name)); }

// Every test leaves the reader closed, as it found it.
class TableTest : public ::testing::Test {
 protected:
  void TearDown() override { dbase::closeTable(); }

  std::string write(const std::string& name, const std::string& bytes) {
    return dir.write(name, bytes).string();
  }
  bool open(const std::string& bytes, const std::string& name = "t.dbf") {
    return openFile(write(name, bytes));
  }
  static std::string text(std::size_t i) { return dbase::fieldTexts()[i].str(); }

  testsupport::TempDir dir;
};

const std::vector<DbfField> kStarFields = {
    {"ADS", 'N', 5}, {"NAME", 'C', 12}, {"PERIOD_Y", 'N', 9, 3}};
const std::vector<DbfRecord> kStars = {
    {"1234", "STF 60 AB", "480.000"},
    {"99", "\xE8\xED\xB9 deleted", "12.5"},
    {"", "", ""},
};

std::vector<DbfField> manyFields(int n) {
  std::vector<DbfField> f;
  for (int i = 1; i <= n; ++i) f.push_back({"F" + std::to_string(i), 'C', 1});
  return f;
}

struct ShapeCase {
  const char* what;
  int fieldsWritten;
  int headerLength;
  bool opens;
  int fieldCount;
};

TEST_F(TableTest, FieldCountComesFromTheHeaderLength) {
  const ShapeCase cases[] = {
      {"one field, as dBase writes it", 1, 65, true, 1},
      {"three fields", 3, 32 + 3 * 32 + 1, true, 3},
      {"no fields", 0, 33, true, 0},
      {"header of 32: no fields", 0, 32, true, 0},
      {"header of 63: no fields", 1, 63, true, 0},
      {"header says two of three descriptors", 3, 97, true, 2},
      {"1983: sixty fields", 60, 1983, true, 60},
      {"1984: sixty-one fields", 60, 1984, false, 0},
      {"below 32", 0, 31, false, 0},
      {"zero", 0, 0, false, 0},
      {"65535", 60, 65535, false, 0},
  };
  for (const auto& c : cases) {
    DbfOptions o;
    o.headerLength = c.headerLength;
    const std::string bytes = dbfTable(manyFields(c.fieldsWritten), {{}}, o);
    EXPECT_EQ(open(bytes), c.opens) << c.what;
    EXPECT_EQ(dbase::tableOpen(), c.opens) << c.what;
    EXPECT_EQ(dbase::fieldCount(), c.fieldCount) << c.what;
    if (c.opens) {
      EXPECT_TRUE(dbase::readRecord(1)) << c.what;
    }
    dbase::closeTable();
  }
}

TEST_F(TableTest, VersionAndDateAreNotExamined) {
  DbfOptions o;
  o.version = 0xF5;
  std::string bytes = dbfTable(kStarFields, kStars, o);
  bytes[1] = bytes[2] = bytes[3] = '\xFF';
  ASSERT_TRUE(open(bytes));
  EXPECT_EQ(dbase::fieldCount(), 3);
}

TEST_F(TableTest, TableWithNoFieldsReadsItsRecords) {
  DbfOptions o;
  o.headerLength = 40;
  ASSERT_TRUE(open(dbfTable({}, {{}, {}}, o)));
  EXPECT_TRUE(dbase::readRecord(1));
  EXPECT_TRUE(dbase::readRecord(2));
  EXPECT_FALSE(dbase::readRecord(3));
  EXPECT_EQ(text(1), "");
}

TEST_F(TableTest, DescriptorsAreKeptAsStored) {
  const std::vector<DbfField> fields = {
      {"ABCDEFGHIJX", 'C', 3},  // ten name bytes and no NUL: the eleventh is ignored
      {"PERIOD_Y", 'N', 9, 3},
      {"lower", 'D', 8},
      {" BLANK ", 'L', 1},
  };
  ASSERT_TRUE(open(dbfTable(fields, {})));
  ASSERT_EQ(dbase::fieldCount(), 4);
  const char* names[] = {"ABCDEFGHIJ", "PERIOD_Y", "lower", " BLANK "};
  for (std::size_t i = 1; i <= 4; ++i) {
    const auto& f = dbase::fieldInfo(i);
    EXPECT_EQ(f.name.str(), names[i - 1]) << i;
    EXPECT_EQ(f.fieldType, fields[i - 1].type) << i;
    EXPECT_EQ(f.length, fields[i - 1].length) << i;
    EXPECT_EQ(f.decimals, fields[i - 1].decimals) << i;
    // Before the first record the texts are as wide as their fields.
    EXPECT_EQ(dbase::fieldTexts()[i].size(), static_cast<std::size_t>(fields[i - 1].length)) << i;
  }
  EXPECT_EQ(dbase::fieldInfo(0).name.str(), "");
  EXPECT_EQ(dbase::fieldInfo(5).name.str(), "");
}

TEST_F(TableTest, FieldNumberByName) {
  const std::vector<DbfField> fields = {
      {"ABCDEFGHIJX", 'C', 1}, {"PERIOD_Y", 'N', 1}, {"DESCRIPTIO", 'C', 1}, {"lower", 'C', 1},
      {"DUP", 'C', 1},         {"DUP", 'C', 1},      {"N\xC1ZEV", 'C', 1},   {"A B", 'C', 1},
  };
  ASSERT_TRUE(open(dbfTable(fields, {})));
  const struct {
    const char* asked;
    int number;
  } cases[] = {
      {"ABCDEFGHIJ", 1}, {"abcdefghij", 1}, {"ABCDEFGHIJKLM", 1},  // compared by the first ten
      {"period_y", 2},   {"Period_Y", 2},   {"PERIOD_Y ", 0},      {" PERIOD_Y", 0},
      {"DESCRIPTION", 3},
      {"lower", 0},      {"LOWER", 0},                              // stored small: never found
      {"DUP", 6},                                                   // the later of two
      {"n\xC1zev", 7},   {"N\xE1ZEV", 0},                           // only a-z change case
      {"a b", 8},        {"AB", 0},
      {"", 0},           {"PERIOD", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(dbase::fieldNumber(c.asked), c.number) << c.asked;
}

TEST_F(TableTest, RecordsAreDeliveredAsStored) {
  DbfOptions o;
  o.deleted = {false, true, false};
  ASSERT_TRUE(open(dbfTable(kStarFields, kStars, o)));
  EXPECT_EQ(dbase::recordCount(), 3);

  ASSERT_TRUE(dbase::readRecord(1));
  EXPECT_EQ(text(1), " 1234");
  EXPECT_EQ(text(2), "STF 60 AB   ");
  EXPECT_EQ(text(3), "  480.000");
  EXPECT_EQ(text(0), "");

  ASSERT_TRUE(dbase::readRecord(3));
  EXPECT_EQ(text(1), "     ");
  EXPECT_EQ(dbase::fieldValue("name", dbase::kTrimBoth).str(), "");

  ASSERT_TRUE(dbase::readRecord(2)) << "a deleted record is read like any other";
  EXPECT_EQ(text(1), "   99");
  EXPECT_EQ(text(2), "\xE8\xED\xB9 deleted ");
  EXPECT_EQ(dbase::fieldValue("PERIOD_Y", dbase::kTrimLeading).str(), "12.5");
  EXPECT_EQ(dbase::fieldValue("PERIOD_Y", dbase::kTrimTrailing).str(), "     12.5");
  EXPECT_EQ(dbase::fieldValue("name", dbase::kTrimTrailing).str(), "\xE8\xED\xB9 deleted");
  EXPECT_EQ(dbase::fieldValue("NOSUCH", 0).str(), "");

  for (const std::int32_t n : {0, -1, 4, INT_MIN, INT_MAX}) {
    EXPECT_FALSE(dbase::readRecord(n)) << n;
    EXPECT_EQ(text(1), "   99") << "current record after " << n;
  }
}

TEST_F(TableTest, RecordsLieWhereTheHeaderSays) {
  // A header padded beyond its descriptors and records longer than their
  // fields: both lengths are taken from the header as they are.
  DbfOptions o;
  o.headerLength = 32 + 3 * 32 + 1 + 40;
  o.recordLength = 1 + 5 + 12 + 9 + 7;
  ASSERT_TRUE(open(dbfTable(kStarFields, kStars, o)));
  ASSERT_TRUE(dbase::readRecord(2));
  EXPECT_EQ(text(1), "   99");
  EXPECT_EQ(text(3), "     12.5");
}

TEST_F(TableTest, RecordCountOfZeroOrBelowReadsNothing) {
  for (const std::int32_t count : {0, -1, INT_MIN}) {
    DbfOptions o;
    o.recordCount = count;
    ASSERT_TRUE(open(dbfTable(kStarFields, kStars, o))) << count;
    EXPECT_FALSE(dbase::readRecord(1)) << count;
    EXPECT_FALSE(dbase::readRecord(0)) << count;
    dbase::closeTable();
  }
}

struct FitCase {
  const char* what;
  std::vector<DbfField> fields;
  int recordLength;
  bool opens;
};

TEST_F(TableTest, TablesWhoseRecordsDoNotFitAreRefused) {
  std::vector<DbfField> wide(8, DbfField{"W", 'C', 255});
  wide.push_back({"LAST", 'C', 7});  // 8 * 255 + 7 = 2047 bytes of fields
  const FitCase cases[] = {
      {"record of 2048 bytes", wide, 2048, true},
      {"record of 2049 bytes", wide, 2049, false},
      {"record of 65535 bytes", kStarFields, 65535, false},
      {"fields just fit", kStarFields, 27, true},
      {"fields overrun the record by one", kStarFields, 26, false},
      {"record shorter than its first field", kStarFields, 3, false},
      {"no room even for the deletion flag", {}, 0, false},
  };
  for (const auto& c : cases) {
    DbfOptions o;
    o.recordLength = c.recordLength;
    EXPECT_EQ(open(dbfTable(c.fields, {{}}, o)), c.opens) << c.what;
    EXPECT_EQ(dbase::tableOpen(), c.opens) << c.what;
    if (!c.opens) {
      EXPECT_EQ(dbase::fieldCount(), 0) << c.what;
      EXPECT_FALSE(dbase::readRecord(1)) << c.what;
    }
    dbase::closeTable();
  }
  // A refused table leaves the reader free for the next one.
  EXPECT_TRUE(open(dbfTable(kStarFields, kStars)));
}

TEST_F(TableTest, FilesThatCannotBeOpened) {
  const auto missing = (dir.path() / "missing.dbf").string();
  const auto c = testsupport::captureRun([&] { EXPECT_FALSE(openFile(missing)); });
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(dbase::tableFileName().str(), missing);
  EXPECT_FALSE(dbase::tableOpen());

  std::filesystem::create_directory(dir.path() / "adir.dbf");
  EXPECT_FALSE(openFile((dir.path() / "adir.dbf").string()));
  EXPECT_FALSE(dbase::tableOpen());
}

TEST_F(TableTest, SecondOpenLeavesTheFirstTable) {
  const std::string first = write("first.dbf", dbfTable(kStarFields, kStars));
  const std::string second = write("second.dbf", dbfTable({{"X", 'C', 1}}, {{"x"}}));
  ASSERT_TRUE(openFile(first));
  ASSERT_TRUE(dbase::readRecord(2));
  EXPECT_FALSE(openFile(second));
  EXPECT_EQ(dbase::tableFileName().str(), first);
  EXPECT_EQ(dbase::fieldCount(), 3);
  EXPECT_EQ(text(1), "   99");
  ASSERT_TRUE(dbase::readRecord(1));
  EXPECT_EQ(text(1), " 1234");
}

TEST_F(TableTest, CloseIsHarmlessAndEndsAllReading) {
  dbase::closeTable();
  const std::string name = write("t.dbf", dbfTable(kStarFields, kStars));
  ASSERT_TRUE(openFile(name));
  ASSERT_TRUE(dbase::readRecord(1));
  dbase::closeTable();
  dbase::closeTable();
  EXPECT_FALSE(dbase::tableOpen());
  EXPECT_EQ(dbase::fieldCount(), 0);
  EXPECT_EQ(dbase::fieldNumber("ADS"), 0);
  EXPECT_FALSE(dbase::readRecord(1));
  EXPECT_EQ(dbase::tableFileName().str(), name);
  EXPECT_EQ(text(1), " 1234") << "the last record's texts stay";
  EXPECT_TRUE(openFile(name)) << "a closed reader opens again";
}

TEST(AdjustText, ModesTrimBlanksOrChangeLetters) {
  const struct {
    std::string_view text;
    int mode;
    std::string_view result;
  } cases[] = {
      {"     12.5", 1, "12.5"},
      {"     12.5", 2, "     12.5"},
      {"     12.5", 3, "12.5"},
      {"ABC   ", 1, "ABC   "},
      {"ABC   ", 2, "ABC"},
      {"ABC   ", 3, "ABC"},
      {"  a b  ", 3, "a b"},
      {"    ", 1, ""},
      {"    ", 2, ""},
      {"    ", 3, ""},
      {"    ", 4, "    "},
      {"", 3, ""},
      {" \t x\0 "sv, 3, "\t x\0"sv},  // only the blank is a blank
      {"\t\0"sv, 1, "\t\0"sv},
      {"az{`@[AZ \xE1\xC1\xFF", 4, "AZ{`@[AZ \xE1\xC1\xFF"},
      {"az{`@[AZ \xE1\xC1\xFF", 5, "az{`@[az \xE1\xC1\xFF"},
      {" aB ", 0, " aB "},
      {" aB ", 6, " aB "},
      {" aB ", 255, " aB "},
  };
  for (const auto& c : cases) {
    const auto got = dbase::adjustText(c.text, static_cast<std::uint8_t>(c.mode));
    EXPECT_EQ(got.view(), c.result) << "mode " << c.mode << " of [" << c.text << "]";
  }
  const std::string full(255, 'q');
  EXPECT_EQ(dbase::adjustText(text::ShortString(full), 4).str(), std::string(255, 'Q'));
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

TEST_F(TableTest, ShortReadsEndTheRunWithReadError100) {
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
      output::writeBytes("before");
      output::endLine();
      if (openFile(name) && c.record > 0) {
        EXPECT_TRUE(dbase::readRecord(1)) << c.what;
        dbase::readRecord(c.record);
      }
    });
    EXPECT_EQ(run.endStatus, 100) << c.what;
    const std::string where = std::string(c.readOf) + " of " + name + " at byte offset " +
                              std::to_string(c.offset) + "\n";
    EXPECT_TRUE(run.out.starts_with("before\nRuntime error 100")) << c.what << ": " << run.out;
    EXPECT_TRUE(run.out.ends_with(where)) << c.what << ": " << run.out;
    EXPECT_FALSE(dbase::tableOpen()) << c.what;
  }
}

TEST_F(TableTest, DescriptorsCutShortComeBeforeTheRecordLengthTest) {
  // A record too long for the reader, in a file too short for its
  // descriptors: the short read is found first.
  DbfOptions o;
  o.recordLength = 3000;
  const std::string name = write("cut.dbf", dbfTable(kStarFields, kStars, o).substr(0, 72));
  const auto run = testsupport::captureRun([&] { openFile(name); });
  EXPECT_EQ(run.endStatus, 100);
  EXPECT_TRUE(run.out.ends_with("field descriptor 2 of " + name + " at byte offset 64\n")) << run.out;
}

TEST_F(TableTest, ShortReadEndsTheProcessWithStatus100) {
  const std::string name = write("cut.dbf", dbfTable(kStarFields, kStars).substr(0, 40));
  EXPECT_EXIT(
      {
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        openFile(name);
      },
      ::testing::ExitedWithCode(100), "");
}

// An independent reader of the same files (Python's dbfread, as Debian
// packages it) must see the same field names and texts, byte for byte.
constexpr const char* kDbfreadScript = R"(
import sys
try:
    import dbfread
except ImportError:
    sys.exit(77)
t = dbfread.DBF(sys.argv[1], encoding='latin-1', raw=True, recfactory=None)
for flag, records in (('L', t), ('D', t.deleted)):
    for r in records:
        print(flag + ''.join(' %s:%s' % (n.encode('latin-1').hex(), v.hex()) for n, v in r))
)";

std::string hex(std::string_view s) {
  static const char digits[] = "0123456789abcdef";
  std::string h;
  for (const unsigned char c : s) h += {digits[c >> 4], digits[c & 15]};
  return h;
}

TEST_F(TableTest, AgreesWithDbfread) {
  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) GTEST_SKIP() << "no " << python;
  const std::vector<DbfField> fields = {
      {"ADS", 'N', 5},       {"NAME", 'C', 20},      {"ALPHA", 'C', 10},
      {"PERIOD_Y", 'N', 9, 3}, {"DESCRIPTIO", 'C', 6}, {"D\xC1TUM", 'D', 8},
      {"OK", 'L', 1},        {"EMPTY", 'C', 4},
  };
  const std::vector<DbfRecord> records = {
      {"1234", "STF 60 AB", "00 49 06.3", "480.000", "x", "20240517", "T"},
      {"", "\xE8\xED\xB9 \xFF\x80", "", "-0.5", "\t", "", "F"},
      {"99999", "deleted one", "23 59 59.9", "12345.678", "abcdefgh", "19991231", "?"},
      {"7", "  leading", "  1  ", "1e3", "", "", ""},
  };
  DbfOptions o;
  o.deleted = {false, false, true, false};
  const std::string name = write("cross.dbf", dbfTable(fields, records, o));

  const auto py = testsupport::runProgram(python, {"-c", kDbfreadScript, name}, dir.path());
  if (py.status == 77) GTEST_SKIP() << "dbfread is not installed for " << python;
  ASSERT_EQ(py.status, 0) << py.err;

  ASSERT_TRUE(openFile(name));
  std::string live, deleted;
  for (std::int32_t n = 1; n <= dbase::recordCount(); ++n) {
    ASSERT_TRUE(dbase::readRecord(n));
    std::string line = o.deleted[n - 1] ? "D" : "L";
    for (std::size_t i = 1; i <= dbase::fieldCount(); ++i)
      line += " " + hex(dbase::fieldInfo(i).name.view()) + ":" + hex(dbase::fieldTexts()[i].view());
    (o.deleted[n - 1] ? deleted : live) += line + "\n";
  }
  EXPECT_EQ(py.out, live + deleted);
}

}  // namespace
