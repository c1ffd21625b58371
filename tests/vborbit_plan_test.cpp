// vborbit plan as a user runs it: the built program in a directory of its
// own, on the bundled sample that vbcatalog builds there. The rows of a
// night's plan are held against vborbit ephem at the same minutes, byte for
// byte where the two print the same numbers; the night's places and times
// themselves are held against astropy in horizon_test. Every refusal is
// tried.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/catalog_support.h"
#include "tests/support/program_run.h"
#include "tests/support/text_rows.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::csvRows;
using testsupport::lines;

const char* const kSite = "49.91,14.78,500";  // Ondřejov
const char* const kNight = "2026-12-25";

// Runs vborbit in dir without VBORBIT_CATALOGUE and with VBORBIT_SITE set
// to site, or unset where it is empty.
RunResult runVborbit(const std::vector<std::string>& args, const fs::path& dir, const std::string& site = "") {
  std::vector<std::string> all = {"-u", "VBORBIT_CATALOGUE"};
  if (site.empty())
    all.insert(all.end(), {"-u", "VBORBIT_SITE"});
  else
    all.push_back("VBORBIT_SITE=" + site);
  all.push_back(VBORBIT_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir);
}

// The bundled sample, as dblstars.dbf in dir.
void buildSample(const TempDir& dir) {
  fs::copy_file(fs::path(VBEPHEM_SOURCE_DIR) / "data/sample-orbits.csv", dir.path() / "sample.csv");
  const RunResult r = catalogtest::runVbcatalog({"sample.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(VborbitPlan, TheSamplesRowsAreEphemsPlacesAtTheirMinutes) {
  TempDir dir;
  buildSample(dir);
  const RunResult csv = runVborbit({"plan", "--site", kSite, "--night", kNight, "--format", "csv"}, dir.path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  ASSERT_EQ(csv.out.find('"'), std::string::npos);
  const auto rows = csvRows(csv.out);
  // Fifteen orbits: alpha Cen never rises at 50° N; the others stand above
  // the horizon at some time of the night.
  ASSERT_EQ(rows.size(), 14u) << csv.out;
  for (const auto& row : rows) EXPECT_NE(row.at("designation"), "alpha Cen AB");

  const RunResult text = runVborbit({"plan", "--site", kSite, "--night", kNight}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  const auto textLines = lines(text.out);
  // The head, a blank line and the column names, then a line a pair.
  std::size_t head = 0;
  while (head < textLines.size() && !textLines[head].empty()) ++head;
  head += 2;
  ASSERT_EQ(textLines.size(), head + rows.size()) << text.out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto& row = rows[k];
    const std::string& record = row.at("record");
    const RunResult e = runVborbit({"ephem", "--record", record, "--at", row.at("time_utc"), "--format", "csv"}, dir.path());
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, "epoch,rho_arcsec,theta_deg\n" + row.at("epoch") + ',' + row.at("rho_arcsec") + ',' +
                         row.at("theta_deg") + '\n')
        << row.at("designation");
    // The text forms give ρ and θ with the same digits.
    const RunResult et = runVborbit({"ephem", "--record", record, "--at", row.at("time_utc")}, dir.path());
    const auto ephemWords = words(lines(et.out).back());
    const std::string& line = textLines[head + k];
    const auto planWords = words(line);
    ASSERT_GE(planWords.size(), 9u);
    EXPECT_EQ(planWords[0], row.at("time_utc").substr(11));
    // ρ and θ, after the place (RA and Dec, two words each)
    const std::size_t rho = planWords.size() - 3;
    EXPECT_EQ(planWords[rho], ephemWords[1]) << line;
    EXPECT_EQ(planWords[rho + 1], ephemWords[2]) << line;
  }
  // In the order of the best times; the night's minutes bound them.
  for (std::size_t k = 1; k < rows.size(); ++k) EXPECT_LE(rows[k - 1].at("time_utc"), rows[k].at("time_utc"));
  EXPECT_EQ(textLines[0] + textLines[1].substr(1),
            "plan for 49.91\u00b0 N, 14.78\u00b0 E, 500 m, the night of 2026-12-25: dark from 2026-12-25T17:03 to "
            "2026-12-26T04:59 UTC (the Sun 18\u00b0 below the horizon, astronomical twilight)");
  EXPECT_GE(rows.front().at("time_utc"), "2026-12-25T17:03");
  EXPECT_LE(rows.back().at("time_utc"), "2026-12-26T04:59");
}

// The JSON form holds the head and the same pairs, read back by Python's
// json; the site may come from VBORBIT_SITE.
TEST(VborbitPlan, JsonHoldsTheHeadAndThePairs) {
  TempDir dir;
  buildSample(dir);
  const RunResult csv = runVborbit({"plan", "--night", kNight, "--format", "csv", "--sort", "rho"}, dir.path(), kSite);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const RunResult json = runVborbit({"plan", "--night", kNight, "--format", "json", "--sort", "rho"}, dir.path(), kSite);
  ASSERT_EQ(json.status, 0) << json.err;
  dir.write("plan.json", json.out);
  const RunResult read = testsupport::runProgram(
      "/usr/bin/python3",
      {"-c",
       "import json\nd=json.load(open('plan.json'))\nprint(d['site']['from'], d['night'], d['twilight'], "
       "d['from_utc'], d['to_utc'], d['orbits_read'])\nfor p in d['pairs']: print(p['record'], repr(p['rho_arcsec']))"},
      dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  // The ends of the dark part to the second (horizon_test holds them against astropy).
  std::string expected = "VBORBIT_SITE 2026-12-25 astronomical 2026-12-25T17:03:08 2026-12-26T04:59:05 15\n";
  double previous = 0;
  for (const auto& row : csvRows(csv.out)) {
    expected += row.at("record") + ' ' + row.at("rho_arcsec") + '\n';
    EXPECT_LE(previous, std::stod(row.at("rho_arcsec")));  // sorted by separation
    previous = std::stod(row.at("rho_arcsec"));
  }
  EXPECT_EQ(read.out, expected);
}

// Stars of a file in place of the catalogue: each resolved as ephem
// resolves it, one that is not there said and counted in the status.
TEST(VborbitPlan, StarsOfAFile) {
  TempDir dir;
  buildSample(dir);
  dir.write("stars.txt", "# tonight\nSirius\n\n70 Oph\nNOSUCH 1\n");
  const RunResult r = runVborbit({"plan", "--site", kSite, "--night", kNight, "--stars", "stars.txt", "--format", "csv"},
                                 dir.path());
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err, "vborbit: stars.txt:5: no orbit in the catalogue matches \"NOSUCH 1\"\n");
  const auto rows = csvRows(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  EXPECT_EQ(rows[0].at("designation"), "Sirius");
  EXPECT_EQ(rows[1].at("designation"), "70 Oph");
}

// One line a pair, its best-graded and latest orbit, chosen before the
// selection looks at it; every orbit with --all-orbits. Sirius has three
// orbits here (the best record 3), Procyon one, a second pair of Sirius's
// system one (record 5, a pair of its own).
TEST(VborbitPlan, OneOrbitAPairUnlessAllOrbits) {
  TempDir dir;
  dir.write("orbits.csv",
            "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,GRADE,REF,V1,V2\n"
            "06451-1643,,AGC   1AB,064508.92,-164258.0,50.1284,1994.5715,0.59142,7.4957,136.336,45.400,149.161,2,"
            "Bnd2017,-1.46,8.44\n"
            "06451-1643,,AGC   1AB,064508.92,-164258.0,49.94,1894.13,0.592,7.50,136.3,44.7,147.3,1,Vdb1960,-1.46,8.44\n"
            "06451-1643,,AGC   1AB,064508.92,-164258.0,50.090,1994.543,0.5923,7.500,136.53,44.57,147.27,1,Hei1997a,"
            "-1.46,8.44\n"
            "07393+0514,,STF   1AB,073918.12,+051330.0,40.840,1968.076,0.39785,4.3075,31.408,100.683,89.23,1,Bnd2015,0.37,"
            "10.7\n"
            "06451-1643,,AGC   1AC,064508.92,-164258.0,500,1990,0.3,30,50,10,20,5,Tst2000,-1.46,12\n");
  const RunResult built = catalogtest::runVbcatalog({"--names", "none", "orbits.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(built.status, 0) << built.err;
  const auto records = [&dir](std::vector<std::string> more) {
    std::vector<std::string> args = {"plan", "--site", kSite, "--night", kNight, "--format", "csv", "--sort", "ra"};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult r = runVborbit(args, dir.path());
    std::string listed;
    for (const auto& row : csvRows(r.out)) listed += row.at("record") + ' ';
    return listed;
  };
  EXPECT_EQ(records({}), "3 5 4 ");  // by right ascension, ties by the best time
  EXPECT_EQ(records({"--all-orbits"}), "1 2 3 5 4 ");
  EXPECT_EQ(records({"--grade", "1"}), "3 4 ");
  EXPECT_EQ(records({"--mag", "10"}), "3 ");  // Procyon B is 10.7, Sirius C 12
  EXPECT_EQ(records({"--delta-mag", "10"}), "3 ");
}

TEST(VborbitPlan, RefusalsAreOneLineWithTheirStatus) {
  TempDir dir;
  buildSample(dir);
  const std::vector<std::string> night = {"--site", kSite, "--night", kNight};
  const auto with = [&night](std::vector<std::string> more) {
    std::vector<std::string> all = {"plan"};
    all.insert(all.end(), night.begin(), night.end());
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"plan", "--night", kNight}, 2, "no site: give --site LAT,LON[,HEIGHT]"},
      {{"plan", "--site", "95,14", "--night", kNight}, 1, "--site \"95,14\" is no place on Earth: the latitude 95"},
      {{"plan", "--site", "50,200", "--night", kNight}, 1, "--site \"50,200\" is no place on Earth: the longitude 200"},
      {{"plan", "--site", "50,14,-3000", "--night", kNight}, 1, "--site \"50,14,-3000\" is no place on Earth: the height"},
      {{"plan", "--site", "50", "--night", kNight}, 2, "--site \"50\" is no site: write LAT,LON"},
      {{"plan", "--site", "70,25", "--night", "2026-06-21"}, 1,
       "no darkness on the night of 2026-06-21 at latitude 70\u00b0: the Sun stays above -18\u00b0"},
      {{"plan", "--site", "70,25", "--night", "2026-06-21", "--twilight", "civil"}, 1,
       "no darkness on the night of 2026-06-21 at latitude 70\u00b0: the Sun stays above -6\u00b0"},
      {with({"--rho", "100:"}), 1, "no pair passes the selection on the night of 2026-12-25 (15 orbits read)"},
      {with({"--mag", "9"}), 1, "no pair passes the selection"},  // the sample gives no magnitudes
      {with({"--altitude", "nan"}), 2, "--altitude nan is no finite number of degrees"},
      {with({"--delta-mag", "-1"}), 2, "--delta-mag -1 is below 0"},
      {with({"--dec", "100:"}), 2, "--dec 100: holds no declination"},
      {{"plan", "--site", kSite, "--night", "2026-12-25T20:00"}, 2, "--night \"2026-12-25T20:00\" is no date"},
      {{"plan", "--site", kSite, "--night", "2026-02-30"}, 2, "--night \"2026-02-30\" is no date and time of the calendar"},
      {{"plan", "--site", kSite, "--night", "3026-12-25"}, 2, "--night \"3026-12-25\" is outside the years 1000 to 3000"},
      {{"plan", "--site", kSite, "--from", "2026-12-25T18:00"}, 2, "give both --from and --to"},
      {{"plan", "--site", kSite, "--from", "2026-12-25T18:00", "--to", "2026-12-25T18:00"}, 2, "--to is not after --from"},
      {{"plan", "--site", kSite, "--from", "2026-12-25T18:00", "--to", "2027-01-26T18:00"}, 2,
       "--from and --to are more than 31 days apart"},
      {{"plan", "--site", kSite, "--from", "2026-12-25T18:00+01:00", "--to", "2026-12-26T18:00"}, 2,
       "--from \"2026-12-25T18:00+01:00\" has an offset from UTC"},
      {{"plan", "--site", kSite, "--from", "tonight", "--to", "2026-12-26T18:00"}, 2,
       "--from \"tonight\" is no UTC date and time"},
      {with({"--from", "2026-12-25T18:00", "--to", "2026-12-26T04:00"}), 2, "give --night or --from and --to, not both"},
      {{"plan", "--site", kSite, "--from", "2026-12-25T18:00", "--to", "2026-12-26T04:00", "--twilight", "civil"}, 2,
       "--twilight is for a night"},
      {with({"--rho", "3"}), 2, "--rho \"3\" is no range: write MIN:MAX"},
      {with({"--rho", "3:1"}), 2, "--rho \"3:1\" is no range: its MAX is below its MIN"},
      {with({"--dec", "x:1"}), 2, "--dec \"x:1\" is no range: \"x\" is no number"},
      {with({"--mag", "nan"}), 2, "--mag nan is no finite magnitude"},
      {with({"--stars", "missing.txt"}), 2, "missing.txt cannot be read"},
      {with({"--stars", "empty.txt"}), 2, "no star in empty.txt"},
      {with({"--stars", "empty.txt", "--all-orbits"}), 2, "--all-orbits is for the whole catalogue, not --stars"},
      {with({"--catalogue", "none.dbf"}), 2, "no catalogue: tried none.dbf (--catalogue)"},
  };
  dir.write("empty.txt", "# nothing\n");
  for (const auto& c : cases) {
    const RunResult r = runVborbit(c.args, dir.path());
    std::string args;
    for (const auto& a : c.args) args += a + ' ';
    EXPECT_EQ(r.status, c.status) << args << r.err;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err.rfind(std::string("vborbit: ") + c.message, 0), 0u) << args << r.err;
    EXPECT_EQ(lines(r.err).size(), 1u) << args << r.err;
  }
}

// An interval of the user's own: every best time lies in it, a star that
// culminates after it stands highest at its end, and one night at 88° N
// in winter is dark from noon to noon.
TEST(VborbitPlan, AnIntervalOfOnesOwnAndADarkDay) {
  TempDir dir;
  buildSample(dir);
  const RunResult r = runVborbit(
      {"plan", "--site", kSite, "--from", "2026-12-25T20:00", "--to", "2026-12-25T21:00", "--format", "csv"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& row : csvRows(r.out)) {
    EXPECT_GE(row.at("time_utc"), "2026-12-25T20:00");
    EXPECT_LE(row.at("time_utc"), "2026-12-25T21:00");
    if (row.at("designation") == "Sirius") {
      EXPECT_EQ(row.at("time_utc"), "2026-12-25T21:00");  // it culminates at 23:29
    }
  }
  const RunResult dark = runVborbit({"plan", "--site", "88,15", "--night", "2026-12-21"}, dir.path());
  ASSERT_EQ(dark.status, 0) << dark.err;
  EXPECT_EQ(lines(dark.out).at(0) + lines(dark.out).at(1).substr(1),
            "plan for 88\u00b0 N, 15\u00b0 E, 0 m, the night of 2026-12-21: dark all day, 2026-12-21T11:00 to "
            "2026-12-22T11:00 UTC (the Sun 18\u00b0 below the horizon, astronomical twilight)");
}

}  // namespace
