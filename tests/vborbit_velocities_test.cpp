// vborbit with radial velocities, as a user runs it: a double-lined pair's
// measures and velocities made here from known elements (the tests' own
// solver and the velocities of the stated conventions, computed in Python
// apart from the program) fitted with --rv and --parallax; the fit's JSON
// read back by ephem --orbit --rv and by resid --orbit; velocities alone;
// and the files and options that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/noise.h"
#include "tests/support/program_run.h"
#include "tests/support/thiele_innes.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

const char* const kPython = "/usr/bin/python3";

RunResult vborbit(const std::vector<std::string>& args, const TempDir& dir) {
  return testsupport::runProgram(VBORBIT_BINARY, args, dir.path());
}

// P, T0, e, a, i, Ω, ω (B's): Ω beyond 180°, which measures alone give as
// 70°; K1, K2, γ (km/s).
constexpr double kTruth[7] = {12, 2001.0, 0.4, 0.5, 60, 250, 60};
constexpr double kK1 = 8, kK2 = 10, kGamma = -3;

// The velocity of the stated conventions, in Python: V_A = γ − K1 (cos(ν +
// ω) + e cos ω), V_B = γ + K2 (...), ν from Kepler's equation by Newton.
const char* const kVelocityPython =
    "import math\n"
    "def shape(P, T0, e, w, t):\n"
    "    M = 2 * math.pi * (((t - T0) / P) % 1)\n"
    "    E = math.pi\n"
    "    for _ in range(100): E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))\n"
    "    nu = 2 * math.atan2(math.sqrt(1 + e) * math.sin(E / 2), math.sqrt(1 - e) * math.cos(E / 2))\n"
    "    w = math.radians(w)\n"
    "    return math.cos(nu + w) + e * math.cos(w)\n";

// Measures (CSV) and velocities (CSV of Julian dates, two instruments) of
// kTruth with Gaussian noise.
struct Files {
  std::string measures, velocities;
};
Files madeFiles() {
  testsupport::Noise noise(9);
  std::ostringstream m, v;
  m.precision(17), v.precision(17);
  m << "epoch,theta,rho,sigma_theta,sigma_rho\n";
  for (int k = 0; k < 30; ++k) {
    const double t = static_cast<double>(1990 + noise.uniform() * 24);
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kTruth, t);
    const double sigmaTheta = 0.01 / p.rho * 180 / 3.141592653589793;
    m << t << ',' << std::fmod(p.theta + static_cast<double>(sigmaTheta * noise.normal()) + 360, 360.0) << ','
      << p.rho + static_cast<double>(0.01 * noise.normal()) << ',' << sigmaTheta << ",0.01\n";
  }
  // The velocities come from Python below; here their epochs.
  v << "jd\n";
  for (int k = 0; k < 40; ++k) v << static_cast<double>(2448000 + noise.uniform() * 7300) << '\n';
  return {m.str(), v.str()};
}

}  // namespace

