// vborbit sample as a user runs it: the built program in a directory of its
// own, on measures made here from known elements; its samples and summary
// read back by Python's csv and json and numpy's percentiles; ephem
// --orbit of the samples; the refusals with their messages.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/noise.h"
#include "tests/support/optional_tool.h"
#include "tests/support/program_run.h"
#include "tests/support/thiele_innes.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

const char* const kPython = "/usr/bin/python3";

RunResult runVborbit(const std::vector<std::string>& args, const TempDir& dir) {
  return testsupport::runProgram(VBORBIT_BINARY, args, dir.path());
}

// P, T0, e, a, i, Ω, ω: 20 measures over 0.3 of a revolution.
constexpr double kTruth[7] = {31, 2000, 0.4, 1.0, 60, 100, 50};

std::string shortArc(bool sigmas) {
  testsupport::Noise noise(5);
  std::ostringstream out;
  out.precision(17);
  out << (sigmas ? "epoch,theta,rho,sigma_theta,sigma_rho\n" : "epoch,theta,rho\n");
  for (int k = 0; k < 20; ++k) {
    const double t = 2000 + 0.3 * kTruth[0] * k / 19;
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kTruth, t);
    const double theta = std::fmod(p.theta + 1.7 * static_cast<double>(noise.normal()) + 360, 360.0);
    const double rho = p.rho + 0.03 * static_cast<double>(noise.normal());
    out << t << ',' << theta << ',' << rho;
    if (sigmas) out << ",1.7,0.03";
    out << '\n';
  }
  return out.str();
}

// Measures over some eight revolutions of a 6.7-year orbit, unevenly
// spaced as real ones come: 30 measures in 54 years.
std::string manyRevolutions() {
  constexpr double truth[7] = {6.7, 2002.15, 0.5, 0.1, 42, 4.6, 11};
  testsupport::Noise noise(11);
  std::ostringstream out;
  out.precision(17);
  out << "epoch,theta,rho,sigma_theta,sigma_rho\n";
  double t = 1950;
  for (int k = 0; k < 30; ++k, t += 0.3 + 3.3 * static_cast<double>(noise.uniform())) {
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(truth, t);
    const double theta = std::fmod(p.theta + 2 * static_cast<double>(noise.normal()) + 360, 360.0);
    out << t << ',' << theta << ',' << p.rho + 0.003 * static_cast<double>(noise.normal()) << ",2,0.003\n";
  }
  return out.str();
}

