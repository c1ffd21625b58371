// vborbit resid, fit and plot --measures as a user runs them, on one set of
// measures written here in every format from its documented layout (CSV,
// WDS records, INT4 lines, an ORBIT input file, an orbitize! table): each
// reads the same measures, so each gives the CSV file's O - C and fitted
// elements, and each refuses its bad line by file and line. The JSON is
// read back by Python's json module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/fixed_columns.h"
#include "tests/support/noise.h"
#include "tests/support/program_run.h"
#include "tests/support/thiele_innes.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::columnsLine;

const char* const kPython = "/usr/bin/python3";

RunResult vborbit(std::vector<std::string> args, const TempDir& dir) {
  return testsupport::runProgram(VBORBIT_BINARY, args, dir.path());
}

// P, T0, e, a, i, Ω, ω.
constexpr double kTruth[7] = {18, 2003.4, 0.45, 1.2, 55, 35, 200};
constexpr double kSigma = 0.01;  // the positional error, arcseconds
constexpr double kDegreesPerRadian = 57.295779513082320876798;

// A measure as every format can write it: epoch to 3 decimals, θ to 1, ρ
// to 3 (the WDS records' columns hold no more).
struct Made {
  std::string epoch, theta, rho;
};

std::string fixed(double x, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

std::vector<Made> madeMeasures(int count) {
  testsupport::Noise noise(7);
  std::vector<Made> made;
  for (int k = 0; k < count; ++k) {
    const double t = 1995 + 2.0 * kTruth[0] * (k + 0.5) / count;
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kTruth, t);
    const double rho = p.rho + kSigma * static_cast<double>(noise.normal());
    const double theta = std::fmod(p.theta + kSigma / p.rho * kDegreesPerRadian * static_cast<double>(noise.normal()) + 360, 360);
    made.push_back({fixed(t, 3), fixed(theta, 1), fixed(rho, 3)});
  }
  return made;
}

// The measures in each format, with one line that cannot be read (its line
// number below) and, where the format holds them, a radial velocity.
struct Written {
  const char* file;
  std::string bytes;
  long badLine;
};

std::vector<Written> everyFormat(const std::vector<Made>& made, bool errors) {
  std::string csv = std::string("epoch,theta,rho") + (errors ? ",err" : "") + "\n";
  std::string orbit = "Object:  MADE 1\nRA:      12.0\nDec:     10.0\nC made for the test\n";
  std::string orbitize = "# made for the test\nepoch,object,sep,sep_err,pa,pa_err\n";
  std::string wds =
      "WDS Coordinate Discovery        Epoch    PA     SEP    N  Aperture, Method and Observer\n"
      "-------------- -------------  --------  ------ ------  -  ---------------------------------\n";
  std::string int4 = columnsLine({{1, "120000.00+100000.0"}, {21, "MADE 1"}, {105, "12000+1000"}});
  for (const Made& m : made) {
    const double rho = std::stod(m.rho);
    csv += m.epoch + "," + m.theta + "," + m.rho + (errors ? "," + fixed(kSigma, 2) : "") + "\n";
    orbit += "  " + m.epoch + "  " + m.theta + "  " + m.rho + "  " + fixed(kSigma, 2) + " I1\n";
    // MJD of the Besselian year, to a millionth of a day.
    const double mjd = 2415020.31352 - 2400000.5 + (std::stod(m.epoch) - 1900) * 365.242198781;
    char row[160];
    std::snprintf(row, sizeof row, "%.9f,1,%.0f,%.0f,%s,%.17g\n", mjd, rho * 1000, kSigma * 1000, m.theta.c_str(),
                  kSigma / rho * kDegreesPerRadian);
    orbitize += row;
    wds += columnsLine({{1, "12000+1000"}, {16, "MAD   1"}, {31, m.epoch}, {41, m.theta}, {48, m.rho}, {56, "1"},
                        {59, "40 S  Test"}});
    int4 += columnsLine({{3, m.epoch}, {15, m.theta}, {23, m.rho}, {33, "1.0 S Tst2020"}});
  }
  const long lines = static_cast<long>(made.size());
  csv += "2001.5,abc,1\n";
  orbit += "  56000.5  -3.2  0.3 Va COR\n  2001.5  abc  0.5  0.01 I1\n";
  orbitize += "51000.5,0,,,,\n";  // a row that gives nothing
  wds += columnsLine({{1, "12000+1000"}, {16, "MAD   1"}, {31, "2001.500"}, {41, "abc"}, {48, "0.500"}});
  int4 += columnsLine({{3, "2001.5000"}, {15, "abc"}, {23, "0.5"}});
  return {{"m.csv", csv, lines + 2},
          {"m.inp", orbit, lines + 6},
          {"orbitize.csv", orbitize, lines + 3},
          {"m.wds", wds, lines + 3},
          {"m.int4", int4, lines + 2}};
}

