// vborbit fit as a user runs it: the built program in a directory of its
// own, on files of measures made here from known elements by the tests' own
// solver with Gaussian errors of the σ each row gives. Its JSON and CSV are
// read back by Python's json and csv modules.
#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/optional_tool.h"
#include "tests/support/program_run.h"
#include "tests/support/noise.h"
#include "tests/support/thiele_innes.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

const char* const kPython = "/usr/bin/python3";

RunResult runFit(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> all{"fit"};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram(VBORBIT_BINARY, all, dir.path());
}

// P, T0, e, a, i, Ω, ω.
constexpr double kTruth[7] = {18, 2003.4, 0.45, 1.2, 55, 35, 200};
constexpr double kSigmaTheta = 0.8, kSigmaRho = 0.015;

// A file of count measures over revolutions periods of kTruth, with their
// σ; then, where asked, a row left out by use 0 and a row that cannot be read.
std::string measuresFile(int count, double revolutions, bool extraRows) {
  testsupport::Noise noise(42);
  std::ostringstream out;
  out.precision(17);
  out << "# made from known elements\nepoch,theta,rho,sigma_theta,sigma_rho,use\n";
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(1995 + noise.uniform() * revolutions * kTruth[0]);
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kTruth, t);
    long double theta = std::fmod(p.theta + kSigmaTheta * noise.normal() + 360, 360.0L);
    out << t << ',' << static_cast<double>(theta) << ',' << static_cast<double>(p.rho + kSigmaRho * noise.normal()) << ','
        << kSigmaTheta << ',' << kSigmaRho << ",1\n";
  }
  if (extraRows) out << "2001.5,10,9.9,1,0.01,0\n2002.5,ten,1,,,\n";
  return out.str();
}

TEST(VborbitFit, FindsTheElementsInEveryFormat) {
  TempDir dir;
  dir.write("m.csv", measuresFile(40, 2.2, true));
  const RunResult json = runFit({"m.csv", "--format", "json"}, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.err.find("m.csv:44: "), std::string::npos) << json.err;  // the row that cannot be read
  dir.write("fit.json", json.out);
  // Each element within four of its σ of the truth (angles and T0 to the
  // nearest turn), the covariance a symmetric 7 × 7 whose diagonal is σ².
  const RunResult check = testsupport::runProgram(
      kPython,
      {"-c",
       "import json, math, sys\n"
       "j = json.load(open('fit.json'))\n"
       "truth = [float(x) for x in sys.argv[1:8]]\n"
       "print(j['count'], j['left_out'], j['freedom'], j['errors_scaled'], len(j['covariance']))\n"
       "for k, name in enumerate(j['order']):\n"
       "    v, s = j['elements'][name], j['element_errors'][name]\n"
       "    d = v - truth[k]\n"
       "    if k == 1: d -= truth[0] * round(d / truth[0])\n"
       "    if k >= 5: d -= 360 * round(d / 360)\n"
       "    c = j['covariance']\n"
       "    ok = abs(d) <= 4 * s and math.isclose(c[k][k], s * s, rel_tol=1e-9) and "
       "all(c[k][m] == c[m][k] for m in range(7)) and j['correlation'][k][k] == 1\n"
       "    print(name, 'ok' if ok else 'off by %g, sigma %g' % (d, s))\n",
       "18", "2003.4", "0.45", "1.2", "55", "35", "200"},
      dir.path());
  EXPECT_EQ(check.out,
            "40 1 73 False 7\nperiod_y ok\nperiastron_epoch ok\neccentricity ok\nsemiaxis_arcsec ok\n"
            "inclination_deg ok\nnode_deg ok\nperiastron_longitude_deg ok\n")
      << check.err;

  const RunResult csv = runFit({"m.csv", "--format", "csv"}, dir);
  ASSERT_EQ(csv.status, 0) << csv.err;
  dir.write("fit.csv", csv.out);
  const RunResult rows = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv\n"
       "rows = list(csv.reader(open('fit.csv')))\n"
       "blank = rows.index([])\n"
       "print(' '.join(r[0] + ':' + r[3] for r in rows[:blank]))\n"
       "table = rows[blank + 1:]\n"
       "print(','.join(table[0]), len(table) - 1, ' '.join(r[-1] or '-' for r in table[1:] if r[-1]))\n"},
      dir.path());
  EXPECT_EQ(rows.out,
            "quantity:unit period_y:y periastron_epoch:y eccentricity: semiaxis_arcsec:arcsec inclination_deg:deg "
            "node_deg:deg periastron_longitude_deg:deg chi2: count: freedom: reduced_chi2: rms_theta_deg:deg "
            "rms_rho_arcsec:arcsec loss: loss_sum: nodes: flips: outliers: clip: flips_corrected:line "
            "flips_left_out:line outliers_left_out:line\n"
            "epoch,theta,rho,sigma_theta,sigma_rho,use,theta_calc_deg,rho_calc_arcsec,o_c_theta_deg,o_c_rho_arcsec,"
            "o_c_distance_arcsec,flag 41 unused\n")
      << rows.err;

  const RunResult text = runFit({"m.csv"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* piece : {"orbit fitted to m.csv: 40 measures (1 left out by their use column)", "\nP  = 18.",
                            "\n\u03c9  = ", "N = 40   \u03bd = 2N \u2212 7 = 73", "errors from the measures' sigma_theta",
                            "\u03a9 + 180\u00b0 with \u03c9 + 180\u00b0", "\ncorrelations:\n"})
    EXPECT_NE(text.out.find(piece), std::string::npos) << piece << "\n" << text.out;
}