class VborbitVelocities : public ::testing::Test {
 protected:
  void SetUp() override {
    const Files f = madeFiles();
    dir.write("m.csv", f.measures);
    dir.write("epochs.csv", f.velocities);
    // jd, rv, rv_err, component, instrument: A and B at each epoch, the
    // second half by ELODIE 1.5 km/s above.
    const RunResult made = testsupport::runProgram(
        kPython,
        {"-c", std::string(kVelocityPython) +
                   "import random, sys\n"
                   "random.seed(4)\n"
                   "P, T0, e, w, k1, k2, g = (float(x) for x in sys.argv[1:8])\n"
                   "jds = [float(x) for x in open('epochs.csv').read().split()[1:]]\n"
                   "out = open('v.csv', 'w')\n"
                   "out.write('jd,rv,rv_err,component,instrument\\n')\n"
                   "for n, jd in enumerate(jds):\n"
                   "    t = 2000.0 + (jd - 2451544.5333981) / 365.242198781\n"
                   "    s = shape(P, T0, e, w, t)\n"
                   "    inst, off = ('CfA', 0) if n < 20 else ('ELODIE', 1.5)\n"
                   "    out.write('%r,%r,0.4,A,%s\\n' % (jd, g - k1 * s + off + random.gauss(0, 0.4), inst))\n"
                   "    out.write('%r,%r,0.4,B,%s\\n' % (jd, g + k2 * s + off + random.gauss(0, 0.4), inst))\n",
         std::to_string(kTruth[0]), std::to_string(kTruth[1]), std::to_string(kTruth[2]), std::to_string(kTruth[6]),
         std::to_string(kK1), std::to_string(kK2), std::to_string(kGamma)},
        dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
  }
  TempDir dir;
};

TEST_F(VborbitVelocities, FitGivesTheNodeTheMassesAndAFileEphemReadsBack) {
  const RunResult fit = vborbit({"fit", "m.csv", "--rv", "v.csv", "--parallax", "50,0.5", "--format", "json"}, dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  dir.write("fit.json", fit.out);
  // Ω of the truth in 0-360°, the elements, K1, K2, γ and the offset
  // within 3σ of the truth; the derived quantities each with an error.
  const RunResult check = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\n"
       "j = json.load(open('fit.json'))\n"
       "e, s, v = j['elements'], j['element_errors'], j['velocity_orbit']\n"
       "def near(x, t, sigma): return abs(x - t) <= 3 * sigma\n"
       "print(near(e['node_deg'], 250, s['node_deg']), near(e['periastron_longitude_deg'], 60, "
       "s['periastron_longitude_deg']),\n"
       "      near(v['k1_kms'], 8, v['k1_error_kms']), near(v['k2_kms'], 10, v['k2_error_kms']),\n"
       "      near(v['gamma_kms'], -3, v['gamma_error_kms']),\n"
       "      [(o['instrument'], near(o['offset_kms'], 1.5, o['error_kms'])) for o in v['offsets']],\n"
       "      sorted(k for k, d in v['derived'].items() if d['error'] > 0) == sorted(v['derived']),\n"
       "      len(j['velocity_residuals']), v['order'][7:], len(v['covariance']))\n"},
      dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out,
            "True True True True True [('ELODIE', True)] True 80 ['k1_kms', 'k2_kms', 'gamma_kms', "
            "'offset_kms ELODIE'] 11\n");

  // ephem --rv: V_A and V_B of the fitted orbit as the conventions give
  // them, computed in Python from the fit's elements.
  const RunResult eph = vborbit({"ephem", "--orbit", "fit.json", "--rv", "--from", "2000", "--step", "0.7", "--to",
                                 "2012", "--format", "csv"}, dir);
  ASSERT_EQ(eph.status, 0) << eph.err;
  dir.write("eph.csv", eph.out);
  const RunResult same = testsupport::runProgram(
      kPython,
      {"-c", std::string(kVelocityPython) +
                 "import csv, json\n"
                 "j = json.load(open('fit.json'))\n"
                 "e, v = j['elements'], j['velocity_orbit']\n"
                 "rows = list(csv.DictReader(open('eph.csv')))\n"
                 "worst = 0\n"
                 "for r in rows:\n"
                 "    s = shape(e['period_y'], e['periastron_epoch'], e['eccentricity'], "
                 "e['periastron_longitude_deg'], float(r['epoch']))\n"
                 "    worst = max(worst, abs(float(r['v_a_kms']) - (v['gamma_kms'] - v['k1_kms'] * s)),\n"
                 "                abs(float(r['v_b_kms']) - (v['gamma_kms'] + v['k2_kms'] * s)))\n"
                 "print(len(rows), list(rows[0]), worst < 1e-9)\n"},
      dir.path());
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "18 ['epoch', 'rho_arcsec', 'theta_deg', 'v_a_kms', 'v_b_kms'] True\n");

  // resid --orbit: every velocity's O − C, the observed less the computed,
  // the computed as ephem gives it at the velocity's epoch.
  const RunResult resid = vborbit({"resid", "--orbit", "fit.json", "m.csv", "--rv", "v.csv", "--format", "json"}, dir);
  ASSERT_EQ(resid.status, 0) << resid.err;
  dir.write("resid.json", resid.out);
  const RunResult oc = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\n"
       "j = json.load(open('resid.json'))\n"
       "f = json.load(open('fit.json'))\n"
       "r = j['velocity_residuals']\n"
       "print(len(j['residuals']), len(r), all(abs(x['rv_kms'] - x['rv_calc_kms'] - x['rv_residual_kms']) < 1e-12 "
       "for x in r),\n"
       "      [(x['rv_calc_kms'], x['epoch']) for x in r[:1]] == [(y['rv_calc_kms'], y['epoch']) for y in "
       "f['velocity_residuals'][:1]])\n"},
      dir.path());
  ASSERT_EQ(oc.status, 0) << oc.err;
  EXPECT_EQ(oc.out, "30 80 True True\n");
}

