// vborbit plot as a user runs it, in a directory of its own with the sample
// catalogue: the picture of Sirius with the example measures in each format,
// under its default name or the one given; and every refusal with its
// message and status, leaving no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/optional_tool.h"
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
       "vborbit: cannot write missing/sirius.svg: missing: No such file or directory\n"},
      {"a folder in the way", {"ADS5423", "-o", "taken.svg"}, 2,
       "vborbit: cannot write taken.svg: it is a folder, not a file, a pipe or a character device\n"},
      {"no measures file", {"ADS5423", "--measures", "none.csv"}, 2, "vborbit: none.csv cannot be read\n"},
      {"no measure in the file", {"ADS5423", "--measures", "header.csv"}, 2,
       "vborbit: no measure could be read from header.csv\n"},
      {"range backwards", {"ADS5423", "--from", "2030", "--to", "2020"}, 2, "vborbit: --to is before --from\n"},
      {"bad mark", {"ADS5423", "--mark", "soon"}, 2, "vborbit: --mark \"soon\""},
      {"size too small", {"ADS5423", "--size", "20"}, 2,
       "vborbit: --size \"20\": an SVG picture is 120 to 1440 pt wide (4.23 to 50.80 cm), given in points (241) or "
       "as a length (241pt, 8.5cm, 85mm, 3.35in)\n"},
      {"a length for a PNG", {"ADS5423", "-o", "s.png", "--size", "8.5cm"}, 2,
       "vborbit: --size \"8.5cm\": a PNG's size is its width in whole pixels, 200 to 4000\n"},
      {"no unit known", {"ADS5423", "-o", "s.pdf", "--size", "3pc"}, 2, "vborbit: --size \"3pc\": a PDF picture is"},
      {"empty size", {"ADS5423", "--size", ""}, 2, "vborbit: --size \"\": an SVG picture is"},
      {"unknown ticks", {"ADS5423", "--ticks", "months"}, 2, "--ticks: months not in {years,dates,phase}"},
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