TEST(VborbitFit, RefusesWhatFixesNoOrbitWithStatusTwo) {
  TempDir dir;
  dir.write("seven.csv", measuresFile(7, 1.5, true));
  dir.write("m.csv", measuresFile(30, 1.5, false));
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"seven.csv"}, "vborbit: seven.csv: 7 measures to fit; seven elements need at least 8\n"},
      {{"m.csv", "--period", "30:10"}, "vborbit: --period 30:10: the periods must be finite, with 0 < MIN < MAX"},
      {{"m.csv", "--period", "ten"}, "vborbit: --period takes MIN:MAX"},
      {{"m.csv", "--period", "0.0001:1000"},
       "vborbit: --period 0.0001:1000 asks for too wide a search for 30 measures over this span: a MIN of "},
      {{"missing.csv"}, "missing.csv"},
      {{}, "vborbit: no MEASURES file given\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = runFit(c.args, dir);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_TRUE(r.out.empty()) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(VborbitFit, WarnsOfAnArcShorterThanThePeriod) {
  TempDir dir;
  dir.write("arc.csv", measuresFile(30, 0.6, false));
  const RunResult r = runFit({"arc.csv"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("less than one revolution was seen"), std::string::npos) << r.err;
}

// The seven elements of the orbit STAR names in catalogue, as vborbit's
// JSON gives them (read by Python's json), in the order P, T0, e, a, i, Ω, ω.
std::array<double, 7> catalogueElements(const std::string& catalogue, const std::string& star, const TempDir& dir) {
  const RunResult ephem = testsupport::runProgram(
      VBORBIT_BINARY, {"ephem", star, "--catalogue", catalogue, "--format", "json", "--at", "2000"}, dir.path());
  EXPECT_EQ(ephem.status, 0) << ephem.err;
  dir.write("star.json", ephem.out);
  const RunResult read = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\n"
       "e = json.load(open('star.json'))['star']['elements']\n"
       "print(*(repr(e[k]) for k in ['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec', "
       "'inclination_deg', 'node_deg', 'periastron_longitude_deg']))\n"},
      dir.path());
  std::array<double, 7> el{};
  std::istringstream in(read.out);
  for (double& x : el) in >> x;
  EXPECT_TRUE(in) << read.out << read.err;
  return el;
}

