// vborbit sample with radial velocities, as a user runs it: a double-lined
// pair's measures (placed by the tests' own solver) and velocities (the
// stated conventions, computed in Python apart from the program) sampled
// with --rv; the truth of K1, K2, γ and of Ω beyond 180° inside the 95 %
// intervals, the medians beside fit --rv's elements within its errors, the
// summary's intervals those Python's own quantiles give of the CSV, the
// same samples in any number of threads; and the refusals.
#include <gtest/gtest.h>

#include <cmath>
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
// 70°; K1, K2, γ (km/s), and ELODIE 1.5 km/s above CfA.
constexpr double kTruth[7] = {12, 2001.0, 0.4, 0.5, 60, 250, 60};

// Measures of kTruth with Gaussian noise of 0.01″, as CSV.
std::string madeMeasures() {
  testsupport::Noise noise(9);
  std::ostringstream m;
  m.precision(17);
  m << "epoch,theta,rho,sigma_theta,sigma_rho\n";
  for (int k = 0; k < 30; ++k) {
    const double t = static_cast<double>(1990 + noise.uniform() * 24);
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kTruth, t);
    const double sigmaTheta = 0.01 / p.rho * 180 / 3.141592653589793;
    m << t << ',' << std::fmod(p.theta + static_cast<double>(sigmaTheta * noise.normal()) + 360, 360.0) << ','
      << p.rho + static_cast<double>(0.01 * noise.normal()) << ',' << sigmaTheta << ",0.01\n";
  }
  return m.str();
}

// V_A = γ − K1 (cos(ν + ω) + e cos ω), V_B = γ + K2 (...), ν from Kepler's
// equation by Newton: A and B at 40 Julian dates, the second half by ELODIE.
const char* const kVelocities =
    "import math, random\n"
    "P, T0, e, w, k1, k2, g = 12, 2001.0, 0.4, 60, 8, 10, -3\n"
    "def shape(t):\n"
    "    M = 2 * math.pi * (((t - T0) / P) % 1)\n"
    "    E = math.pi\n"
    "    for _ in range(100): E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))\n"
    "    nu = 2 * math.atan2(math.sqrt(1 + e) * math.sin(E / 2), math.sqrt(1 - e) * math.cos(E / 2))\n"
    "    return math.cos(nu + math.radians(w)) + e * math.cos(math.radians(w))\n"
    "random.seed(4)\n"
    "out = open('v.csv', 'w')\n"
    "out.write('jd,rv,rv_err,component,instrument\\n')\n"
    "for n in range(40):\n"
    "    jd = 2448000 + random.random() * 7300\n"
    "    s = shape(2000.0 + (jd - 2451544.5333981) / 365.242198781)\n"
    "    inst, off = ('CfA', 0) if n < 20 else ('ELODIE', 1.5)\n"
    "    out.write('%r,%r,0.4,A,%s\\n' % (jd, g - k1 * s + off + random.gauss(0, 0.4), inst))\n"
    "    out.write('%r,%r,0.4,B,%s\\n' % (jd, g + k2 * s + off + random.gauss(0, 0.4), inst))\n";

}  // namespace

class VborbitSampleVelocities : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("m.csv", madeMeasures());
    const RunResult made = testsupport::runProgram(kPython, {"-c", kVelocities}, dir.path());
    ASSERT_EQ(made.status, 0) << made.err;
  }
  TempDir dir;
  const std::vector<std::string> sample{"sample", "m.csv", "--rv", "v.csv", "--samples", "2000", "--steps", "3000",
                                        "--seed", "5"};
};