TEST_F(VborbitVelocities, TextSaysTheConventionsAndVelocitiesAloneGiveASpectroscopicOrbit) {
  const RunResult text = vborbit({"fit", "m.csv", "--rv", "v.csv"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* said :
       {"\u03a9 is given from 0 to 360\u00b0: the velocities tell the ascending node", "velocities positive receding",
        "omega is B's (omega_A = omega_B + 180 deg)", "\u03c9_A = \u03c9_B + 180\u00b0 = ", "M1 sin\u00b3i = ",
        "\u03d6 orbital = ", "offset of ELODIE = "})
    EXPECT_NE(text.out.find(said), std::string::npos) << said << "\n" << text.out;
  // The velocities alone: P, e and ω, no a, i or Ω, no masses but M sin³i.
  const RunResult aloneText = vborbit({"fit", "v.csv"}, dir);
  ASSERT_EQ(aloneText.status, 0) << aloneText.err;
  EXPECT_NE(aloneText.out.find("\na, i, \u03a9 not fitted: velocities alone fix none of them\n\u03c9  = "),
            std::string::npos)
      << aloneText.out;
  EXPECT_EQ(aloneText.out.find("\u03a9 is given from 0 to 360"), std::string::npos);
  const RunResult alone = vborbit({"fit", "v.csv", "--format", "json"}, dir);
  ASSERT_EQ(alone.status, 0) << alone.err;
  dir.write("alone.json", alone.out);
  const RunResult check = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\n"
       "j = json.load(open('alone.json'))\n"
       "e, s, v = j['elements'], j['element_errors'], j['velocity_orbit']\n"
       "print(v['spectroscopic_only'], abs(e['period_y'] - 12) < 3 * s['period_y'], s['semiaxis_arcsec'], "
       "s['inclination_deg'], s['node_deg'], 'm1_msun' in v['derived'], 'm1_sin3i_msun' in v['derived'])\n"},
      dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "True True 0 0 0 False True\n");
}

TEST_F(VborbitVelocities, BadFilesAndOptionsAreRefused) {
  dir.write("bad_rv.csv", "jd,rv,rv_err,component\n2450000.5,3.1,0.4,A\n2450001.5,x,0.4,B\n");
  dir.write("bad_component.csv", "jd,rv,rv_err,component\n2450000.5,3.1,0.4,A\n2450001.5,2.0,0.4,C\n");
  dir.write("none.csv", "epoch,theta,rho\n2000,10,1\n");
  const RunResult plain = vborbit({"fit", "m.csv", "--format", "json"}, dir);
  ASSERT_EQ(plain.status, 0);
  dir.write("plain.json", plain.out);
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"fit", "m.csv", "--rv", "bad_rv.csv"}, "vborbit: --rv bad_rv.csv:3: rv \"x\" is no number"},
      {{"fit", "m.csv", "--rv", "bad_component.csv"}, "vborbit: --rv bad_component.csv:3: component \"C\" is neither"},
      {{"fit", "m.csv", "--rv", "none.csv"}, "vborbit: --rv none.csv holds no radial velocity"},
      {{"fit", "m.csv", "--rv", "missing.csv"}, "missing.csv cannot be read"},
      {{"fit", "m.csv", "--rv", "v.csv", "--parallax", "-3,1"}, "--parallax takes P,SIGMA"},
      {{"fit", "m.csv", "--parallax", "50,1"}, "--parallax gives the masses of a fit with radial velocities"},
      {{"ephem", "--orbit", "plain.json", "--rv", "--at", "2001"}, "is the orbit of a fit without radial velocities"},
      {{"ephem", "--elements", "12,2001,0.4,0.5,60,250,60", "--rv", "--at", "2001"}, "--rv gives the velocities of"},
  };
  for (const auto& c : cases) {
    const RunResult r = vborbit(c.args, dir);
    EXPECT_EQ(r.status, 2) << c.args[3] << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// fit --rv-plot draws every velocity beside the curves; without
// velocities there is nothing to draw.
TEST_F(VborbitVelocities, FitDrawsTheVelocityCurve) {
  const RunResult fit = vborbit({"fit", "m.csv", "--rv", "v.csv", "--rv-plot", "rv.svg"}, dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  const std::string svg = testsupport::readFile(dir.path() / "rv.svg");
  std::size_t circles = 0;
  for (std::size_t at = 0; (at = svg.find("<circle", at)) != std::string::npos; ++at) ++circles;
  EXPECT_EQ(circles, 80u);
  EXPECT_NE(svg.find(">radial velocities of the orbit fitted to m.csv</text>"), std::string::npos);
  const RunResult none = vborbit({"fit", "m.csv", "--rv-plot", "none.svg"}, dir);
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("--rv-plot draws the velocities of a fit with radial velocities"), std::string::npos)
      << none.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.svg"));
}