// count measures of the orbit el at random epochs over revolutions periods
// from 1990, placed by the tests' own solver with Gaussian errors of σθ
// (degrees) and σρ (arcseconds), which the rows give.
std::string measuresOf(const std::array<double, 7>& el, int count, double revolutions, double sigmaTheta,
                       double sigmaRho, const std::string& comment) {
  testsupport::Noise noise(314159);
  std::ostringstream out;
  out.precision(17);
  out << "# " << comment << "\nepoch,theta,rho,sigma_theta,sigma_rho\n";
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(1990 + noise.uniform() * revolutions * el[0]);
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(el.data(), t);
    const long double theta = std::fmod(p.theta + sigmaTheta * noise.normal() + 360, 360.0L);
    out << t << ',' << static_cast<double>(theta) << ',' << static_cast<double>(p.rho + sigmaRho * noise.normal()) << ','
        << sigmaTheta << ',' << sigmaRho << '\n';
  }
  return out.str();
}

// A Python check of fit.json against the elements given after it: each
// element's distance from them in the fit's σ (angles and T0 to the nearest
// turn and revolution, the node taken with ω from 0 to 180° as the fit
// gives it), "ok" where within limit σ.
const char* const kWithinSigmas =
    "import json, sys\n"
    "j = json.load(open(sys.argv[1]))\n"
    "limit = float(sys.argv[2])\n"
    "el = [float(x) for x in sys.argv[3:10]]\n"
    "if el[5] % 360 >= 180: el[5] -= 180; el[6] += 180\n"
    "for k, name in enumerate(j['order']):\n"
    "    v, s = j['elements'][name], j['element_errors'][name]\n"
    "    d = v - el[k]\n"
    "    if k == 1: d -= el[0] * round(d / el[0])\n"
    "    if k >= 4: d -= 360 * round(d / 360)\n"
    "    print(name, 'ok' if abs(d) <= limit * s else 'off by %.2f sigma' % (d / s), file=sys.stderr)\n"
    "    print(name, 'ok' if abs(d) <= limit * s else 'off')\n";

std::vector<std::string> withElements(std::vector<std::string> args, const std::array<double, 7>& el) {
  for (const double x : el) {
    std::ostringstream t;
    t.precision(17);
    t << x;
    args.push_back(t.str());
  }
  return args;
}

const char* const kAllOk = "period_y ok\nperiastron_epoch ok\neccentricity ok\nsemiaxis_arcsec ok\ninclination_deg ok\n"
                           "node_deg ok\nperiastron_longitude_deg ok\n";