TEST_F(VborbitSampleVelocities, SamplesHoldTheTruthAndAgreeWithTheFit) {
  std::vector<std::string> args = sample;
  for (const char* a : {"--format", "json", "--threads", "1", "-o", "s.csv"}) args.emplace_back(a);
  const RunResult summary = vborbit(args, dir);
  ASSERT_EQ(summary.status, 0) << summary.err;
  dir.write("summary.json", summary.out);
  const RunResult fit = vborbit({"fit", "m.csv", "--rv", "v.csv", "--format", "json"}, dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  dir.write("fit.json", fit.out);
  const RunResult check = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv, json, statistics\n"
       "s, f = json.load(open('summary.json')), json.load(open('fit.json'))\n"
       "el, v = s['elements'], s['velocities']\n"
       "def inside(i, t): return i['p2.5'] <= t <= i['p97.5']\n"
       "print('truth', inside(v['k1_kms'], 8), inside(v['k2_kms'], 10), inside(v['gamma_kms'], -3),\n"
       "      inside(v['offset_kms_ELODIE'], 1.5), inside(el['node_deg'], 250))\n"
       "fe, fs, fv = f['elements'], f['element_errors'], f['velocity_orbit']\n"
       "print('fit', [k for k in fe if abs(el[k]['median'] - fe[k]) > fs[k]],\n"
       "      [k for k in ('k1_kms', 'k2_kms', 'gamma_kms')\n"
       "       if abs(v[k]['median'] - fv[k]) > fv[k.replace('_kms', '_error_kms')]],\n"
       "      abs(v['offset_kms_ELODIE']['median'] - fv['offsets'][0]['offset_kms']) <= fv['offsets'][0]['error_kms'])\n"
       "rows = list(csv.DictReader(open('s.csv')))\n"
       "print('csv', len(rows), list(rows[0])[9:], all(180 < float(r['node_deg']) < 360 for r in rows))\n"
       "def q(key):\n"
       "    x = sorted(float(r[key]) for r in rows)\n"
       "    c = statistics.quantiles(x, n=40, method='inclusive')\n"
       "    return [statistics.median(x), c[0], c[-1]]\n"
       "def near(a, b): return all(abs(x - y) <= 1e-9 * max(1, abs(x)) for x, y in zip(a, b))\n"
       "print('quantiles', all(near(q(k), [v[k]['median'], v[k]['p2.5'], v[k]['p97.5']]) for k in v))\n"},
      dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out,
            "truth True True True True True\n"
            "fit [] [] True\n"
            "csv 2000 ['k1_kms', 'k2_kms', 'gamma_kms', 'offset_kms_ELODIE'] True\n"
            "quantiles True\n");

  // The samples' file read back by ephem --orbit as any samples' file.
  const RunResult ephem = vborbit({"ephem", "--orbit", "s.csv", "--at", "2005"}, dir);
  EXPECT_EQ(ephem.status, 0) << ephem.err;
  EXPECT_NE(ephem.out.find("2005"), std::string::npos) << ephem.out;

  // The text names the velocities sampled beside the measures and their rows.
  const RunResult text = vborbit({"sample", "m.csv", "--rv", "v.csv", "--samples", "2000", "--steps", "200"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find(": 2000 from 30 measures and 80 radial velocities, by the ensemble MCMC, seed 1\n"),
            std::string::npos)
      << text.out;
  for (const char* row : {"\nK1 (km/s) ", "\nK2 (km/s) ", "\n\u03b3 (km/s) ", "\noffset ELODIE (km/s) "})
    EXPECT_NE(text.out.find(row), std::string::npos) << row << "\n" << text.out;

  // The same samples in three threads.
  args = sample;
  for (const char* a : {"--format", "csv", "--threads", "3"}) args.emplace_back(a);
  const RunResult threads = vborbit(args, dir);
  ASSERT_EQ(threads.status, 0) << threads.err;
  EXPECT_EQ(threads.out, testsupport::readFile(dir.path() / "s.csv"));
}

// Velocity rows of MEASURES itself are sampled as --rv's are.
TEST_F(VborbitSampleVelocities, VelocityRowsOfTheMeasuresFileAreSampled) {
  const RunResult made = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv\n"
       "out = open('both.csv', 'w')\n"
       "out.write('epoch,theta,rho,sigma_theta,sigma_rho,rv,rv_err,component,instrument\\n')\n"
       "for r in list(csv.reader(open('m.csv')))[1:]: out.write(','.join(r) + ',,,,\\n')\n"
       "for r in list(csv.DictReader(open('v.csv'))):\n"
       "    t = 2000.0 + (float(r['jd']) - 2451544.5333981) / 365.242198781\n"
       "    out.write('%r,,,,,%s,%s,%s,%s\\n' % (t, r['rv'], r['rv_err'], r['component'], r['instrument']))\n"},
      dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  const RunResult r = vborbit({"sample", "both.csv", "--samples", "500", "--steps", "200", "--format", "csv"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "period_y,periastron_epoch,eccentricity,semiaxis_arcsec,inclination_deg,node_deg,periastron_longitude_deg,"
            "chi_square,a3_p2_arcsec3_y2,k1_kms,k2_kms,gamma_kms,offset_kms_ELODIE");
  EXPECT_EQ(r.err.find("not sampled"), std::string::npos) << r.err;
}

TEST_F(VborbitSampleVelocities, BadVelocitiesAndTheThieleInnesSamplerAreRefused) {
  dir.write("bad_rv.csv", "jd,rv,rv_err,component\n2450000.5,3.1,0.4,A\n2450001.5,x,0.4,B\n");
  dir.write("no_errors.csv", "jd,rv,component\n2450000.5,3.1,A\n2450001.5,2.0,B\n2450002.5,2.4,A\n2450003.5,1.0,B\n"
                             "2450004.5,2.9,A\n");
  dir.write("bad_samples.csv",
            "period_y,periastron_epoch,eccentricity,semiaxis_arcsec,inclination_deg,node_deg,periastron_longitude_deg,"
            "chi_square,k1_kms,gamma_kms\n12,2001,0.4,0.5,60,250,60,150,8,-3\n12,2001,0.4,0.5,60,250,60,150,8,x\n");
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"sample", "m.csv", "--rv", "bad_rv.csv"}, "vborbit: --rv bad_rv.csv:3: rv \"x\" is no number"},
      {{"sample", "m.csv", "--rv", "v.csv", "--method", "thiele-innes"},
       "vborbit: m.csv: the Thiele-Innes sampler takes no radial velocities: sample them with --method ensemble\n"},
      {{"sample", "m.csv", "--rv", "no_errors.csv"}, "vborbit: m.csv: not every radial velocity gives its error"},
      {{"ephem", "--orbit", "bad_samples.csv", "--at", "2005"}, "line 3: gamma_kms is no finite number"},
  };
  for (const auto& c : cases) {
    const RunResult r = vborbit(c.args, dir);
    EXPECT_EQ(r.status, 2) << c.args[3] << "\n" << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}
