// vborbit plot as a user runs it, in a directory of its own with the sample
// catalogue: the picture of Sirius with the example measures in each format,
// under its default name or the one given; and every refusal with its
// message and status, leaving no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kMeasures = std::string(VBEPHEM_SOURCE_DIR) + "/data/sirius-measures.csv";

testsupport::RunResult runPlot(std::vector<std::string> args, const fs::path& dir) {
  args.insert(args.begin(), {"plot", "--catalogue", VBORBIT_SAMPLE_CATALOGUE});
  return testsupport::runProgram(VBORBIT_BINARY, args, dir);
}

std::set<std::string> filesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(VborbitPlot, DrawsSiriusWithTheExampleMeasuresInEveryFormat) {
  const struct {
    std::vector<std::string> args;
    std::string file, start;
  } cases[] = {
      {{"ADS5423", "--measures", kMeasures}, "ADS5423.svg", "<?xml"},  // the default name
      {{"  ADS 5423   "}, "ADS_5423.svg", "<?xml"},                    // of the star without the blanks around it
      {{"ADS5423", "--measures", kMeasures, "-o", "sirius.png", "--size", "400"}, "sirius.png", "\x89PNG\r\n\x1a\n"},
      {{"--mark", "2030", "--mark", "2040-06-01", "sirius", "-o", "sirius.pdf"}, "sirius.pdf", "%PDF-"},
      {{"--record", "2", "--from", "1990", "--to", "2000"}, "record_2.svg", "<?xml"},
  };
  for (const auto& c : cases) {
    const testsupport::TempDir dir;
    const testsupport::RunResult r = runPlot(c.args, dir.path());
    EXPECT_EQ(r.status, 0) << c.file << ": " << r.err;
    EXPECT_EQ(r.out, c.file + "\n");
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{c.file}) << "nothing but the picture";
    const std::string bytes = testsupport::readFile(dir.path() / c.file);
    EXPECT_EQ(bytes.substr(0, c.start.size()), c.start) << c.file;
  }
}

TEST(VborbitPlot, BadInputIsRefusedAndLeavesNoFile) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"unknown star", {"Nosuchstar"}, 1, "vborbit: no orbit in the catalogue matches \"Nosuchstar\"\n"},
      {"unknown extension", {"ADS5423", "-o", "sirius.jpg"}, 2,
       "vborbit: cannot tell the format of sirius.jpg: its name must end in .svg, .png or .pdf\n"},
      {"missing folder", {"ADS5423", "-o", "missing/sirius.svg"}, 2,
       "vborbit: cannot create a temporary file in missing: No such file or directory\n"},
      {"a folder in the way", {"ADS5423", "-o", "taken.svg"}, 2, "vborbit: cannot rename the new file to taken.svg: "},
      {"no measures file", {"ADS5423", "--measures", "none.csv"}, 2, "vborbit: none.csv cannot be read\n"},
      {"no measure in the file", {"ADS5423", "--measures", "header.csv"}, 2,
       "vborbit: no measure could be read from header.csv\n"},
      {"range backwards", {"ADS5423", "--from", "2030", "--to", "2020"}, 2, "vborbit: --to is before --from\n"},
      {"bad mark", {"ADS5423", "--mark", "soon"}, 2, "vborbit: --mark \"soon\""},
      {"size too small", {"ADS5423", "--size", "20"}, 2, "--size: Value 20 not in range 200 to 4000"},
  };
  for (const auto& c : cases) {
    const testsupport::TempDir dir;
    dir.write("bad.csv", "epoch,theta,rho\n2001,100,3\n2002,abc,3\n\n2003,100,-1\n");
    dir.write("header.csv", "epoch,theta,rho\n");
    fs::create_directory(dir.path() / "taken.svg");
    const std::set<std::string> before = filesIn(dir.path());
    const testsupport::RunResult r = runPlot(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.name;
    EXPECT_EQ(filesIn(dir.path()), before) << c.name << ": no file left behind";
  }
}

// Rows that hold no measure are said and skipped, as resid does, and the
// rest drawn.
TEST(VborbitPlot, BadRowsAreSkippedAndTheRestDrawn) {
  const testsupport::TempDir dir;
  dir.write("bad.csv", "epoch,theta,rho\n2001,100,3\n2002,abc,3\n\n2003,100,-1\n");
  const testsupport::RunResult r = runPlot({"ADS5423", "--measures", "bad.csv", "-o", "p.svg"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "p.svg\n");
  // What begins standard error: a sanitizer's build adds its own report after it.
  const std::string said =
      "bad.csv:3: theta \"abc\" is no number; row skipped\n"
      "bad.csv:5: rho \"-1\" is no separation (a number, 0 or more); row skipped\n";
  EXPECT_EQ(r.err.substr(0, said.size()), said);
  EXPECT_TRUE(fs::exists(dir.path() / "p.svg"));
}

// The drawing library is vborbit's alone: vbephem needs nothing at run time
// beyond the C++ runtime.
// Only vborbit-plot, which vborbit runs for its pictures, loads the drawing
// library: vbephem and every other subcommand of vborbit start without it.
TEST(VborbitPlot, OnlyThePicturesLinkTheDrawingLibrary) {
  if (!fs::exists("/usr/bin/ldd")) GTEST_SKIP() << "no ldd";
  const testsupport::TempDir dir;
  for (const char* program : {VBEPHEM_BINARY, VBORBIT_BINARY}) {
    const testsupport::RunResult ldd = testsupport::runProgram("/usr/bin/ldd", {program}, dir.path());
    // A statically linked program loads no library at all; ldd says so and fails.
    const bool isStatic = (ldd.out + ldd.err).find("not a dynamic executable") != std::string::npos;
    ASSERT_TRUE(ldd.status == 0 || isStatic) << program << ldd.out << ldd.err;
    EXPECT_EQ(ldd.out.find("libcairo"), std::string::npos) << program << ldd.out;
  }
  const testsupport::RunResult plot = testsupport::runProgram("/usr/bin/ldd", {VBORBIT_PLOT_BINARY}, dir.path());
  EXPECT_NE(plot.out.find("libcairo"), std::string::npos) << "the check itself sees cairo where it is linked";
}

}  // namespace
