// A plan to observe from, as a user runs it: the names and places to point
// at, the window of each pair, the Moon, what a telescope resolves, lines
// that fit a page, the catalogue's numbers as it gives them, and the stars
// asked for that the night does not show, each said with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/catalog_support.h"
#include "tests/support/optional_tool.h"
#include "tests/support/program_run.h"
#include "tests/support/text_rows.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::csvRows;
using testsupport::lines;

// Haute-Provence in January.
const std::vector<std::string> kNight = {"--site", "43.93,5.71,650", "--night", "2027-01-15"};

// Four pairs with their magnitudes: STF 3062 (6.42, 7.32), STF 202 (alpha
// Psc: 4.1 and 5.17, as the catalogue gives them), Sirius, alpha Cen
// (never up at 44° N).
const char* const kOrbits =
    "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,GRADE,REF,V1,V2\n"
    "00063+5826,61,STF3062,000622.8,+582612.1,106.8,1944.0,0.45,1.45,37.0,35.0,100.0,2,Sod1999,6.42,7.32\n"
    "02020+0246,1615,STF 202AB,020202.8,+024549.5,3296,2309,0.5,5.0,120,170,150,4,Sca2019,4.1,5.17\n"
    "06451-1643,5423,AGC   1AB,064508.92,-164258.0,50.1284,1994.5715,0.59142,7.4957,136.336,45.400,149.161,2,"
    "Bnd2017,-1.46,8.44\n"
    "14396-6050,9413,RHD   1AB,143929.3,-605010.9,79.91,1955.59,0.5179,17.57,79.20,204.85,231.65,2,Pbx2002,0.01,"
    "1.35\n";

RunResult runVborbit(std::vector<std::string> args, const fs::path& dir) {
  std::vector<std::string> all = {"-u", "VBORBIT_CATALOGUE", "-u", "VBORBIT_SITE", VBORBIT_BINARY, "plan"};
  all.insert(all.end(), kNight.begin(), kNight.end());
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir);
}

