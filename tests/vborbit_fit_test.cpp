// vborbit fit as a user runs it: the built program in a directory of its
// own, on files of measures made here from known elements by the tests' own
// solver with Gaussian errors of the σ each row gives. Its JSON and CSV are
// read back by Python's json and csv modules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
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
  std::mt19937_64 engine(42);
  const auto uniform = [&] { return (static_cast<long double>(engine() >> 11) + 0.5L) / 9007199254740992.0L; };
  const auto normal = [&] {
    const long double u = uniform(), v = uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.141592653589793238462643383279502884L * v);
  };
  std::ostringstream out;
  out.precision(17);
  out << "# made from known elements\nepoch,theta,rho,sigma_theta,sigma_rho,use\n";
  for (int k = 0; k < count; ++k) {
    const double t = static_cast<double>(1995 + uniform() * revolutions * kTruth[0]);
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kTruth, t);
    long double theta = std::fmod(p.theta + kSigmaTheta * normal() + 360, 360.0L);
    out << t << ',' << static_cast<double>(theta) << ',' << static_cast<double>(p.rho + kSigmaRho * normal()) << ','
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
       "    v, s = j['elements'][name]['value'], j['elements'][name]['error']\n"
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
            "40 1 73 False 7\nperiod ok\nperiastron_time ok\neccentricity ok\nsemiaxis ok\ninclination ok\nnode ok\n"
            "periastron_longitude ok\n")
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
            "quantity:unit period:y periastron_time:year eccentricity: semiaxis:arcsec inclination:deg node:deg "
            "periastron_longitude:deg chi2: count: freedom: reduced_chi2: rms_theta:deg rms_rho:arcsec loss: "
            "loss_sum: nodes: flips: outliers: clip: flips_corrected:line flips_left_out:line "
            "outliers_left_out:line\n"
            "epoch,theta,rho,sigma_theta,sigma_rho,use,theta_calc,rho_calc,o_c_theta,o_c_rho,o_c_distance,flag 41 "
            "unused\n")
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
      {{"m.csv", "--period", "0.001:1000"}, "vborbit: --period 0.001:1000 asks for more than 2000 periods"},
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

}  // namespace