// The technique errors that weight the WDS records as the others are weighted.
const char* const kTechniques = "code,sigma_rho\nS,0.01\n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// Prints what script makes of each JSON file, one file a line.
RunResult jsonValues(const TempDir& dir, const std::string& script, const std::vector<std::string>& files) {
  std::vector<std::string> args = {"-c", "import json, sys\nfor f in sys.argv[1:]:\n    j = json.load(open(f))\n" + script};
  args.insert(args.end(), files.begin(), files.end());
  return testsupport::runProgram(kPython, args, dir.path());
}

TEST(VborbitFormats, ResidGivesEveryFormatTheCsvFilesResiduals) {
  TempDir dir;
  dir.write("techniques.csv", kTechniques);
  std::vector<std::string> jsons;
  for (const Written& w : everyFormat(madeMeasures(12), true)) {
    dir.write(w.file, w.bytes);
    const RunResult r = vborbit({"resid", "ADS5423", w.file, "--catalogue", VBORBIT_SAMPLE_CATALOGUE, "--equinox",
                                 "orbit", "--format", "json", "--technique-errors", "techniques.csv"},
                                dir);
    ASSERT_EQ(r.status, 0) << w.file << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string(w.file) + ":" + std::to_string(w.badLine) + ": "), std::string::npos)
        << w.file << "\n" << r.err;
    dir.write(std::string(w.file) + ".json", r.out);
    jsons.push_back(std::string(w.file) + ".json");
    if (std::string(w.file) == "m.inp") {
      EXPECT_NE(r.err.find("m.inp: 1 radial velocity read and not compared (vborbit resid does not give O-C of radial "
                           "velocities yet)"),
                std::string::npos)
          << r.err;
    }
  }
  // Every format's O - C of each measure as the CSV file's, within a
  // thousandth of a milliarcsecond (orbitize!'s epochs come through MJD).
  const RunResult values = jsonValues(
      dir,
      "    print(len(j['residuals']), ' '.join('%.6f %.9f' % (m['o_c_theta_deg'], m['o_c_rho_arcsec'])\n"
      "                                       for m in j['residuals']))",
      jsons);
  ASSERT_EQ(values.status, 0) << values.err;
  const std::vector<std::string> lines = linesOf(values.out);
  ASSERT_EQ(lines.size(), jsons.size()) << values.out;
  EXPECT_EQ(lines[0].substr(0, 3), "12 ") << lines[0];
  for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k], lines[0]) << jsons[k];
}

