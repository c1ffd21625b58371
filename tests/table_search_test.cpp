#include "vbephem/table_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "vbephem/table_reader.h"
#include "tests/support/capture.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a fresh directory of its own as the current directory
// and leaves the reader closed.
class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = fs::current_path();
    fs::current_path(dir.path());
  }
  void TearDown() override {
    vbephem::closeTable();
    fs::current_path(home);
  }

  testsupport::TempDir dir;
  fs::path home;
};

// A one-record table whose only field tells the copies apart.
std::string tableMarked(const std::string& mark) {
  return testsupport::dbfTable({{"MARK", 'C', 4}}, {{mark}});
}

// What lies at a path below the current directory.
struct Entry {
  enum Kind { kTable, kNotATable, kDirectory, kLink } kind;
  std::string path;
  std::string detail = {};  // the table's mark, or the link's target
};

void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

void make(const Entry& e) {
  const fs::path p = e.path;
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  switch (e.kind) {
    case Entry::kTable:
      writeFile(p, tableMarked(e.detail));
      break;
    case Entry::kNotATable:  // its header length reads as 0x7878: far too many fields
      writeFile(p, std::string(64, 'x'));
      break;
    case Entry::kDirectory:
      fs::create_directories(p);
      break;
    case Entry::kLink:
      fs::create_symlink(e.detail, p);
      break;
  }
}

struct OpenCase {
  const char* what;
  std::vector<Entry> entries;
  const char* list;
  const char* name;
  const char* opened;  // the table's file name when it opens, nullptr when not
  const char* mark;    // the mark of the table opened
  std::string out;     // what is written
};