void buildCatalogue(const TempDir& dir, const std::string& csv) {
  dir.write("orbits.csv", csv);
  const RunResult r = catalogtest::runVbcatalog({"--names", "none", "orbits.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

std::size_t columns(const std::string& line) {
  std::size_t n = 0;
  for (const char c : line) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The line of the table whose pair is the one named.
std::string lineOf(const std::string& text, const std::string& pair) {
  for (const auto& l : lines(text))
    if (l.find("  " + pair + "  ") != std::string::npos) return l;
  return {};
}

// The text form fits a page of 100 columns, head and table, even with a
// star's name far longer than a page; --wide gives every column. The
// place to point at is the catalogue's J2000 one in hours and minutes and
// degrees and minutes (Sirius 06h45m08.9s -16°42'58": 06 45.1, -16 43),
// the star's first name beside the pair, and the magnitudes as the
// catalogue gives them lined up at their decimal points.
TEST(VborbitNightPlan, TextFitsAPageWithNamesAndPlaces) {
  TempDir dir;
  buildCatalogue(dir, kOrbits);
  const RunResult text = runVborbit({}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  for (const auto& l : lines(text.out)) EXPECT_LE(columns(l), 100u) << l;
  const std::string sirius = lineOf(text.out, "AGC   1AB");
  ASSERT_FALSE(sirius.empty()) << text.out;
  EXPECT_NE(sirius.find("  06 45.1  -16 43  "), std::string::npos) << sirius;
  EXPECT_NE(sirius.find(" -1.46  8.44 "), std::string::npos) << sirius;
  const std::string alfPsc = lineOf(text.out, "STF 202AB");
  ASSERT_FALSE(alfPsc.empty()) << text.out;
  // 4.1 and 5.17, their decimal points lined up over Sirius's -1.46 and 8.44.
  EXPECT_EQ(alfPsc.find(" 4.1 ") + 2, sirius.find(" -1.46") + 3) << alfPsc << '\n' << sirius;
  EXPECT_EQ(alfPsc.find(" 5.17 ") + 2, sirius.find(" 8.44") + 2) << alfPsc << '\n' << sirius;
  EXPECT_EQ(text.out.find("Bnd2017"), std::string::npos);  // the reference is for --wide
  // A range with an open end says so.
  const RunResult open = runVborbit({"--rho", ":15"}, dir.path());
  EXPECT_NE(open.out.find("selection: rho at most 15\u2033, altitude at least 0\u00b0"), std::string::npos) << open.out;

  // An interval of ten days: the best time with its date, the window of a
  // pair up throughout it "all", and still within the page.
  const std::vector<std::string> all = {VBORBIT_BINARY, "plan", "--site", "43.93,5.71,650", "--from",
                                        "2027-01-10T18:00", "--to", "2027-01-20T06:00"};
  const RunResult days = testsupport::runProgram("/usr/bin/env", all, dir.path());
  ASSERT_EQ(days.status, 0) << days.err;
  for (const auto& l : lines(days.out)) EXPECT_LE(columns(l), 100u) << l;
  // Its first transit in the interval: local sidereal time 0h06m at 5.71° E
  // comes at 16:25 UTC on the 10th (before 18:00) and 4 minutes earlier a day.
  EXPECT_EQ(lineOf(days.out, "STF3062").rfind("01-11 16:2", 0), 0u) << days.out;
  EXPECT_NE(lineOf(days.out, "STF3062").find("  all  "), std::string::npos) << days.out;  // circumpolar at 44° N

  const RunResult wide = runVborbit({"--wide"}, dir.path());
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(lineOf(wide.out, "AGC   1AB").find("06451-1643"), std::string::npos) << wide.out;
  EXPECT_NE(lineOf(wide.out, "AGC   1AB").find("Bnd2017"), std::string::npos) << wide.out;
}

// A long name is cut to keep the page (the names table gives Sirius, HD
// 48915, one of 90 letters), and shown whole with --wide.
TEST(VborbitNightPlan, ALongNameIsCutToThePage) {
  TempDir dir;
  std::string csv = kOrbits;
  csv.replace(csv.find(",V1,V2\n"), 7, ",V1,V2,HD\n");
  csv.replace(csv.find("-1.46,8.44\n"), 11, "-1.46,8.44,48915\n");
  dir.write("orbits.csv", csv);
  const std::string name(90, 'S');
  dir.write("names.csv", "hip,hd,name\n32349,48915," + name + "\n");
  const RunResult built = catalogtest::runVbcatalog({"--names", "names.csv", "orbits.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(built.status, 0) << built.err;
  const RunResult text = runVborbit({}, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  for (const auto& l : lines(text.out)) EXPECT_LE(columns(l), 100u) << l;
  EXPECT_NE(lineOf(text.out, "AGC   1AB").find("SSSS\u2026"), std::string::npos) << text.out;
  EXPECT_NE(runVborbit({"--wide"}, dir.path()).out.find(name), std::string::npos);
}

// CSV and JSON give the catalogue's numbers with its digits: the
// coordinates to its 1/100000 degree, |V2 - V1| to the magnitudes'
// decimals (7.32 - 6.42 is 0.9, not the binary difference).
TEST(VborbitNightPlan, NumbersCarryTheirDigits) {
  TempDir dir;
  buildCatalogue(dir, kOrbits);
  const RunResult csv = runVborbit({"--format", "csv", "--sort", "ra"}, dir.path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csvRows(csv.out);
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  // 00h06m22.8s = 1.595°, +58°26'12.1" = 58.43669°; 02h02m02.8s = 30.51167°.
  const struct {
    const char *ra, *dec, *v1, *v2, *dv;
  } expected[] = {{"1.595", "58.43669", "6.42", "7.32", "0.9"},
                  {"30.51167", "2.76375", "4.1", "5.17", "1.07"},
                  {"101.28717", "-16.71611", "-1.46", "8.44", "9.9"}};
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].at("ra_deg"), expected[k].ra);
    EXPECT_EQ(rows[k].at("dec_deg"), expected[k].dec);
    EXPECT_EQ(rows[k].at("v1"), expected[k].v1);
    EXPECT_EQ(rows[k].at("v2"), expected[k].v2);
    EXPECT_EQ(rows[k].at("delta_v"), expected[k].dv);
  }
  const RunResult json = runVborbit({"--format", "json", "--sort", "ra"}, dir.path());
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"ra_deg\":1.595,\"dec_deg\":58.43669"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"delta_v\":0.9,"), std::string::npos) << json.out;
}

// --aperture keeps what the telescope resolves: Dawes' limit 116"/D,
// doubled for every two magnitudes of difference. STF 3062 at 1.547"
// with dV 0.9: 116/100 x 2^0.45 = 1.585" for 100 mm, not resolved; 0.634"
// for 250 mm, resolved. alpha Psc at 2.126" with dV 1.07: 1.681" for
// 100 mm, resolved. A star of --stars left out is said with why.
TEST(VborbitNightPlan, ApertureKeepsWhatTheTelescopeResolves) {
  TempDir dir;
  buildCatalogue(dir, kOrbits);
  dir.write("stars.txt", "STF3062\nRHD 1AB\nSTF 202AB\n");
  const RunResult small = runVborbit({"--stars", "stars.txt", "--aperture", "100", "--format", "csv"}, dir.path());
  EXPECT_EQ(small.status, 0) << small.err;
  const auto rows = csvRows(small.out);
  ASSERT_EQ(rows.size(), 1u) << small.out;
  EXPECT_EQ(rows[0].at("designation"), "STF 202AB");
  const auto said = lines(small.err);
  ASSERT_EQ(said.size(), 2u) << small.err;
  EXPECT_EQ(said[0],
            "vborbit: stars.txt:1: STF3062 (STF3062): not observable: its separation at its best time, 1.547\u2033, is "
            "below the 1.58\u2033 a telescope of 100 mm resolves");
  EXPECT_EQ(said[1].rfind("vborbit: stars.txt:2: RHD 1AB (RHD   1AB): not observable: it stands at most -", 0), 0u)
      << said[1];
  EXPECT_NE(said[1].find("\u00b0 high in the interval, below 0\u00b0"), std::string::npos) << said[1];

  const RunResult large = runVborbit({"--stars", "stars.txt", "--aperture", "250", "--format", "csv"}, dir.path());
  EXPECT_EQ(csvRows(large.out).size(), 2u) << large.out;

  for (const char* bad : {"0", "-5", "nan"}) {
    const RunResult r = runVborbit({"--aperture", bad}, dir.path());
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err.rfind("vborbit: --aperture ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("is no aperture"), std::string::npos) << r.err;
  }
}

// The window of each pair: from its rising above --altitude (or the dark's
// beginning) to its setting (or the dark's end), the best time inside it;
// --sort window puts the first to set first. Sirius (of date about
// -16.75°) culminates at 22:43 UTC at 44° N and comes down to 20° at the
// hour angle arccos((sin 20° - sin φ sin δ) / (cos φ cos δ)) = 38.3°,
// 2 h 33 min of sidereal time, 2 h 32.6 min of solar time later.
TEST(VborbitNightPlan, WindowsAroundTheBestTime) {
  TempDir dir;
  buildCatalogue(dir, kOrbits);
  const RunResult csv = runVborbit({"--format", "csv", "--altitude", "20", "--sort", "window"}, dir.path());
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csvRows(csv.out);
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto& r = rows[k];
    EXPECT_LE(r.at("window_from_utc"), r.at("time_utc"));
    EXPECT_LE(r.at("time_utc"), r.at("window_to_utc"));
    EXPECT_GE(r.at("window_from_utc"), "2027-01-15T18:07");
    EXPECT_LE(r.at("window_to_utc"), "2027-01-16T05:26");
    if (k > 0) {
      EXPECT_LE(rows[k - 1].at("window_to_utc"), r.at("window_to_utc"));
    }
    if (r.at("designation") == "AGC   1AB") {
      EXPECT_EQ(r.at("transit_utc"), "2027-01-15T22:43");
      EXPECT_EQ(r.at("time_utc"), "2027-01-15T22:43");
      EXPECT_EQ(r.at("rises"), "true");  // at dusk it stands lower than 20°
      EXPECT_EQ(r.at("sets"), "true");
    }
  }
  bool sirius = false;
  for (const auto& r : rows)
    if (r.at("designation") == "AGC   1AB") {
      sirius = true;
      EXPECT_TRUE(r.at("window_to_utc") == "2027-01-16T01:15" || r.at("window_to_utc") == "2027-01-16T01:16")
          << r.at("window_to_utc");
    }
  EXPECT_TRUE(sirius);
}

// The Moon: its lit fraction at the middle of the night and its distance
// from each pair at its best time, held against astropy (its topocentric
// Moon and Sun, the lit fraction from the phase angle as astroplan finds it).
TEST(VborbitNightPlan, TheMoonAgainstAstropy) {
  VBEPHEM_SKIP_WITHOUT(testsupport::pythonHas("astropy"), "python3-astropy");
  TempDir dir;
  buildCatalogue(dir, kOrbits);
  const RunResult json = runVborbit({"--format", "json"}, dir.path());
  ASSERT_EQ(json.status, 0) << json.err;
  dir.write("plan.json", json.out);
  const RunResult check = testsupport::runProgram(
      "/usr/bin/python3",
      {"-c",
       "import json, numpy as np\n"
       "from astropy.time import Time\n"
       "from astropy.coordinates import EarthLocation, SkyCoord, get_body, get_sun\n"
       "import astropy.units as u\n"
       "d = json.load(open('plan.json'))\n"
       "site = EarthLocation.from_geodetic(5.71*u.deg, 43.93*u.deg, 650*u.m)\n"
       "t = Time(d['moon_at_utc'], scale='utc')\n"
       "moon = get_body('moon', t, site); sun = get_sun(t)\n"
       "elong = sun.separation(moon)\n"
       "i = np.arctan2(sun.distance*np.sin(elong), moon.distance - sun.distance*np.cos(elong))\n"
       "lit = (1 + np.cos(i)) / 2\n"
       "print('lit', abs(float(lit) - d['moon_illuminated']) < 0.015)\n"
       "for p in d['pairs']:\n"
       "  t = Time(p['time_utc'], scale='utc')\n"
       "  star = SkyCoord(p['ra_deg']*u.deg, p['dec_deg']*u.deg)\n"
       "  m = get_body('moon', t, site)\n"
       "  sep = m.separation(star).deg\n"
       "  print(p['designation'], abs(sep - p['moon_separation_deg']) < 0.25, round(sep, 1), p['moon_separation_deg'])\n"},
      dir.path());
  ASSERT_EQ(check.status, 0) << check.err;
  for (const auto& l : lines(check.out)) EXPECT_NE(l.find(" True"), std::string::npos) << l;
  EXPECT_EQ(lines(check.out).size(), 4u) << check.out;
}

// --refraction lifts each altitude by the refraction there: at the
// altitude h, 1.02' / tan(h + 10.3 / (h + 5.11)) (Saemundsson's formula,
// for 1010 hPa and 10 C), scaled to the site's pressure.
TEST(VborbitNightPlan, RefractionLiftsTheAltitudes) {
  TempDir dir;
  buildCatalogue(dir, kOrbits);
  const auto bare = csvRows(runVborbit({"--format", "csv"}, dir.path()).out);
  const RunResult refracted = runVborbit({"--format", "csv", "--refraction"}, dir.path());
  ASSERT_EQ(refracted.status, 0) << refracted.err;
  const auto lifted = csvRows(refracted.out);
  ASSERT_EQ(bare.size(), lifted.size());
  const double pressure = 1013.25 * std::exp(-650.0 / 8150);
  for (std::size_t k = 0; k < bare.size(); ++k) {
    ASSERT_EQ(bare[k].at("time_utc"), lifted[k].at("time_utc"));
    const double h = std::stod(bare[k].at("altitude_deg"));
    const double expected =
        1.02 / std::tan((h + 10.3 / (h + 5.11)) * M_PI / 180) / 60 * pressure / 1010;
    EXPECT_NEAR(std::stod(lifted[k].at("altitude_deg")) - h, expected, 0.1 * expected + 0.002)
        << bare[k].at("designation");
  }
}

}  // namespace