TEST(VborbitFit, StartsFromACatalogueOrbitOrElementsAndWritesARowThatVbcatalogReads) {
  // Measures of 70 Oph made from the sample catalogue's orbit: the grid,
  // the catalogue's orbit as a start (STAR) and the same elements given by
  // --elements find one minimum.
  TempDir dir;
  const std::string sample = VBEPHEM_BUILD_DIR "/dblstars.dbf";
  const std::array<double, 7> el = catalogueElements(sample, "70 Oph", dir);
  dir.write("m.csv", measuresOf(el, 40, 1.3, 0.5, 0.02, "made from the sample's orbit of 70 Oph, with noise"));
  std::string elements;
  for (const std::string& x : withElements({}, el)) elements += (elements.empty() ? "" : ",") + x;
  const std::vector<std::vector<std::string>> runs = {
      {"m.csv", "--format", "json"},
      {"m.csv", "70 Oph", "--catalogue", sample, "--format", "json", "--catalogue-row", "row.csv"},
      {"m.csv", "--elements", elements, "--format", "json"}};
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const RunResult r = runFit(runs[k], dir);
    ASSERT_EQ(r.status, 0) << r.err;
    dir.write("fit" + std::to_string(k) + ".json", r.out);
  }
  const RunResult same = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\n"
       "fits = [json.load(open('fit%d.json' % k)) for k in range(3)]\n"
       "print([f['start'] is None for f in fits], [f['nodes'] > 100000 for f in fits])\n"
       "for f in fits[1:]:\n"
       "    print(abs(f['chi2'] - fits[0]['chi2']) <= 1e-6 * fits[0]['chi2'],\n"
       "          all(abs(f['elements'][n] - fits[0]['elements'][n]) <= "
       "1e-3 * fits[0]['element_errors'][n] for n in f['order']))\n"},
      dir.path());
  EXPECT_EQ(same.out, "[True, False, False] [True, False, False]\nTrue True\nTrue True\n") << same.err;
  {
    const RunResult check =
        testsupport::runProgram(kPython, withElements({"-c", kWithinSigmas, "fit1.json", "4"}, el), dir.path());
    EXPECT_EQ(check.out, kAllOk) << check.err;
  }

  // The row through vbcatalog; the table's orbit then puts the measures'
  // epochs where the fit put them, digit for digit.
  const RunResult convert = testsupport::runProgram(VBCATALOG_BINARY, {"--format", "csv", "row.csv", "fit.dbf"}, dir.path());
  ASSERT_EQ(convert.status, 0) << convert.err;
  EXPECT_NE(convert.err.find("1 orbits written"), std::string::npos) << convert.err;
  // The star's place comes with it from the catalogue, as the table holds it.
  if (testsupport::pythonUsable("dbfread", "python3-dbfread", "the row's place read by dbfread")) {
    const RunResult place = testsupport::runProgram(
      kPython,
      {"-c",
       "import dbfread, sys\n"
       "fit = next(iter(dbfread.DBF('fit.dbf')))\n"
       "star = [r for r in dbfread.DBF(sys.argv[1]) if r['NAME'].strip() == '70 Oph'][0]\n"
       "print(fit['ALPHA'] == star['ALPHA'] != 0, fit['DELTA'] == star['DELTA'] != 0,\n"
       "      fit.get('HD') == star.get('HD'), fit.get('HIP') == star.get('HIP'))",
       sample},
      dir.path());
    EXPECT_EQ(place.out, "True True True True\n") << place.err;
  }
  // Errors so small that their shortest text has an exponent are written
  // without one, which vbcatalog reads.
  dir.write("exact.csv", measuresOf(el, 30, 1.3, 1e-9, 1e-11, "made from the sample's orbit of 70 Oph, all but exact"));
  const RunResult exact = runFit({"exact.csv", "70 Oph", "--catalogue", sample, "--catalogue-row", "exact-row.csv"}, dir);
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(testsupport::readFile(dir.path() / "exact-row.csv").find("e-"), std::string::npos);
  const RunResult exactTable =
      testsupport::runProgram(VBCATALOG_BINARY, {"--format", "csv", "exact-row.csv", "exact.dbf"}, dir.path());
  EXPECT_EQ(exactTable.status, 0) << exactTable.err;

  // The picture of a fit from STAR: the catalogue's orbit beside the fit,
  // each named in the legend, on a page a journal column wide (8.5 cm).
  const RunResult both = runFit({"m.csv", "70 Oph", "--catalogue", sample, "--plot", "both.svg"}, dir);
  ASSERT_EQ(both.status, 0) << both.err;
  const std::string svg = testsupport::readFile(dir.path() / "both.svg");
  EXPECT_NE(svg.find("width=\"240.944882pt\""), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find(">this fit</text>"), std::string::npos);
  EXPECT_NE(svg.find(", Pbx2000 (record 11, P = 88.38 y)</text>"), std::string::npos);
  const RunResult epochs = testsupport::runProgram(
      kPython,
      {"-c", "import json\nprint(' '.join('--at ' + repr(r['epoch']) for r in json.load(open('fit1.json'))['residuals']))"},
      dir.path());
  std::vector<std::string> ephem{"ephem", "--record", "1", "--catalogue", "fit.dbf", "--equinox", "orbit", "--format", "csv"};
  std::istringstream words(epochs.out);
  for (std::string w; words >> w;) ephem.push_back(w);
  const RunResult places = testsupport::runProgram(VBORBIT_BINARY, ephem, dir.path());
  ASSERT_EQ(places.status, 0) << places.err;
  dir.write("places.csv", places.out);
  const RunResult agree = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv, json\n"
       "fit = json.load(open('fit1.json'))['residuals']\n"
       "rows = list(csv.DictReader(open('places.csv')))\n"
       "print(len(rows), sum(float(r['theta_deg']) == f['theta_calc_deg'] and "
       "float(r['rho_arcsec']) == f['rho_calc_arcsec'] for r, f in zip(rows, fit)))\n"},
      dir.path());
  EXPECT_EQ(agree.out, "40 40\n") << agree.err;
}