#ifdef VBEPHEM_WITH_FIT
TEST(VborbitFormats, FitGivesEveryFormatTheCsvFilesOrbit) {
  TempDir dir;
  dir.write("techniques.csv", kTechniques);
  const std::vector<Made> made = madeMeasures(30);
  // INT4 gives no errors: its orbit is the one of the CSV file without them.
  std::vector<Written> formats = everyFormat(made, true);
  Written unweighted = everyFormat(made, false)[0];
  unweighted.file = "unweighted.csv";
  formats.push_back(unweighted);
  std::vector<std::string> jsons;
  for (const Written& w : formats) {
    dir.write(w.file, w.bytes);
    const RunResult r =
        vborbit({"fit", w.file, "--format", "json", "--technique-errors", "techniques.csv"}, dir);
    ASSERT_EQ(r.status, 0) << w.file << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string(w.file) + ":" + std::to_string(w.badLine) + ": "), std::string::npos)
        << w.file << "\n" << r.err;
    dir.write(std::string(w.file) + ".json", r.out);
    jsons.push_back(std::string(w.file) + ".json");
  }
  const RunResult values = jsonValues(
      dir,
      "    print(j['count'], j['errors_scaled'], ' '.join('%.5g' % j['elements'][k] for k in j['order']))",
      jsons);
  ASSERT_EQ(values.status, 0) << values.err;
  const std::vector<std::string> lines = linesOf(values.out);
  ASSERT_EQ(lines.size(), formats.size()) << values.out;
  EXPECT_EQ(lines[0].substr(0, 9), "30 False ") << lines[0];
  for (const std::size_t k : {1, 2, 3}) EXPECT_EQ(lines[k], lines[0]) << jsons[k];
  EXPECT_EQ(lines[4], lines[5]) << "INT4 and the CSV file without errors";
  EXPECT_EQ(lines[5].substr(0, 8), "30 True ") << lines[5];
  // And the orbit is the one the measures were made from, each element
  // within four of its errors (T0 to the nearest revolution).
  const RunResult truth = jsonValues(
      dir,
      "    truth = [18, 2003.4, 0.45, 1.2, 55, 35, 200]\n"
      "    d = [j['elements'][k] - t for k, t in zip(j['order'], truth)]\n"
      "    d[1] -= 18 * round(d[1] / 18)\n"
      "    print(all(abs(dk) <= 4 * j['element_errors'][k] for dk, k in zip(d, j['order'])))",
      {jsons[0]});
  EXPECT_EQ(truth.out, "True\n") << truth.err << testsupport::readFile(dir.path() / jsons[0]);
}
#endif

TEST(VborbitFormats, PlotDrawsEveryFormatsMeasures) {
  TempDir dir;
  dir.write("techniques.csv", kTechniques);
  for (const Written& w : everyFormat(madeMeasures(12), true)) {
    dir.write(w.file, w.bytes);
    const RunResult r = vborbit({"plot", "ADS5423", "--catalogue", VBORBIT_SAMPLE_CATALOGUE, "--measures", w.file,
                                 "-o", "p.svg", "--technique-errors", "techniques.csv"},
                                dir);
    ASSERT_EQ(r.status, 0) << w.file << "\n" << r.err;
    EXPECT_NE(r.err.find(std::string(w.file) + ":" + std::to_string(w.badLine) + ": "), std::string::npos) << r.err;
    const std::string svg = testsupport::readFile(dir.path() / "p.svg");
    EXPECT_NE(svg.find("12 measures (position angles for the equinox of date)"), std::string::npos) << w.file;
    EXPECT_EQ(svg.find(std::string(w.file)), std::string::npos) << w.file;  // the caption names no file
  }
}

TEST(VborbitFormats, TheFormatMayBeNamedAndTheTechniqueErrorsReplaced) {
  TempDir dir;
  const std::vector<Written> formats = everyFormat(madeMeasures(12), true);
  dir.write("orbit.txt", formats[1].bytes);
  dir.write("bad-techniques.csv", "code,sigma_rho\nS,0.01\nM,-1\n");
  const std::vector<std::string> resid = {"resid", "ADS5423", "orbit.txt", "--catalogue", VBORBIT_SAMPLE_CATALOGUE};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = resid;
    args.insert(args.end(), more.begin(), more.end());
    return vborbit(args, dir);
  };
  EXPECT_EQ(with({}).status, 0);
  EXPECT_EQ(with({"--measures-format", "orbit"}).status, 0);
  const struct {
    std::vector<std::string> options;
    const char* message;
  } refused[] = {
      {{"--measures-format", "csv"}, "vborbit: orbit.txt: the header names no epoch column"},
      {{"--measures-format", "xml"}, "--measures-format"},
      {{"--technique-errors", "none.csv"}, "vborbit: --technique-errors none.csv cannot be read"},
      {{"--technique-errors", "bad-techniques.csv"},
       "vborbit: --technique-errors bad-techniques.csv: line 3: sigma_rho \"-1\" is no number above 0"},
  };
  for (const auto& c : refused) {
    const RunResult r = with(c.options);
    EXPECT_EQ(r.status, 2) << c.options.back();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