// The value pdfinfo gives for key: what follows "key:" and blanks on its line.
std::string infoValue(const std::string& info, const std::string& key) {
  const std::size_t at = info.find("\n" + key + ":");
  if (at == std::string::npos) return {};
  const std::size_t start = info.find_first_not_of(' ', at + key.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}

// A PDF or SVG is a journal's column wide unless --size says otherwise, in
// points or a length; a PNG 800 pixels.
TEST(VborbitPlot, SizesInTheFormatsOwnUnit) {
  const struct {
    std::vector<std::string> args;
    std::string file, width;
  } cases[] = {
      {{"-o", "s.pdf"}, "s.pdf", "240.945"},
      {{"-o", "s.pdf", "--size", "85mm"}, "s.pdf", "240.945"},
      {{"-o", "s.pdf", "--size", "3.35in"}, "s.pdf", "241.2"},
      {{"-o", "s.pdf", "--size", "500"}, "s.pdf", "500"},
      {{"-o", "s.svg"}, "s.svg", "width=\"240.944882pt\""},
      {{"-o", "s.svg", "--size", "17cm"}, "s.svg", "width=\"481.889764pt\""},
      {{"-o", "s.png"}, "s.png", std::string("\0\0\x03\x20", 4)},
      {{"-o", "s.png", "--size", "300"}, "s.png", std::string("\0\0\x01\x2c", 4)},
  };
  for (const auto& c : cases) {
    const testsupport::TempDir dir;
    std::vector<std::string> args{"ADS5423", "--mark", "2027"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testsupport::RunResult r = runPlot(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path file = dir.path() / c.file;
    const std::string bytes = testsupport::readFile(file);
    if (c.file == "s.png") {
      EXPECT_EQ(bytes.substr(16, 4), c.width) << "the PNG's width";
    } else if (c.file == "s.svg") {
      EXPECT_NE(bytes.find(c.width), std::string::npos) << bytes.substr(0, 300);
    } else if (testsupport::usable("/usr/bin/pdfinfo", "poppler-utils", "the PDF's page read by pdfinfo")) {
      const testsupport::RunResult info = testsupport::runProgram("/usr/bin/pdfinfo", {file.string()}, dir.path());
      EXPECT_EQ(infoValue(info.out, "Page size").substr(0, c.width.size() + 3), c.width + " x ") << info.out;
    }
  }
}

// With --all-orbits every orbit of the pair is drawn and named in the
// legend; the other pairs the star names are not. The catalogue is made
// here by vbcatalog from two orbits of one pair (HO 276's, from the Sixth
// Catalog) and one of another.
TEST(VborbitPlot, AllOrbitsOfThePairWithTheirLegend) {
  const testsupport::TempDir dir;
  dir.write("orbits.csv",
            "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,GRADE,REF\n"
            "19598-0957,,HO 276,195947.49,-095726.2,9.741,1989.79,0.0110,0.2342,52.88,112.71,342.,2,Hrt1996a\n"
            "19598-0957,,HO 276,195947.49,-095726.2,4.895,1982.81,0.592,0.150,6.,147.,142.,2,Pbx2000b\n"
            "06451-1643,5423,Sirius,064508.92,-164258.0,50.1284,1994.5715,0.59142,7.4957,136.336,45.400,149.161,1,Bnd2017\n");
  const testsupport::RunResult made = testsupport::runProgram(VBCATALOG_BINARY, {"orbits.csv", "orbits.dbf"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const testsupport::RunResult r = testsupport::runProgram(
      VBORBIT_BINARY, {"plot", "--catalogue", "orbits.dbf", "HO 276", "--all-orbits", "--mark", "2027", "-o", "ho.svg"},
      dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Every orbit of the pair is drawn: no line says which one is used.
  EXPECT_EQ(r.err.find("orbits of HO 276 match"), std::string::npos) << r.err;
  const std::string svg = testsupport::readFile(dir.path() / "ho.svg");
  // The texts are text, so that the legend can be read from the file.
  EXPECT_NE(svg.find(">grade 2, Pbx2000b (record 2, P = 4.895 y)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">grade 2, Hrt1996a (record 1, P = 9.741 y)</text>"), std::string::npos);
  EXPECT_EQ(svg.find("Bnd2017"), std::string::npos);
  // Asked for by its record, the same.
  const testsupport::RunResult byRecord = testsupport::runProgram(
      VBORBIT_BINARY, {"plot", "--catalogue", "orbits.dbf", "--record", "1", "--all-orbits", "--mark", "2027", "-o", "r.svg"},
      dir.path());
  ASSERT_EQ(byRecord.status, 0) << byRecord.err;
  const std::string asked = testsupport::readFile(dir.path() / "r.svg");
  EXPECT_NE(asked.find(">grade 2, Hrt1996a (record 1, P = 9.741 y)</text>"), std::string::npos);
  EXPECT_NE(asked.find(">grade 2, Pbx2000b (record 2, P = 4.895 y)</text>"), std::string::npos);
  EXPECT_LT(asked.find("Hrt1996a (record 1"), asked.find("Pbx2000b (record 2")) << "the chosen orbit first";
  // Without it, one orbit and no legend.
  const testsupport::RunResult one = testsupport::runProgram(
      VBORBIT_BINARY, {"plot", "--catalogue", "orbits.dbf", "HO 276", "--mark", "2027", "-o", "one.svg"}, dir.path());
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(testsupport::readFile(dir.path() / "one.svg").find("(record 1"), std::string::npos);
}

// A period under a year is named in days, as it was published (MKT 4 of
// the Sixth Catalog: 31.387 d, which vbcatalog holds as 17 digits of
// years), and a semi-axis of milliarcseconds in them.
TEST(VborbitPlot, AShortPeriodIsNamedInDays) {
  const testsupport::TempDir dir;
  dir.write("orbits.csv",
            "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,P_UNIT,PERIAS_T,T_UNIT,ECCEN,SEMIAX,A_UNIT,INCLIN,NODE,LNGPER,GRADE,REF\n"
            "02095+3459,,MKT 4,020932.52,+345914.6,31.387,d,47729.07,d,0.440,8.02,m,129.9,64.9,298.1,1,MkT1995\n"
            // a period of years given in days, a semi-axis whose thousandfold is no double
            "00000+0000,,TST 1,000000.00,+000000.0,3848.8,d,47729.07,d,0.3,4.65,m,60,64.9,298.1,9,Tst2000\n");
  const testsupport::RunResult made = testsupport::runProgram(VBCATALOG_BINARY, {"orbits.csv", "orbits.dbf"}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const testsupport::RunResult r = testsupport::runProgram(
      VBORBIT_BINARY, {"plot", "--catalogue", "orbits.dbf", "MKT 4", "-o", "m.svg"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = testsupport::readFile(dir.path() / "m.svg");
  // Its axes are in milliarcseconds, and so is its semi-axis in the title.
  EXPECT_NE(svg.find("P = 31.387 d   a = 8.02 mas"), std::string::npos) << svg.substr(0, 2000);
  const testsupport::RunResult tst = testsupport::runProgram(
      VBORBIT_BINARY, {"plot", "--catalogue", "orbits.dbf", "TST 1", "-o", "t.svg"}, dir.path());
  ASSERT_EQ(tst.status, 0) << tst.err;
  const std::string t = testsupport::readFile(dir.path() / "t.svg");
  // 3848.8 d is 10.538 y (365.242198781 d a year), in years as it is over a year.
  EXPECT_NE(t.find("P = 10.538 y   a = 4.65 mas"), std::string::npos) << t.substr(0, 2000);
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