TEST_F(SearchTest, OpenTableOnPath) {
  using E = Entry;
  const OpenCase cases[] = {
      {"the current directory comes before the list",
       {{E::kTable, "dblstars.dbf", "here"}, {E::kTable, "sub1/dblstars.dbf", "sub1"}},
       "sub1", "dblstars.dbf", "dblstars.dbf", "here", ""},
      {"a name without extension is completed",
       {{E::kTable, "dblstars.dbf", "here"}}, "", "dblstars", "dblstars.dbf", "here", ""},
      {"found on the list, a directory of the name passed over",
       {{E::kDirectory, "sub1/dblstars.dbf"}, {E::kTable, "sub2/dblstars.dbf", "sub2"}},
       "sub1;sub2", "dblstars", "sub2/dblstars.dbf", "sub2", ""},
      {"a directory of the name here is passed over",
       {{E::kDirectory, "dblstars.dbf"}, {E::kTable, "sub1/dblstars.dbf", "sub1"}},
       "sub1", "dblstars", "sub1/dblstars.dbf", "sub1", ""},
      {"a colon separates entries too",
       {{E::kTable, "sub1/dblstars.dbf", "sub1"}}, "none:sub1", "dblstars", "sub1/dblstars.dbf",
       "sub1", ""},
      {"an entry ending in a slash gets none added",
       {{E::kTable, "sub1/dblstars.dbf", "sub1"}}, "none;;sub1/", "dblstars", "sub1/dblstars.dbf",
       "sub1", ""},
      {"any extension is kept and searched for",
       {{E::kTable, "sub1/dblstars.txt", "sub1"}}, "sub1", "dblstars.txt", "sub1/dblstars.txt",
       "sub1", ""},
      {"a link to a table is followed",
       {{E::kTable, "real/t.dbf", "real"}, {E::kLink, "sub1/dblstars.dbf", "../real/t.dbf"}},
       "sub1", "dblstars", "sub1/dblstars.dbf", "real", ""},
      {"a link to a directory is passed over",
       {{E::kDirectory, "realdir"}, {E::kLink, "sub1/dblstars.dbf", "../realdir"},
        {E::kTable, "sub2/dblstars.dbf", "sub2"}},
       "sub1;sub2", "dblstars", "sub2/dblstars.dbf", "sub2", ""},
      {"a full stop in the directory part only: completed",
       {{E::kTable, "dblstars.dbf", "here"}}, "", "./dblstars", "./dblstars.dbf", "here", ""},
      {"backslashes are directory separators",
       {{E::kTable, "c:/cats/dblstars.dbf", "cats"}}, "", "c:\\cats\\dblstars",
       "c:/cats/dblstars.dbf", "cats", ""},
      {"a name with an asterisk opens as given",
       {{E::kTable, "dbl*.dbf", "star"}}, "", "dbl*.dbf", "dbl*.dbf", "star", ""},

      {"nothing found", {}, "sub1", "dblstars", nullptr, nullptr,
       "dBase file dblstars.dbf not found\n"},
      {"a name with a directory part is not searched for",
       {{E::kTable, "sub1/data/dblstars.dbf", "sub1"}}, "sub1", "data/dblstars", nullptr, nullptr,
       "dBase file data/dblstars.dbf not found\n"},
      {"./ is a directory part",
       {{E::kTable, "sub1/dblstars.dbf", "sub1"}}, "sub1", "./dblstars", nullptr, nullptr,
       "dBase file ./dblstars.dbf not found\n"},
      {"backslash name, completed, not searched",
       {{E::kTable, "sub1/dblstars.dbf", "sub1"}}, "sub1", "c:\\cats\\dblstars", nullptr, nullptr,
       "dBase file c:/cats/dblstars.dbf not found\n"},
      {"backslash name with extension keeps its backslashes",
       {{E::kTable, "c:/cats/dblstars.dbf", "cats"}}, "", "c:\\cats\\dblstars.dbf", nullptr,
       nullptr, "dBase file c:\\cats\\dblstars.dbf not found\n"},
      {"a question mark is never searched for",
       {{E::kTable, "sub1/dbl?.dbf", "sub1"}}, "sub1", "dbl?.dbf", nullptr, nullptr,
       "dBase file dbl?.dbf not found\n"},
      {"an asterisk is never searched for",
       {{E::kTable, "sub1/dbl*.dbf", "sub1"}}, "sub1", "dbl*", nullptr, nullptr,
       "dBase file dbl*.dbf not found\n"},
      {"no table here: the first file of the name decides",
       {{E::kNotATable, "dblstars.dbf"}, {E::kTable, "sub1/dblstars.dbf", "sub1"}}, "sub1",
       "dblstars", nullptr, nullptr, "the filedblstars.dbf seems to be not a dBase one.\n"},
      {"no table on the list",
       {{E::kNotATable, "sub1/dblstars.dbf"}, {E::kTable, "sub2/dblstars.dbf", "sub2"}},
       "sub1;sub2", "dblstars", nullptr, nullptr,
       "the filesub1/dblstars.dbf seems to be not a dBase one.\n"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir here;
    fs::current_path(here.path());
    for (const auto& e : c.entries) make(e);
    bool opened = false;
    const auto run = testsupport::captureRun(
        [&] { opened = vbephem::openTableOnPath(text::ShortString(c.list), text::ShortString(c.name)); });
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(opened, c.opened != nullptr) << c.what;
    EXPECT_EQ(vbephem::tableOpen(), opened) << c.what;
    if (opened && c.opened != nullptr) {
      EXPECT_EQ(vbephem::tableFileName().str(), c.opened) << c.what;
      ASSERT_TRUE(vbephem::readRecord(1)) << c.what;
      EXPECT_EQ(vbephem::fieldValue(text::ShortString("MARK"), dbase::kTrimBoth).str(), c.mark) << c.what;
    }
    vbephem::closeTable();
    fs::current_path(dir.path());
  }
}

TEST_F(SearchTest, TheProgramsListWithNoTableAnywhere) {
  for (const char* p : {"/home/observer/public_html/data/dblstars.dbf", "/home/guest/cats/dblstars.dbf"})
    if (fs::exists(p)) GTEST_SKIP() << p << " exists on this machine";
  bool opened = true;
  const auto run = testsupport::captureRun([&] {
    opened = vbephem::openTableOnPath(text::ShortString(vbephem::searchDirectories),
                                    text::ShortString("dblstars.dbf"));
  });
  EXPECT_FALSE(opened);
  EXPECT_EQ(run.out, "dBase file dblstars.dbf not found\n");
}

TEST_F(SearchTest, TheProgramsListIsCutAtColonsAndSemicolons) {
  // The drive letters become relative directories of their own.
  make({Entry::kTable, "g/dblstars.dbf", "g"});
  make({Entry::kTable, "\\cats/dblstars.dbf", "cats"});
  const auto list = text::ShortString(vbephem::searchDirectories);
  EXPECT_EQ(vbephem::searchOnPath(text::ShortString("dblstars.dbf"), list).str(), "g/dblstars.dbf");
  fs::remove_all("g");
  EXPECT_EQ(vbephem::searchOnPath(text::ShortString("dblstars.dbf"), list).str(), "\\cats/dblstars.dbf");
  make({Entry::kTable, "c/dblstars.dbf", "c"});
  EXPECT_EQ(vbephem::searchOnPath(text::ShortString("dblstars.dbf"), list).str(), "c/dblstars.dbf");
}

TEST_F(SearchTest, SearchOnPath) {
  make({Entry::kTable, "here.dbf", "here"});
  make({Entry::kTable, "sub1/a?b.dbf", "sub1"});
  make({Entry::kTable, "sub2/only2.dbf", "sub2"});
  const std::string absolute = (dir.path() / "here.dbf").string();
  const std::string absoluteDir = (dir.path() / "sub1").string();
  const struct {
    std::string name, list, found;
  } cases[] = {
      {"here.dbf", "sub1", "here.dbf"},  // ./ taken off
      {"only2.dbf", "sub1;sub2", "sub2/only2.dbf"},
      {"only2.dbf", "sub1;;sub2", "sub2/only2.dbf"},
      {"only2.dbf", "sub1", ""},
      {"here.dbf", "", "here.dbf"},
      {"a?b.dbf", "sub1", ""},      // names with wildcards are not searched
      {"here*.dbf", "", ""},
      {absolute, "sub1", absolute},  // an absolute file is given back as it is
      {absoluteDir, "", ""},
      {"sub1", "", ""},              // a directory is no file
      {"", "", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vbephem::searchOnPath(text::ShortString(c.name), text::ShortString(c.list)).str(), c.found)
        << c.name << " on " << c.list;
}

TEST_F(SearchTest, WithATableOpenTheOpenTableIsNamed) {
  make({Entry::kTable, "first.dbf", "1"});
  make({Entry::kTable, "dblstars.dbf", "2"});
  ASSERT_TRUE(vbephem::openTableOnPath(text::ShortString(""), text::ShortString("first")));
  ASSERT_TRUE(vbephem::readRecord(1));
  bool opened = true;
  const auto run = testsupport::captureRun([&] {
    opened = vbephem::openTableOnPath(text::ShortString(""), text::ShortString("dblstars"));
  });
  EXPECT_FALSE(opened);
  EXPECT_EQ(run.out, "the filefirst.dbf seems to be not a dBase one.\n");
  EXPECT_TRUE(vbephem::tableOpen());
  EXPECT_EQ(vbephem::fieldValue(text::ShortString("MARK"), dbase::kTrimBoth).str(), "1");
}

}  // namespace