// With its default priors the sampler keeps the orbit of measures over
// many revolutions inside them (the shortest period their sampling shows,
// as the fit's search), and says where its best orbit does not fit the
// measures within their errors.
TEST(VborbitSample, ManyRevolutionsKeepTheirOrbitAndAPoorFitIsSaid) {
  TempDir dir;
  dir.write("many.csv", manyRevolutions());
  const RunResult r = runVborbit({"sample", "many.csv", "--samples", "1000", "--format", "json"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  dir.write("summary.json", r.out);
  const RunResult check = testsupport::runProgram(
      kPython,
      {"-c",
       "import json\n"
       "j = json.load(open('summary.json'))\n"
       "p = j['elements']['period_y']\n"
       "print(p['p2.5'] <= 6.7 <= p['p97.5'], j['priors']['period_y'][0] < 6.7)\n"},
      dir.path());
  EXPECT_EQ(check.out, "True True\n") << check.err << r.out;
  EXPECT_EQ(r.err.find("\u03c7\u00b2/\u03bd"), std::string::npos) << r.err;
  // The same measures with errors ten times too small.
  std::string tight = manyRevolutions();
  for (std::size_t at; (at = tight.find(",2,0.003\n")) != std::string::npos;) tight.replace(at, 9, ",0.2,0.0003\n");
  dir.write("tight.csv", tight);
  const RunResult outside = runVborbit({"sample", "tight.csv", "--samples", "300", "--steps", "2000"}, dir);
  ASSERT_EQ(outside.status, 0) << outside.err;
  EXPECT_NE(outside.err.find("vborbit: warning: the orbit of greatest likelihood has \u03c7\u00b2/\u03bd = "),
            std::string::npos)
      << outside.err;
}

// The summary is the samples' own (numpy's percentiles of the CSV), the
// truth lies within each 95 % interval, the samples do not depend on the
// threads, and ephem --orbit gives each epoch's intervals of the samples'
// places, which hold the truth's place.
TEST(VborbitSample, SummarySamplesAndTheirEphemeris) {
  VBEPHEM_SKIP_WITHOUT(testsupport::pythonHas("numpy"), "python3-numpy");
  TempDir dir;
  dir.write("arc.csv", shortArc(true));
  const RunResult json =
      runVborbit({"sample", "arc.csv", "--samples", "2000", "--threads", "1", "-o", "s1.csv", "--format", "json",
                  "--parallax", "50,2"},
                 dir);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.err, "");
  dir.write("summary.json", json.out);
  const RunResult again = runVborbit(
      {"sample", "arc.csv", "--samples", "2000", "--threads", "3", "--format", "csv", "--parallax", "50,2"}, dir);
  ASSERT_EQ(again.status, 0) << again.err;
  const RunResult check = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv, json, math, sys, numpy\n"
       "j = json.load(open('summary.json'))\n"
       "rows = list(csv.DictReader(open('s1.csv')))\n"
       "print(j['format'], j['method'], j['samples'], len(rows), j['convergence']['enough'])\n"
       "truth = [float(x) for x in sys.argv[1:8]]\n"
       "for k, key in enumerate(['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec', "
       "'inclination_deg', 'node_deg', 'periastron_longitude_deg', 'mass_msun']):\n"
       "    v = numpy.array([float(r[key]) for r in rows])\n"
       "    s = j['elements'][key] if k < 7 else j['derived'][key]\n"
       "    q = numpy.percentile(v, [50, 16, 84, 2.5, 97.5])\n"
       "    same = all(math.isclose(a, b, rel_tol=1e-12) for a, b in zip(q, [s['median'], s['p16'], s['p84'], "
       "s['p2.5'], s['p97.5']]))\n"
       "    t = truth[k] if k < 7 else None\n"
       "    if k == 1: t += truth[0] * round((s['median'] - t) / truth[0])\n"
       "    if k == 6: t += 360 * round((s['median'] - t) / 360)\n"
       "    inside = t is None or s['p2.5'] <= t <= s['p97.5']\n"
       "    print(key, 'same' if same else 'differs', 'inside' if inside else 'outside')\n"
       "m = [float(r['mass_msun']) for r in rows[:3]]\n"
       "c = [(float(r['semiaxis_arcsec']) * 1000 / float(r['parallax_mas'])) ** 3 / float(r['period_y']) ** 2 "
       "for r in rows[:3]]\n"
       "print('masses', all(math.isclose(a, b, rel_tol=1e-12) for a, b in zip(m, c)))\n",
       "31", "2000", "0.4", "1.0", "60", "100", "50"},
      dir.path());
  EXPECT_EQ(check.out,
            "vborbit-samples/1 thiele-innes 2000 2000 True\n"
            "period_y same inside\nperiastron_epoch same inside\neccentricity same inside\n"
            "semiaxis_arcsec same inside\ninclination_deg same inside\nnode_deg same inside\n"
            "periastron_longitude_deg same inside\nmass_msun same inside\nmasses True\n")
      << check.err;
  // The same samples on three threads as on one.
  const RunResult first = testsupport::runProgram("/bin/cat", {"s1.csv"}, dir.path());
  EXPECT_EQ(again.out, first.out);

  // Each epoch's place of the truth within the samples' 95 % intervals, and
  // the intervals the samples' own (numpy's percentiles of ρ).
  const RunResult ephem = runVborbit({"ephem", "--orbit", "s1.csv", "--at", "2005", "--at", "2012", "--format", "csv"}, dir);
  ASSERT_EQ(ephem.status, 0) << ephem.err;
  dir.write("ephem.csv", ephem.out);
  const RunResult places = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv, math, numpy\n"
       "rows = list(csv.DictReader(open('ephem.csv')))\n"
       "print(len(rows), ' '.join(r['epoch'] for r in rows))\n"
       "for r, rho in zip(rows, [float(x) for x in __import__('sys').argv[1:]]):\n"
       "    print(float(r['rho_p2.5']) <= rho <= float(r['rho_p97.5']), float(r['rho_p16']) < float(r['rho_arcsec']) < "
       "float(r['rho_p84']))\n",
       std::to_string(testsupport::thieleInnesPosition(kTruth, 2005).rho),
       std::to_string(testsupport::thieleInnesPosition(kTruth, 2012).rho)},
      dir.path());
  EXPECT_EQ(places.out, "2 2005 2012\nTrue True\nTrue True\n") << places.err;