TEST(VborbitFit, SaysTheLossFlipsAndOutliersAndDrawsTheFit) {
  TempDir dir;
  std::string m = measuresFile(40, 2.2, false);
  // Line 8's θ turned by 180°, line 15's ρ off by 0.3″ (20 σρ).
  std::istringstream in(m);
  std::string out, line;
  for (int k = 1; std::getline(in, line); ++k) {
    if (k == 8 || k == 15) {
      std::vector<std::string> f;
      std::istringstream cells(line);
      for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
      if (k == 8) f[1] = std::to_string(std::fmod(std::stod(f[1]) + 180, 360.0));
      if (k == 15) f[2] = std::to_string(std::stod(f[2]) + 0.3);
      line = f[0] + ',' + f[1] + ',' + f[2] + ',' + f[3] + ',' + f[4] + ',' + f[5];
    }
    out += line + '\n';
  }
  dir.write("m.csv", out);
  const struct {
    std::vector<std::string> args;
    std::vector<const char*> says;
  } cases[] = {
      {{"m.csv"},
       {"loss: least squares\n", "probable quadrant flips corrected (\u03b8 + 180\u00b0): line 8\n",
        "outliers beyond 5 times their error left out: line 15\n", "\n38 measures\n"}},
      {{"m.csv", "--loss", "huber", "--flips", "leave-out"},
       {"loss: Huber's, squares up to 2\u03c3\n", "probable quadrant flips left out: line 8\n", "left out: line 15\n"}},
      {{"m.csv", "--loss", "cauchy", "--outliers", "keep", "--clip", "30"},
       {"loss: Cauchy's", "outliers beyond 30 times their error kept (--outliers keep)\n"}},
  };
  for (const auto& c : cases) {
    const RunResult r = runFit(c.args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* piece : c.says) EXPECT_NE(r.out.find(piece), std::string::npos) << piece << "\n" << r.out;
    // Every measure's row with resid's flag.
    EXPECT_NE(r.out.find("  flip\n"), std::string::npos) << r.out;
  }
  const RunResult json = runFit({"m.csv", "--format", "json", "--loss", "huber"}, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  dir.write("fit.json", json.out);
  const RunResult fields = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\nj = json.load(open('fit.json'))\n"
       "print(j['loss'], j['flips'], j['outliers'], j['clip'], j['handled'], len(j['residuals']),\n"
       "      [r['line'] for r in j['residuals'] if r['flag']], j['summary']['count'])\n"},
      dir.path());
  EXPECT_EQ(fields.out,
            "huber correct leave-out 5 [{'line': 8, 'done': 'flips_corrected'}, {'line': 15, 'done': "
            "'outliers_left_out'}] 40 [8, 15] 40\n")
      << fields.err;
  {
    const RunResult check = testsupport::runProgram(
        kPython, withElements({"-c", kWithinSigmas, "fit.json", "4"}, {18, 2003.4, 0.45, 1.2, 55, 35, 200}), dir.path());
    EXPECT_EQ(check.out, kAllOk) << check.err;
  }

  // The picture, through vborbit-plot as vborbit plot makes it.
  const RunResult plot = runFit({"m.csv", "--plot", "fit.svg"}, dir);
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_NE(plot.out.find("orbit fitted to m.csv"), std::string::npos);
  const std::filesystem::path svg = dir.path() / "fit.svg";
  ASSERT_TRUE(std::filesystem::exists(svg));
  EXPECT_GT(std::filesystem::file_size(svg), 1000u);
  const RunResult badName = runFit({"m.csv", "--plot", "fit.gif"}, dir);
  EXPECT_EQ(badName.status, 2);
  EXPECT_NE(badName.err.find("cannot tell the format of fit.gif"), std::string::npos) << badName.err;
}

