// vbcatalog with hostile or careless input: the output naming the input,
// binary data, endless lines, orbits vbephem refuses, and what a replaced
// table keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/catalog_support.h"

namespace {

namespace fs = std::filesystem;
using catalogtest::readTable;
using catalogtest::runVbcatalog;
using testsupport::TempDir;

// Eleven columns, so a row appended to this header needs eleven fields. Rows for stars without an
// ADS number leave the second one empty, which is why they read "x,,1,1,...".
const std::string kHeader = "NAME,ADS,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER\n";
// ALPHA and DELTA are decimal degrees here, while the table holds thousandths: 101.287 is stored
// as 101287.
const std::string kRow = "Sirius,5423,101.287,-16.716,50.13,1994.57,0.5923,7.50,136.34,44.57,149.16\n";

// Counts the direct entries of the folder, subfolders and links included, so a leftover temporary
// file shows up as one entry too many.
std::size_t filesIn(const fs::path& dir) {
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  return files;
}

// Each output path leads to in.csv by another route. Comparing the two names as text would catch
// only the first case. The hard link has a path of its own and shares nothing but the file itself,
// so the identity of the file has to be compared.
TEST(VbcatalogInput, TheInputGivenAsTheOutputIsRefusedAndKept) {
  struct Case {
    const char* what;
    const char* output;
  };
  const Case cases[] = {
      {"the same name", "in.csv"},
      {"another path", "./sub/../in.csv"},
      {"a symbolic link", "link.dbf"},
      {"a hard link", "hard.dbf"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto input = dir.write("in.csv", kHeader + kRow);
    // The folder "sub" must exist, because the system looks up each part of "./sub/../in.csv"
    // before it steps back out of it.
    fs::create_directory(dir.path() / "sub");
    // A relative link target is resolved from the folder of the link, so "in.csv" is right
    // whatever the test's own working folder is.
    fs::create_symlink("in.csv", dir.path() / "link.dbf");
    fs::create_hard_link(input, dir.path() / "hard.dbf");
    const auto run = runVbcatalog({"in.csv", c.output}, dir.path());
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find("are the same file; no table written"), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(testsupport::readFile(input), kHeader + kRow) << c.what;
    // The four entries are in.csv, sub, link.dbf and hard.dbf.
    EXPECT_EQ(filesIn(dir.path()), 4u) << c.what;  // no temporary file either
  }
}

TEST(VbcatalogInput, BinaryDataAndEndlessLinesAreRefusedAtOnce) {
  std::string controls;
  // Every third byte is a control character from 0x01 to 0x08, which makes 1000 in 3000 bytes; the
  // others are capital letters. The range leaves out NUL, tab and line feed, so neither the NUL
  // check nor the line splitting can decide this case.
  for (int k = 0; k < 3000; ++k) controls += static_cast<char>(k % 3 == 0 ? 0x01 + k % 8 : 'A' + k % 26);
  struct Case {
    const char* what;
    std::string input;
    const char* says;
  };
  const Case cases[] = {
      {"a NUL byte at the start", std::string("\x03\x7E\x0C\x16\0\0\0\0", 8) + kHeader, "binary data (a NUL byte"},
      {"mostly control characters", controls, "binary data (1000 control characters in its first 3000 bytes)"},
      {"a NUL byte far down", kHeader + std::string(5000, '\n') + kRow + std::string(1, '\0') + kRow,
       "in.csv: line 5003 holds a NUL byte"},
      {"a line longer than 64 KiB", kHeader + kRow + std::string(70000, 'x') + "\n" + kRow,
       "in.csv: line 3 is longer than 65536 bytes"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("in.csv", c.input);
    // Any text will do as the old table, since it is only compared byte for byte afterwards.
    dir.write("dblstars.dbf", "the old table");
    const auto run = runVbcatalog({"in.csv"}, dir.path());
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.err.find(std::string(c.says)), std::string::npos) << c.what << ": " << run.err.substr(0, 300);
    EXPECT_NE(run.err.find("no table written"), std::string::npos) << c.what;
    // Refused at once: no line of it reported one by one.
    EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 2) << c.what << ": " << run.err.substr(0, 300);
    EXPECT_EQ(testsupport::readFile(dir.path() / "dblstars.dbf"), "the old table") << c.what;
  }
}

TEST(VbcatalogInput, AFolderIsRefused) {
  TempDir dir;
  fs::create_directory(dir.path() / "orbits");
  // The format is given outright, so each of the three readers is tried with a folder and must end
  // in the same message.
  for (const char* format : {"csv", "orb6", "dbf"}) {
    const auto run = runVbcatalog({"--format", format, "orbits"}, dir.path());
    EXPECT_EQ(run.status, 1) << format << ": " << run.err;
    EXPECT_EQ(run.err, "vbcatalog: orbits is a folder; no table written\n") << format;
  }
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

// Neither device reaches an end, so the refusal must come from the first data read. /dev/zero
// gives nothing but NUL bytes, and in random data one byte in 256 is NUL on average.
TEST(VbcatalogInput, AnEndlessDeviceEndsInARefusal) {
  if (!fs::exists("/dev/urandom") || !fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/urandom or /dev/zero";
  TempDir dir;
  for (const char* device : {"/dev/urandom", "/dev/zero"}) {
    const auto run = testsupport::runProgram(VBCATALOG_BINARY, {device}, dir.path(), 20);
    EXPECT_EQ(run.status, 1) << device << ": " << run.err.substr(0, 300);
    EXPECT_NE(run.err.find("binary data"), std::string::npos) << device << ": " << run.err.substr(0, 300);
  }
  EXPECT_EQ(filesIn(dir.path()), 0u);
}

TEST(VbcatalogInput, OrbitsVbephemRefusesAreReportedAndSkipped) {
  TempDir dir;
  // A period of zero is given both as "0" and as "0.000" because the value counts and not the
  // spelling. The eccentricity is tried on both sides of its range and at 1 itself; 0.9999 is
  // still below 1 and stays.
  dir.write("in.csv", kHeader + kRow +
                          "zero period,,1,1,0,2000,0.5,1,0,0,0\n"          // line 3
                          "zero days,,1,1,0.000,2000,0.5,1,0,0,0\n"        // line 4
                          "negative e,,1,1,10,2000,-0.01,1,0,0,0\n"        // line 5
                          "parabola,,1,1,10,2000,1,1,0,0,0\n"              // line 6
                          "hyperbola,,1,1,10,2000,1.5,1,0,0,0\n"           // line 7
                          "nearly one,,1,1,10,2000,0.9999,1,0,0,0\n");     // line 8: kept
  const auto run = runVbcatalog({"in.csv"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // The summary puts all five under the orbits vbephem refuses and none under the unreadable ones:
  // their numbers are well formed, only out of range.
  for (const char* says : {"in.csv:3: zero period: period \"0\" is 0, which vbephem refuses; orbit skipped",
                           "in.csv:4: zero days: period \"0.000\" is 0",
                           "in.csv:5: negative e: eccentricity \"-0.01\" is not from 0 to below 1",
                           "in.csv:6: parabola: eccentricity \"1\"", "in.csv:7: hyperbola: eccentricity \"1.5\"",
                           "2 orbits written to dblstars.dbf, 5 skipped (0 without all seven elements, "
                           "0 unreadable, 5 that vbephem refuses)"})
    EXPECT_NE(run.err.find(says), std::string::npos) << says << "\n" << run.err;
  const auto table = readTable(dir.path() / "dblstars.dbf");
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.value(1, "NAME"), "nearly one");
}

TEST(VbcatalogInput, AnAdsNumberWithLeadingZerosIsStoredAsTheNumber) {
  TempDir dir;
  // The ADS field has five characters. "05423" would fill it without a leading blank, and "00042"
  // would too, so the stored texts show whether the zeros were dropped.
  dir.write("in.csv", kHeader + "Sirius,05423,101.287,-16.716,50.13,1994.57,0.5923,7.50,136.34,44.57,149.16\n" +
                          "zeros,00042,1,1,10,2000,0.5,1,0,0,0\n");
  ASSERT_EQ(runVbcatalog({"in.csv"}, dir.path()).status, 0);
  const auto table = readTable(dir.path() / "dblstars.dbf");
  ASSERT_EQ(table.records.size(), 2u);
  EXPECT_EQ(table.text(0, "ADS"), " 5423");
  EXPECT_EQ(table.text(1, "ADS"), "   42");
  const auto lookup = testsupport::runVbephem({"ADS5423", "2020", "2021", "1"}, dir.path());
  EXPECT_NE(lookup.out.find("Sirius"), std::string::npos) << lookup.out;
}

TEST(VbcatalogInput, TheNoteOnMissingCoordinatesNamesWhatIsBlank) {
  // An empty field and a lone "." both count as missing. The orbit is still written, with status
  // 0, because the elements are complete without a position.
  const struct {
    const char *alpha, *delta, *says;
  } cases[] = {
      {"", "-16.716", "in.csv:2: x: no right ascension; ALPHA left blank (vbephem reads 0)\n"},
      {"101.287", ".", "in.csv:2: x: no declination; DELTA left blank (vbephem reads 0)\n"},
      {".", "", "in.csv:2: x: no coordinates; ALPHA and DELTA left blank (vbephem reads 0)\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("in.csv", kHeader + "x,," + c.alpha + "," + c.delta + ",50.13,1994.57,0.5923,7.50,136.34,44.57,149.16\n");
    const auto run = runVbcatalog({"in.csv"}, dir.path());
    EXPECT_EQ(run.status, 0) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.says << "\n" << run.err;
  }
}

TEST(VbcatalogTable, AReplacedTableKeepsItsPermissions) {
  // None of these modes is 0644, which a new file gets under the common umask 022, so a table that
  // merely took the default would fail here.
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
    TempDir dir;
    dir.write("in.csv", kHeader + kRow);
    const auto table = dir.write("dblstars.dbf", "the old table");
    fs::permissions(table, mode);
    ASSERT_EQ(runVbcatalog({"in.csv"}, dir.path()).status, 0);
    EXPECT_EQ(fs::status(table).permissions(), mode) << std::oct << static_cast<int>(mode);
    EXPECT_EQ(readTable(table).records.size(), 1u);
  }
}

}  // namespace