#ifdef VBORBIT_DRAWS_PICTURES
  // The pictures: 100 sampled orbits and the measures; the pair plot.
  const RunResult orbits = runVborbit({"plot", "--orbit", "s1.csv", "--measures", "arc.csv", "-o", "o.svg"}, dir);
  ASSERT_EQ(orbits.status, 0) << orbits.err;
  const RunResult corner = runVborbit({"plot", "--corner", "s1.csv", "-o", "c.svg"}, dir);
  ASSERT_EQ(corner.status, 0) << corner.err;
  const RunResult svg = testsupport::runProgram(
      kPython,
      {"-c",
       "import xml.etree.ElementTree as E\n"
       "for name in ['o.svg', 'c.svg']:\n"
       "    paths = [e for e in E.parse(name).iter() if e.tag.endswith('path')]\n"
       "    print(name, len(paths) >= 100)\n"},
      dir.path());
  EXPECT_EQ(svg.out, "o.svg True\nc.svg True\n") << svg.err;
#endif
}

TEST(VborbitSample, RefusalsSayWhy) {
  TempDir dir;
  dir.write("arc.csv", shortArc(true));
  dir.write("bare.csv", shortArc(false));
  dir.write("few.csv", "epoch,theta,rho,sigma_theta,sigma_rho\n2000,10,1,1,0.01\n2001,20,1,1,0.01\n");
  dir.write("bad.csv", "period_y,periastron_epoch,eccentricity,semiaxis_arcsec,inclination_deg,node_deg,"
                       "periastron_longitude_deg,chi_square\n31,2000,0.4,1,60,100,x,3\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"sample", "bare.csv"},
       "vborbit: bare.csv: not every used measure gives sigma_theta and sigma_rho: the samples need each measure's "
       "errors for their likelihood (a column of them, or WDS records with their technique errors)\n"},
      {{"sample", "few.csv"}, "vborbit: few.csv: 2 measures to sample from; the samples need at least 3\n"},
      {{"sample", "arc.csv", "--mass", "2,0.1"}, "vborbit: --mass bounds a only through a parallax: give --parallax too\n"},
      {{"sample", "arc.csv", "--period", "50:10"},
       "vborbit: --period takes MIN:MAX in years, 0 < MIN < MAX, not 50:10\n"},
      {{"sample", "arc.csv", "--parallax", "20"},
       "vborbit: --parallax takes VALUE,SIGMA in mas, both above 0, not 20\n"},
      {{"sample", "arc.csv", "--eccentricity-below", "1"},
       "vborbit: --eccentricity-below takes a number above 0 and at most 0.99, not 1\n"},
      {{"ephem", "--orbit", "bad.csv", "--at", "2020"},
       "vborbit: --orbit bad.csv: line 2: periastron_longitude_deg is no finite number\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = runVborbit(c.args, dir);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // A STAR to start from that the catalogue does not hold.
  const RunResult star = runVborbit(
      {"sample", "arc.csv", "NOSUCHSTAR", "--catalogue", std::string(VBEPHEM_BUILD_DIR) + "/dblstars.dbf"}, dir);
  EXPECT_EQ(star.status, 1);
  EXPECT_EQ(star.err, "vborbit: no orbit in the catalogue matches \"NOSUCHSTAR\"\n");
}

}  // namespace