// 7.6 revolutions among 60 measures: the default range, from the
// sampling, holds the period and the fit finds it; a --period that misses
// it gives no orbit without saying that the range searched is at fault.
TEST(VborbitFit, FitsManyRevolutionsByDefaultAndSaysARangeThatMissesTheOrbit) {
  TempDir dir;
  const std::array<double, 7> el{5, 2010.3, 0.4, 1.2, 60, 120, 250};
  dir.write("m.csv", measuresOf(el, 60, 7.6, 0.5, 0.01, "made from known elements, 7.6 revolutions"));
  const RunResult fit = runFit({"m.csv", "--format", "json"}, dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err, "");
  dir.write("fit.json", fit.out);
  const RunResult check =
      testsupport::runProgram(kPython, withElements({"-c", kWithinSigmas, "fit.json", "4"}, el), dir.path());
  EXPECT_EQ(check.out, kAllOk) << check.err;
  const RunResult missed = runFit({"m.csv", "--period", "10:40"}, dir);
  EXPECT_NE(missed.err.find("(10.00 to 40.00 y)"), std::string::npos) << missed.err;
  if (missed.status == 0) {
    EXPECT_NE(missed.err.find("the orbit does not fit the measures"), std::string::npos) << missed.err;
  }
}

TEST(VborbitFit, WarnsOfAFaceOnOrbitAndRefusesTwoStarts) {
  TempDir dir;
  dir.write("faceon.csv", measuresOf({12, 2001, 0.3, 1, 0.5, 40, 100}, 40, 2, 0.5, 0.01, "nearly face-on"));
  const RunResult r = runFit({"faceon.csv"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("of a face-on orbit: \u03a9 and \u03c9 are fixed only as their sum"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("warning: i = "), std::string::npos) << r.out;
  dir.write("edgeon.csv", measuresOf({12, 2001, 0.3, 1, 90, 40, 100}, 40, 2, 0.5, 0.01, "edge-on"));
  const RunResult edge = runFit({"edgeon.csv"}, dir);
  ASSERT_EQ(edge.status, 0) << edge.err;
  EXPECT_NE(edge.err.find("of an edge-on orbit"), std::string::npos) << edge.err;
  const RunResult both = runFit({"faceon.csv", "70 Oph", "--elements", "1,2000,0,1,1,1,1"}, dir);
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("STAR and --elements are two starts"), std::string::npos) << both.err;
  const RunResult badElements = runFit({"faceon.csv", "--elements", "1,2,3"}, dir);
  EXPECT_EQ(badElements.status, 2);
  EXPECT_NE(badElements.err.find("--elements \"1,2,3\" is not the seven elements"), std::string::npos) << badElements.err;
}

TEST(VborbitFit, RecoversAPublishedOrbitOfTheOrbitsFileWithinItsErrors) {
  // Measures made here, with noise, from the published orbit of eta CrB
  // (STF 1937 AB, grade 1) of the Sixth Catalog's orbits file as vbcatalog
  // converts it: not observations. The fit without a start finds those
  // elements within three of its σ.
  const std::filesystem::path orbits = VBEPHEM_SOURCE_DIR "/../shared/data/orb6/orb6orbits.txt";
  if (!std::filesystem::exists(orbits)) {
    if (std::getenv("VBEPHEM_REQUIRE_ORB6") != nullptr) FAIL() << "no copy of the Sixth Orbit Catalog at " << orbits;
    GTEST_SKIP() << "no copy of the Sixth Orbit Catalog at " << orbits;
  }
  TempDir dir;
  const RunResult convert = testsupport::runProgram(VBCATALOG_BINARY, {orbits.string(), "orb6.dbf"}, dir.path());
  ASSERT_EQ(convert.status, 0) << convert.err;
  const std::array<double, 7> el = catalogueElements("orb6.dbf", "eta CrB", dir);
  EXPECT_EQ(el[0], 41.556);  // the orbits file's period of STF 1937 AB (Wolfe, Sion and Irwin 2006)
  dir.write("m.csv", measuresOf(el, 50, 1.5, 0.5, 0.005,
                                "made from the published orbit of eta CrB (orb6orbits.txt) with Gaussian noise"));
  const RunResult fit = runFit({"m.csv", "--format", "json"}, dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  dir.write("fit.json", fit.out);
  const RunResult check =
      testsupport::runProgram(kPython, withElements({"-c", kWithinSigmas, "fit.json", "3"}, el), dir.path());
  EXPECT_EQ(check.out, kAllOk) << check.err;
}

}  // namespace

namespace {

// A short arc corrects a published orbit: 10 measures over 15 % of the
// sample's orbit of 70 Oph, its node 2° on and a 3 % larger, fitted with
// P, T0, e and a of the catalogue held; the output says which were held,
// gives them without errors and counts ν of the others alone.
TEST(VborbitFit, HoldsTheElementsFixNamesAtTheStartsValues) {
  TempDir dir;
  const std::string sample = VBEPHEM_BUILD_DIR "/dblstars.dbf";
  const std::array<double, 7> published = catalogueElements(sample, "70 Oph", dir);
  std::array<double, 7> truth = published;
  truth[5] += 2;
  dir.write("arc.csv", measuresOf(truth, 10, 0.15, 0.5, 0.02, "made from 70 Oph's orbit, its node 2 degrees on"));
  const RunResult json =
      runFit({"arc.csv", "70 Oph", "--catalogue", sample, "--fix", "P,T0,e,a", "--format", "json"}, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  dir.write("fit.json", json.out);
  const RunResult run = testsupport::runProgram(
      kPython,
      withElements({"-c",
                    "import json, sys\n"
                    "j = json.load(open('fit.json'))\n"
                    "start = [float(x) for x in sys.argv[1:8]]\n"
                    "held = ['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec']\n"
                    "print(j['fixed'] == held, j['freedom'] == 2 * 10 - 3)\n"
                    "print(all(j['elements'][k] == start[n] and j['element_errors'][k] == 0 "
                    "for n, k in enumerate(held)))\n"
                    "print(all(j['element_errors'][k] > 0 for k in j['order'] if k not in held))\n"
                    "d = (j['elements']['node_deg'] - start[5] - 2) % 180\n"
                    "print(min(d, 180 - d) <= 3 * j['element_errors']['node_deg'])\n"},
                   published),
      dir.path());
  EXPECT_EQ(run.out, "True True\nTrue\nTrue\nTrue\n") << run.err << json.out.substr(0, 2000);
  const RunResult text = runFit({"arc.csv", "70 Oph", "--catalogue", sample, "--fix", "P,T0,e,a"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("\nheld at the start's values: P, T0, e, a\n"), std::string::npos) << text.out;
  char period[32];
  *std::to_chars(period, period + sizeof period - 1, published[0]).ptr = '\0';
  EXPECT_NE(text.out.find("\nP  = " + std::string(period) + " y (held)\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\u03bd = 2N \u2212 3 = 17 "), std::string::npos) << text.out;

  const struct {
    std::vector<std::string> args;
    const char* says;
  } refused[] = {
      {{"arc.csv", "--fix", "P"}, "vborbit: --fix holds elements at the start's values: give STAR or --elements"},
      {{"arc.csv", "70 Oph", "--catalogue", sample, "--fix", "P,Q"},
       "vborbit: --fix \"P,Q\": \"Q\" is none of the elements P, T0, e, a, i, node, omega\n"},
      {{"arc.csv", "70 Oph", "--catalogue", sample, "--fix", "e,node,e"}, "vborbit: --fix \"e,node,e\" names e twice\n"},
      {{"arc.csv", "70 Oph", "--catalogue", sample, "--fix", "P,T0,e,a,i,\u03a9,omega"},
       "holds all seven elements: nothing is left to fit"},
  };
  for (const auto& c : refused) {
    const RunResult r = runFit(c.args, dir);
    EXPECT_EQ(r.status, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
}

}  // namespace

namespace {

// A third of the measures wild by 20° in θ: the fit says them, by their
// lines, and fits Cauchy's loss in place of least squares; --outliers
// leave-out, given, leaves them out however many.
TEST(VborbitFit, SaysManyWildMeasuresAndLeavesThemOutWhereAsked) {
  TempDir dir;
  const std::array<double, 7> el{12, 2001, 0.3, 1, 50, 40, 100};
  std::istringstream made(measuresOf(el, 60, 2, 0.5, 0.01, "made, each third measure 20 degrees off"));
  std::ostringstream wild;
  std::string wildLines;
  int line = 0;
  for (std::string row; std::getline(made, row);) {
    ++line;
    const std::size_t comma = row.find(',');
    if (line > 2 && line % 3 == 0) {
      const std::size_t next = row.find(',', comma + 1);
      const double theta = std::fmod(std::stod(row.substr(comma + 1, next - comma - 1)) + 20, 360);
      row = row.substr(0, comma + 1) + std::to_string(theta) + row.substr(next);
      wildLines += (wildLines.empty() ? "" : ", ") + std::to_string(line);
    }
    wild << row << '\n';
  }
  dir.write("wild.csv", wild.str());
  const RunResult robust = runFit({"wild.csv"}, dir);
  ASSERT_EQ(robust.status, 0) << robust.err;
  EXPECT_NE(robust.err.find("20 of the 60 measures stand off the first orbit as flips or outliers (lines " + wildLines +
                            "), too many to be that: none was corrected or left out, and the orbit was fitted with "
                            "Cauchy's loss"),
            std::string::npos)
      << robust.err;
  EXPECT_NE(robust.out.find("\nloss: Cauchy's, squares up to 2\u03c3\n"), std::string::npos) << robust.out;
  const RunResult forced = runFit({"wild.csv", "--outliers", "leave-out"}, dir);
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_NE(forced.out.find("\nloss: least squares\n"), std::string::npos) << forced.out;
  EXPECT_NE(forced.out.find(" times their error left out: lines " + wildLines + "\n"), std::string::npos) << forced.out;
  EXPECT_EQ(forced.err, "");
}

}  // namespace

namespace {

// Errors given half of what the measures scatter by: χ²/ν of some 4, far
// beyond chance for ν = 73, is warned of (an alias of the period comes out
// at 5 to 10 as well); the errors as they are give none.
TEST(VborbitFit, WarnsOfAChiSquareFarAboveTheMeasuresOwnErrors) {
  TempDir dir;
  const std::array<double, 7> el{12, 2001, 0.3, 1, 50, 40, 100};
  const std::string honest = measuresOf(el, 40, 1.5, 1.0, 0.02, "made with the errors they give");
  std::string halved = honest;
  for (std::size_t at; (at = halved.find(",1,0.02\n")) != std::string::npos;) halved.replace(at, 8, ",0.5,0.01\n");
  ASSERT_NE(halved, honest);
  dir.write("honest.csv", honest);
  dir.write("halved.csv", halved);
  const RunResult fine = runFit({"honest.csv"}, dir), poor = runFit({"halved.csv"}, dir);
  ASSERT_EQ(fine.status, 0) << fine.err;
  ASSERT_EQ(poor.status, 0) << poor.err;
  EXPECT_EQ(fine.err.find("does not fit the measures"), std::string::npos) << fine.err;
  EXPECT_NE(poor.err.find(": the orbit does not fit the measures within their sigma_theta and sigma_rho"),
            std::string::npos)
      << poor.err;
  EXPECT_NE(poor.out.find("\nwarning: \u03c7\u00b2/\u03bd = "), std::string::npos) << poor.out;
}

}  // namespace
