// vborbit as a user runs it: the built program in a directory of its own,
// against a catalogue vbcatalog builds from a small CSV fixture and against
// the bundled sample. Its CSV and JSON are read back by Python's csv and
// json modules; its positions are held against vbephem's and against
// precession worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/catalog_support.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/thiele_innes.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;

const char* const kPython = "/usr/bin/python3";

// The fixture's orbits. Records 1-3 are three orbits of one pair (Sirius as
// AGC 1AB): the best is record 3, grade 1 and the later of the grade-1
// references. Records 5 and 6 both begin "alpha C". Records 7-9 put a star
// near the pole and two on the equator, for the precession of θ; records
// 10 and 11 are nearer the pole than it holds, 12 has an EQUINOX that is no
// year. Records 13 to 16 are two systems of two pairs each, as the Sixth
// Orbit Catalog has them: zeta Cnc (STF 1196) AB and AB-C, and xi UMa
// (STF 1523) AB and the photocentre orbit of Aa,Ab.
const char* const kFixtureCsv =
    "WDS,ADS,NAME,HD,HIP,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,EQUINOX,GRADE,REF\n"
    "06451-1643,5423,AGC   1AB,48915,32349,064508.92,-164258.0,50.1284,1994.5715,0.59142,7.4957,136.336,45.400,"
    "149.161,2000,2,Bnd2017\n"
    "06451-1643,5423,AGC   1AB,48915,32349,064508.92,-164258.0,49.94,1894.13,0.592,7.50,136.3,44.7,147.3,1900,1,"
    "Vdb1960\n"
    "06451-1643,5423,AGC   1AB,48915,32349,064508.92,-164258.0,50.090,1994.543,0.5923,7.500,136.53,44.57,147.27,"
    "2000,1,Hei1997a\n"
    "18055+0230,11046,STF2272AB,165341,88601,180527.29,+023000.4,88.38,1895.94,0.499,4.554,121.16,302.12,14.0,"
    "2000,1,Pbx2000\n"
    "14396-6050,,alpha Cen AB,128620,71683,143936.50,-605002.3,79.91,1875.66,0.5179,17.57,79.205,204.85,231.65,,"
    "2,Pbx2002\n"
    "13100+1732,8804,alpha Com,114378,64241,130959.29,+173146.0,25.8696,2012.7,0.5,0.67,90.1,12.3,340.0,2000,2,"
    "Mut2015\n"
    "00000+8500,,POLE 1,,,060000.00,+850000.0,100,2000,0.3,1.5,40,70,20,,3,Tst2001\n"
    "06000+0000,,EQU 1,,,060000.00,+000000.0,100,2000,0.3,1.5,40,70,20,1950,3,Tst2002\n"
    "18000+0000,,EQU 2,,,180000.00,+000000.0,100,2000,0.3,1.5,40,70,20,2000,3,Tst2003\n"
    "00000+8959,,POLE 2,,,060000.00,+895924.0,100,2000,0.3,1.5,40,70,20,,3,Tst2004\n"
    "00000+9000,,POLE 3,,,060000.00,+900000.0,100,2000,0.3,1.5,40,70,20,,3,Tst2005\n"
    "06000+0000,,EQX 1,,,060000.00,+000000.0,100,2000,0.3,1.5,40,70,20,1e30,3,Tst2006\n"
    "08122+1739,6650,STF1196AB,68257,40167,081209.99,+173852.3,59.582,1989.088,0.3186,0.85921,173.94,157.6,"
    "330.2,2000,1,WSI2006b\n"
    "08122+1739,6650,STF1196AB-C,68257,40167,081209.99,+173852.3,1115,1970,0.24,7.70,146,74.2,345.5,,4,Hei1996b\n"
    "11182+3132,8119,STF1523AB,98231,55203,111810.90,+313145.0,59.878,1935.195,0.398,2.536,122.13,101.85,127.94,"
    "2000,1,Msn1995\n"
    "11182+3132,8119,\"xi UMa Aa,Ab\",98231,55203,111810.90,+313145.0,1.834,1992.29,0.61,0.054,91,318,324,,9,"
    "Hei1996b\n";

// Runs vborbit in dir, with VBORBIT_CATALOGUE set to catalogueVariable, or
// unset when it is empty.
RunResult runVborbit(const std::vector<std::string>& args, const fs::path& dir,
                     const std::string& catalogueVariable = "") {
  std::vector<std::string> all;
  if (catalogueVariable.empty())
    all = {"-u", "VBORBIT_CATALOGUE"};
  else
    all = {"VBORBIT_CATALOGUE=" + catalogueVariable};
  all.push_back(VBORBIT_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir);
}

// A table built by vbcatalog from csv, as dblstars.dbf in dir.
void buildCatalogue(const TempDir& dir, const std::string& csv) {
  dir.write("orbits.csv", csv);
  const RunResult r = catalogtest::runVbcatalog({"--format", "csv", "orbits.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

void buildSample(const TempDir& dir) {
  fs::copy_file(fs::path(VBEPHEM_SOURCE_DIR) / "data/sample-orbits.csv", dir.path() / "sample.csv");
  const RunResult r = catalogtest::runVbcatalog({"sample.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

// x as the shortest text that reads back as it.
std::string shortestOf(double x) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The record numbers a find lists (the first word of every line after the
// column names).
std::vector<int> listedRecords(const std::string& out) {
  std::vector<int> records;
  const auto all = lines(out);
  for (std::size_t k = 1; k < all.size(); ++k) records.push_back(std::stoi(words(all[k]).at(0)));
  return records;
}

// The report rows of a text ephemeris: the lines of three numbers.
std::vector<std::vector<std::string>> reportRows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& line : lines(out)) {
    const auto w = words(line);
    if (w.size() != 3) continue;
    char* end = nullptr;
    std::strtod(w[0].c_str(), &end);
    if (*end == '\0' && std::isdigit(static_cast<unsigned char>(w[0][0]))) rows.push_back(w);
  }
  return rows;
}

// Python's reading of a CSV file: each row's fields joined by "|".
std::string pythonCsv(const fs::path& dir, const std::string& file) {
  const RunResult r = testsupport::runProgram(
      kPython, {"-c", "import csv,sys\nfor row in csv.reader(open(sys.argv[1], newline='')): print('|'.join(row))", file},
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

class Vborbit : public ::testing::Test {
 protected:
  void SetUp() override { buildCatalogue(dir_, kFixtureCsv); }
  RunResult run(const std::vector<std::string>& args) { return runVborbit(args, dir_.path()); }
  TempDir dir_;
};

TEST_F(Vborbit, FindsEveryKindOfStar) {
  const struct {
    std::vector<std::string> args;
    std::vector<int> records;
  } cases[] = {
      {{"ADS 5423"}, {1, 2, 3}},
      {{"ads5423"}, {1, 2, 3}},
      {{"06451-1643"}, {1, 2, 3}},
      {{"06451-1643AB"}, {1, 2, 3}},  // components named by the NAME
      {{"18055+0230"}, {4}},
      {{"STF 2272"}, {4}},
      {{"stf2272ab"}, {4}},
      {{"AGC 1"}, {1, 2, 3}},
      {{"agc1AB"}, {1, 2, 3}},
      {{"HD 48915"}, {1, 2, 3}},
      {{"hip88601"}, {4}},
      {{"alpha cen"}, {5}},
      {{"ALPHA C"}, {5, 6}},
      {{"--record", "7"}, {7}},
      // POLE 1's NAME names no components: it is the pair AB.
      {{"POLE 1AB"}, {7}},
      {{"pole1 ab"}, {7}},
      {{"00000+8500AB"}, {7}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"find"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
    EXPECT_EQ(listedRecords(r.out), c.records) << c.args[0];
  }
}

TEST_F(Vborbit, FindListsOneAlignedLineAnOrbit) {
  const RunResult r = run({"find", "stf2272"});
  EXPECT_EQ(r.out,
            "record  WDS         designation    ADS  grade  P (y)  a (\")  reference\n"
            "     4  18055+0230  STF2272AB    11046  1      88.38  4.554  Pbx2000\n");
}

// An escape sequence stored in a catalogue's text does not reach the
// terminal: the control character is shown as U+FFFD. vbcatalog writes no
// such text; a table of another program may hold one.
TEST(VborbitCatalogueTexts, ControlCharactersAreNotPassedToTheTerminal) {
  const TempDir dir;
  std::vector<testsupport::DbfField> fields = testsupport::kCatalogueFields;
  fields.push_back({"REF", 'C', 8});
  dir.write("dblstars.dbf", testsupport::dbfTable(fields, {{"    1", "\x1b[31mRED", "1000", "1000", "100", "2000", "0.3",
                                                              "1.5", "40", "70", "20", "Tst\x7f" "1"}}));
  const RunResult r = runVborbit({"find", "--record", "1"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x7f'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\xEF\xBF\xBD[31mRED"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tst\xEF\xBF\xBD" "1"), std::string::npos) << r.out;
}

TEST_F(Vborbit, NothingMatchedIsStatusOne) {
  for (const char* query : {"STF 22", "06451-1643AC", "HD 1", "ADS 1", "beta", "POLE 1BC", "00000+8500BC", "STF 2272BC"}) {
    const RunResult r = run({"find", query});
    EXPECT_EQ(r.status, 1) << query;
    EXPECT_EQ(r.out, "") << query;
    EXPECT_NE(r.err.find("no orbit in the catalogue matches"), std::string::npos) << query << r.err;
  }
  EXPECT_EQ(run({"ephem", "STF 22"}).status, 1);
  EXPECT_EQ(run({"find", "--record", "99"}).status, 1);
}

TEST_F(Vborbit, SeveralOrbitsOfOnePairTakeTheBestGraded) {
  const RunResult r = run({"ephem", "HD 48915", "--at", "2020"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("record 3 of"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("3 orbits of AGC   1AB match; using record 3 (grade 1, Hei1997a)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("2 others give --record N"), std::string::npos) << r.err;
}

// Components named are the pair meant, exactly before any other that begins
// so; a query that names none means the visual orbit of the system's first
// pair, and says which others there are.
TEST_F(Vborbit, ThePairAQueryMeans) {
  const struct {
    const char* star;
    int record;           // the orbit computed
    const char* says;     // on standard error, or nothing
  } cases[] = {
      {"STF 1196AB", 13, ""},
      {"stf1196ab", 13, ""},
      {"STF 1196AB-C", 14, ""},
      {"08122+1739AB", 13, ""},
      {"STF 1196", 13, "the others: record 14 (STF1196AB-C, grade 4)"},
      {"ADS 6650", 13, "the others: record 14 (STF1196AB-C, grade 4)"},
      {"ADS 8119", 15, "the others: record 16 (xi UMa Aa,Ab, grade 9)"},
      {"11182+3132", 15, "using record 15 (STF1523AB, grade 1, Msn1995), the visual orbit of its first pair"},
      {"11182+3132Aa,Ab", 16, ""},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"ephem", c.star, "--at", "2026"});
    EXPECT_EQ(r.status, 0) << c.star << "\n" << r.err;
    EXPECT_NE(r.out.find("record " + std::to_string(c.record) + " of"), std::string::npos) << c.star << "\n" << r.out;
    if (*c.says == '\0')
      EXPECT_EQ(r.err, "") << c.star;
    else
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.star << "\n" << r.err;
  }
  EXPECT_EQ(listedRecords(run({"find", "STF 1196AB"}).out), std::vector<int>{13});
  EXPECT_EQ(listedRecords(run({"find", "STF 1196"}).out), (std::vector<int>{13, 14}));
  // Components that no orbit has exactly leave both pairs, and the star unresolved.
  const RunResult unnamed = run({"ephem", "STF 1196A", "--at", "2026"});
  EXPECT_EQ(unnamed.status, 2);
  EXPECT_NE(unnamed.err.find("matches orbits of 2 pairs"), std::string::npos) << unnamed.err;
}

// Several stars in one run give one table; a star that cannot be computed
// is named by its line and left out, and the status says so.
TEST_F(Vborbit, SeveralStarsInOneTable) {
  dir_.write("stars.txt", "# tonight\n  STF 2272  \n\nno such star\nalpha c\n");
  // The rows are those of each star's own ephemeris, the star before them.
  const auto rowsOf = [&](const char* star, const std::vector<std::string>& format) {
    std::vector<std::string> args = {"ephem", star, "--at", "2026", "--at", "2027"};
    args.insert(args.end(), format.begin(), format.end());
    std::vector<std::string> rows = lines(run(args).out);
    return std::vector<std::string>(rows.end() - 2, rows.end());
  };
  const auto sirius = rowsOf("HD 48915", {}), stf2272 = rowsOf("STF 2272", {});
  const RunResult text = run({"ephem", "HD 48915", "--stars", "stars.txt", "--at", "2026", "--at", "2027"});
  EXPECT_EQ(text.status, 3) << text.err;
  EXPECT_EQ(text.out, "star      designation  wds         reference    " + std::string(" epoch  rho_arcsec  theta_deg\n") +
                          "HD 48915  AGC   1AB    06451-1643  Hei1997a " + sirius[0] + "\n" +
                          "HD 48915  AGC   1AB    06451-1643  Hei1997a " + sirius[1] + "\n" +
                          "STF 2272  STF2272AB    18055+0230  Pbx2000  " + stf2272[0] + "\n" +
                          "STF 2272  STF2272AB    18055+0230  Pbx2000  " + stf2272[1] + "\n");
  EXPECT_NE(text.err.find("vborbit: stars.txt:4: no orbit in the catalogue matches \"no such star\"\n"),
            std::string::npos)
      << text.err;
  EXPECT_NE(text.err.find("vborbit: stars.txt:5: \"alpha c\" matches orbits of 2 pairs"), std::string::npos) << text.err;

  // CSV and JSON rows carry star, designation, wds and reference before the numbers.
  const RunResult csv = run({"ephem", "HD 48915", "STF 2272", "--at", "2026", "--at", "2027", "--format", "csv"});
  EXPECT_EQ(csv.status, 0) << csv.err;
  auto siriusCsv = rowsOf("HD 48915", {"--format", "csv"}), stf2272Csv = rowsOf("STF 2272", {"--format", "csv"});
  for (auto* rows : {&siriusCsv, &stf2272Csv})
    for (std::string& row : *rows) std::replace(row.begin(), row.end(), ',', '|');
  dir_.write("e.csv", csv.out);
  EXPECT_EQ(pythonCsv(dir_.path(), "e.csv"),
            "star|designation|wds|reference|epoch|rho_arcsec|theta_deg\n"
            "HD 48915|AGC   1AB|06451-1643|Hei1997a|" + siriusCsv[0] + "\nHD 48915|AGC   1AB|06451-1643|Hei1997a|" +
                siriusCsv[1] + "\nSTF 2272|STF2272AB|18055+0230|Pbx2000|" + stf2272Csv[0] +
                "\nSTF 2272|STF2272AB|18055+0230|Pbx2000|" + stf2272Csv[1] + "\n");
  const RunResult json = run({"ephem", "HD 48915", "STF 2272", "--at", "2026", "--format", "json"});
  dir_.write("e.json", json.out);
  const RunResult read = testsupport::runProgram(
      kPython,
      {"-c", "import json\nd=json.load(open('e.json'))\nprint([s['asked'] for s in d['stars']], "
             "[(p['star'], p['designation'], p['wds'], p['reference'], p['epoch']) for p in d['points']])"},
      dir_.path());
  EXPECT_EQ(read.out, "['HD 48915', 'STF 2272'] [('HD 48915', 'AGC   1AB', '06451-1643', 'Hei1997a', 2026), "
                      "('STF 2272', 'STF2272AB', '18055+0230', 'Pbx2000', 2026)]\n")
      << read.err;

  // Nothing computed: the status of what failed; a star and --record: refused.
  EXPECT_EQ(run({"ephem", "no such", "none either", "--at", "2026"}).status, 1);
  EXPECT_EQ(run({"ephem", "no such", "alpha c", "--at", "2026"}).status, 2);
  EXPECT_EQ(run({"ephem", "STF 2272", "sirius", "--record", "4", "--at", "2026"}).status, 2);
  EXPECT_EQ(run({"ephem", "--stars", "absent.txt", "--at", "2026"}).status, 2);
}

TEST_F(Vborbit, FindInCsvAndJson) {
  const RunResult csv = run({"find", "HD 48915", "--format", "csv"});
  dir_.write("f.csv", csv.out);
  EXPECT_EQ(pythonCsv(dir_.path(), "f.csv"),
            "record|wds|designation|ads|grade|period_y|semiaxis_arcsec|reference|names|v1|v2\n"
            "1|06451-1643|AGC   1AB|5423|2|50.1284|7.4957|Bnd2017|alf CMa;9 CMa;Sirius;Canicula;Aschere;HR 2491||\n"
            "2|06451-1643|AGC   1AB|5423|1|49.94|7.50|Vdb1960|alf CMa;9 CMa;Sirius;Canicula;Aschere;HR 2491||\n"
            "3|06451-1643|AGC   1AB|5423|1|50.090|7.500|Hei1997a|alf CMa;9 CMa;Sirius;Canicula;Aschere;HR 2491||\n");
  const RunResult json = run({"find", "STF 2272", "--format", "json"});
  dir_.write("f.json", json.out);
  const RunResult read = testsupport::runProgram(
      kPython, {"-c", "import json\nd=json.load(open('f.json'))\nprint([(o['record'], o['wds']) for o in d['orbits']])"},
      dir_.path());
  EXPECT_EQ(read.out, "[(4, '18055+0230')]\n") << read.err;
}

// What the catalogue says beside the elements: the magnitudes with their
// flags in find's list, each element's error after it in the head, the last
// observation, the note and the uncertain node, and in JSON. With --errors,
// an element's error alone gives what the geometry says: the node's turns
// every θ by its own σ and moves no ρ; the semi-axis' scales ρ by σa / a.
TEST(VborbitCatalogueFacts, AreShownWithTheOrbit) {
  TempDir dir;
  buildCatalogue(dir,
                 "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,EQUINOX,GRADE,REF,V1,"
                 "V1_FLAGS,V2,V2_FLAGS,P_ERR,A_ERR,NODE_ERR,LAST_OBS,NODE_FLAG,NOTE_FLAG\n"
                 "01000+1000,,TST 1,010000.00,+100000.0,80,2000,0.5,2,60,30,40,2000,2,Tst2026,4.2,\" v\",6.8,< ,"
                 "0.5,0.02,0.1,2019,*,n\n"
                 "02000+2000,,TST 2,020000.00,+200000.0,80,2000,0.5,2,60,30,40,2000,2,Tst2026,,,,,,,0.1,,,\n");
  const RunResult found = runVborbit({"find", "TST"}, dir.path());
  EXPECT_EQ(found.out,
            "record  WDS         designation  ADS  grade  P (y)  a (\")  reference    V1    V2\n"
            "     1  01000+1000  TST 1             2         80      2  Tst2026    4.2v  <6.8\n"
            "     2  02000+2000  TST 2             2         80      2  Tst2026\n")
      << found.err;
  const RunResult csv = runVborbit({"find", "TST 1", "--format", "csv"}, dir.path());
  EXPECT_EQ(lines(csv.out).at(1), "1,01000+1000,TST 1,,2,80,2,Tst2026,,4.2v,<6.8");

  const RunResult head = runVborbit({"ephem", "TST 1", "--at", "2026", "--equinox", "orbit"}, dir.path());
  EXPECT_NE(head.out.find("record 1 of ./dblstars.dbf   grade 2   reference Tst2026   last observed 2019   "
                          "a note in the catalogue\nV1 4.2v   V2 <6.8\n"
                          "P 80 \u00b1 0.5 y   T0 2000   e 0.5   a 2 \u00b1 0.02\"   i 60\u00b0   "
                          "\u03a9 30 \u00b1 0.1\u00b0   \u03c9 40\u00b0   equinox 2000\n"
                          "the quadrant of the node is not known for certain: theta may be 180\u00b0 off\n"),
            std::string::npos)
      << head.out;
  dir.write("h.json", runVborbit({"ephem", "TST 1", "--at", "2026", "--format", "json"}, dir.path()).out);
  const RunResult read = testsupport::runProgram(
      kPython,
      {"-c", "import json\ns=json.load(open('h.json'))['star']\n"
             "print(s['v1'], s['v1_flags'], s['v2'], s['v2_flags'], s['element_errors'], s['last_observation'], "
             "s['node_quadrant_uncertain'], s['catalogue_note'])"},
      dir.path());
  EXPECT_EQ(read.out,
            "4.2  v 6.8 <  {'period_y': 0.5, 'periastron_epoch': None, 'eccentricity': None, 'semiaxis_arcsec': "
            "0.02, 'inclination_deg': None, 'node_deg': 0.1, 'periastron_longitude_deg': None} 2019 True True\n")
      << read.err;

  // Where the first-order σθ passes 180° (an error of 20° in i, edge-on,
  // at conjunction) θ is undetermined, said in every form.
  dir.write("wide.csv", "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,EQUINOX,GRADE,REF,"
                        "I_ERR\n03000+0000,,TST 3,030000.00,+000000.0,100,2000,0,1,90,0,0,2000,5,Tst2026,20\n");
  ASSERT_EQ(catalogtest::runVbcatalog({"--format", "csv", "wide.csv", "wide.dbf"}, dir.path()).status, 0);
  const std::vector<std::string> wide = {"ephem", "TST 3", "--catalogue", "wide.dbf", "--at", "2025", "--errors",
                                         "--equinox", "orbit", "--format"};
  auto wideIn = [&](const char* format) {
    std::vector<std::string> args = wide;
    args.push_back(format);
    return runVborbit(args, dir.path()).out;
  };
  EXPECT_NE(wideIn("text").find("      undetermined\n"), std::string::npos) << wideIn("text");
  EXPECT_EQ(lines(wideIn("csv")).at(1).back(), ',') << wideIn("csv");
  EXPECT_NE(wideIn("json").find("\"sigma_theta_deg\":null"), std::string::npos) << wideIn("json");

  // TST 2 has the node's error alone.
  const RunResult node = runVborbit(
      {"ephem", "TST 2", "--from", "2000", "--to", "2040", "--step", "10", "--errors", "--format", "csv"}, dir.path());
  ASSERT_EQ(node.status, 0) << node.err;
  EXPECT_EQ(lines(node.out).at(0), "epoch,rho_arcsec,theta_deg,sigma_rho_arcsec,sigma_theta_deg");
  for (std::size_t k = 1; k < lines(node.out).size(); ++k) {
    std::vector<std::string> cells;
    std::istringstream row(lines(node.out)[k]);
    for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
    EXPECT_NEAR(std::stod(cells.at(3)), 0, 1e-15) << lines(node.out)[k];
    EXPECT_NEAR(std::stod(cells.at(4)), 0.1, 1e-12) << lines(node.out)[k];
  }
  const RunResult withErrors = runVborbit({"ephem", "TST 2", "--at", "2026", "--errors"}, dir.path());
  EXPECT_NE(withErrors.out.find("sigma_rho and sigma_theta from the published errors of \u03a9 (the other elements "
                                "taken as exact), taken as independent (the catalogue gives no covariances) and "
                                "propagated to first order; a sigma_theta beyond 180\u00b0 is undetermined\n"),
            std::string::npos)
      << withErrors.out;
  EXPECT_EQ(runVborbit({"ephem", "POLE 1", "--errors"}, dir.path()).status, 1);  // not in this table
  TempDir plain;
  buildCatalogue(plain, kFixtureCsv);
  const RunResult none = runVborbit({"ephem", "STF 2272", "--errors"}, plain.path());
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("gives no errors of its elements, which --errors needs"), std::string::npos) << none.err;
}

// An orbit of grade 8 or 9 is said to be no orbit of the visible pair.
TEST_F(Vborbit, APhotocentreOrbitSaysSo) {
  const RunResult text = run({"ephem", "--record", "16", "--at", "2026"});
  EXPECT_NE(text.out.find("\ngrade 9: an astrometric orbit of the photocentre: not the visible pair\n"),
            std::string::npos)
      << text.out;
  EXPECT_EQ(run({"ephem", "--record", "15", "--at", "2026"}).out.find("not the visible pair"), std::string::npos);
  dir_.write("q.py", "import json,sys\ns=json.load(sys.stdin)['star']\nprint(s['orbit_kind'], s['orbit_note'])\n");
  for (const auto& [record, says] : {std::pair<const char*, const char*>{"16", "photocentre an astrometric orbit of"},
                                     {"15", "visual None"}}) {
    const RunResult json = run({"ephem", "--record", record, "--at", "2026", "--format", "json"});
    dir_.write("j.json", json.out);
    const RunResult read = testsupport::runProgram("/bin/sh", {"-c", std::string(kPython) + " q.py < j.json"}, dir_.path());
    EXPECT_EQ(read.out.rfind(says, 0), 0u) << record << ": " << read.out << read.err;
  }
}

TEST_F(Vborbit, OrbitsOfSeveralPairsAreListedAndRefused) {
  for (const char* sub : {"ephem", "resid", "plot"}) {
    dir_.write("m.csv", "epoch,theta,rho\n2020,10,1\n");
    std::vector<std::string> args = {sub, "alpha c"};
    if (std::string(sub) == "resid") args.push_back("m.csv");
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 2) << sub;
    EXPECT_EQ(r.out, "") << sub;
    EXPECT_NE(r.err.find("matches orbits of 2 pairs"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("     5  14396-6050  alpha Cen AB"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("     6  13100+1732  alpha Com"), std::string::npos) << r.err;
  }
}

// θ for the equinox of date less θ for the orbit's equinox, against
// astropy: the star's ICRS place turned to the mean equator of J2000 by the
// IAU 2006 frame bias, then from astropy's FK5 of the orbit's equinox
// (J2000.0 for 2000, B1950.0 for 1950) to that of B2030.0, θ read again
// there (a rotation turns every θ alike).
TEST_F(Vborbit, EquinoxOfDateAddsThePrecessionOfThePositionAngle) {
  const struct {
    const char* star;
    double shift;  // at 2030.0
  } cases[] = {
      {"POLE 1", 1.915109781933},   // α 90°, δ 85°, blank equinox (J2000.0); first order: 1.9173
      {"EQU 1", 0.445378514051},    // α 90°, δ 0°, equinox 1950
      {"EQU 2", -0.166993308078},   // α 270°, δ 0°, equinox J2000.0
  };
  for (const auto& c : cases) {
    std::map<std::string, double> theta;
    for (const char* equinox : {"orbit", "date"}) {
      const RunResult r = run({"ephem", c.star, "--at", "2030", "--format", "csv", "--equinox", equinox});
      ASSERT_EQ(r.status, 0) << c.star << r.err;
      const std::string row = lines(r.out).at(1);  // epoch,rho,theta
      theta[equinox] = std::stod(row.substr(row.rfind(',') + 1));
    }
    EXPECT_NEAR(theta["date"] - theta["orbit"], c.shift, 1e-7) << c.star;
  }
  // The equinox of date is the default.
  const RunResult byDefault = run({"ephem", "POLE 1", "--at", "2030", "--format", "csv"});
  const RunResult dated = run({"ephem", "POLE 1", "--at", "2030", "--format", "csv", "--equinox", "date"});
  EXPECT_EQ(byDefault.out, dated.out);
}

// Only the pole itself is refused for the equinox of date: POLE 3 lies at
// +90° (some mas from the pole of J2000, its frame bias), so every run
// that turns its θ is refused; δ 89.99° is turned by 15.516° from J2000.0
// to B2000.5 (astropy, as above), and a thousand centuries from the equinox are
// turned by the long-term precession. For the orbit's equinox nothing is
// turned, and there an EQUINOX that is no year does not matter.
TEST_F(Vborbit, EquinoxOfDateIsRefusedOnlyAtThePole) {
  dir_.write("m.csv", "epoch,theta,rho\n2000.5,10,1\n");
  const char* const atPole = "the position angle cannot be precessed so near the pole";
  const struct {
    std::vector<std::string> args;
    const char* message;  // empty where it is computed
  } cases[] = {
      {{"ephem", "POLE 1", "--from", "2000", "--to", "2160"}, ""},
      {{"ephem", "POLE 2", "--at", "2000.5"}, ""},
      {{"ephem", "EQU 1", "--at", "-100000"}, ""},
      {{"ephem", "POLE 3", "--at", "2000.001", "--equinox", "date"}, atPole},
      {{"ephem", "POLE 3", "--at", "2100"}, "at the orbit's equinox 2000 the star lies"},
      {{"ephem", "POLE 3", "--at", "2100", "--equinox", "orbit"}, ""},
      {{"resid", "POLE 3", "m.csv"}, "m.csv:2: the position angle cannot be precessed"},
      {{"resid", "POLE 3", "m.csv", "--equinox", "orbit"}, ""},
      {{"plot", "POLE 3", "--measures", "m.csv", "-o", "p.svg"}, "m.csv:2: the position angle cannot be precessed"},
      {{"ephem", "EQX 1", "--at", "2030"}, "record 12 cannot be computed: its EQUINOX \"1e30\" is no year from 1000 to 3000"},
      {{"ephem", "EQX 1", "--at", "2030", "--equinox", "orbit"}, ""},
  };
  for (const auto& c : cases) {
    const RunResult r = run(c.args);
    const std::string what = c.args[0] + " " + c.args[1] + " " + c.args.back();
    if (*c.message == '\0') {
      EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "p.svg"));
  const RunResult turned = run({"ephem", "POLE 2", "--at", "2000.5", "--format", "csv"});
  const RunResult unturned = run({"ephem", "POLE 2", "--at", "2000.5", "--format", "csv", "--equinox", "orbit"});
  const auto thetaOf = [](const std::string& out) { return std::stod(out.substr(out.rfind(',') + 1)); };
  EXPECT_NEAR(thetaOf(turned.out) - thetaOf(unturned.out), 15.515728072794, 1e-6);
}

TEST_F(Vborbit, CsvAndJsonReadBackInPython) {
  const RunResult csv = run({"ephem", "stf2272", "--from", "2000", "--to", "2001", "--step", "0.25", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  dir_.write("e.csv", csv.out);
  const RunResult json = run({"ephem", "stf2272", "--from", "2000", "--to", "2001", "--step", "0.25", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  dir_.write("e.json", json.out);
  // Python's shortest text of every CSV number is the text vborbit wrote, and
  // the JSON's points are the same doubles.
  const char* const script =
      "import csv, json, sys\n"
      "rows = list(csv.reader(open('e.csv', newline='')))\n"
      "assert rows[0] == ['epoch', 'rho_arcsec', 'theta_deg'], rows[0]\n"
      "def short(x):\n"
      "    r = repr(float(x))\n"
      "    return r[:-2] if r.endswith('.0') else r\n"
      "for row in rows[1:]:\n"
      "    assert [short(x) for x in row] == row, row\n"
      "doc = json.load(open('e.json'))\n"
      "pts = [[p['epoch'], p['rho_arcsec'], p['theta_deg']] for p in doc['points']]\n"
      "assert pts == [[float(x) for x in row] for row in rows[1:]], pts\n"
      "s = doc['star']\n"
      "print(len(pts), s['record'], s['wds'], s['designation'], s['ads'], s['hd'], s['hip'], s['grade'], s['reference'],\n"
      "      s['equinox'], s['elements']['period_y'], doc['position_angles'])\n";
  const RunResult py = testsupport::runProgram(kPython, {"-c", script}, dir_.path());
  EXPECT_EQ(py.status, 0) << py.err;
  EXPECT_EQ(py.out, "5 4 18055+0230 STF2272AB 11046 165341 88601 1 Pbx2000 2000 88.38 date\n");
  EXPECT_EQ(lines(csv.out).back().substr(0, 5), "2001,");
}

// A leap second is the 61st second of its minute: ERFA's day of 86401
// seconds, B = 1900 + (JD - 2415020.31352) / 365.242198781 worked out with
// Python's decimal at 50 digits; a 60th second where no leap second was is
// refused. Epochs are never written with an exponent, and the text form
// shows at least three significant digits of a sub-milliarcsecond ρ.
TEST_F(Vborbit, LeapSecondsEpochsAndTinySeparationsAreWrittenAsRead) {
  const struct {
    const char* at;
    const char* epoch;  // the CSV's epoch; empty where refused
  } leaps[] = {
      {"2016-12-31T23:59:59", "2017.0023250311108"},    // 2017.00232503111073687…
      {"2016-12-31T23:59:60", "2017.0023250627992"},    // 2017.00232506279913475…
      {"2016-12-31T23:59:60.5", "2017.0023250786433"},  // 2017.00232507864333369…
      {"2017-01-01", "2017.0023250944876"},             // 2017.00232509448753262…
      {"2015-12-31T23:59:60", ""},
      {"2016-12-31T23:59:61", ""},
  };
  for (const auto& c : leaps) {
    const RunResult r = run({"ephem", "--elements", "10,2000,0.5,1,30,40,50", "--at", c.at, "--format", "csv"});
    if (*c.epoch == '\0') {
      EXPECT_EQ(r.status, 2) << c.at;
      EXPECT_NE(r.err.find("is no date and time of the calendar"), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << c.at << r.err;
    EXPECT_EQ(lines(r.out).at(1).substr(0, std::strlen(c.epoch) + 1), std::string(c.epoch) + ",") << c.at;
  }
  const std::vector<std::string> tiny = {"ephem", "--elements", "1,2000,0,0.00054,0,0,0", "--at", "-100000",
                                         "--at", "0.00001"};
  auto with = [&](const char* format) {
    std::vector<std::string> args = tiny;
    args.insert(args.end(), {"--format", format});
    return run(args);
  };
  const RunResult csv = with("csv"), json = with("json"), text = with("text");
  EXPECT_EQ(lines(csv.out).at(1).substr(0, 8), "-100000,");
  EXPECT_EQ(lines(csv.out).at(2).substr(0, 8), "0.00001,");
  // JSON writes its numbers as CSV does.
  EXPECT_NE(json.out.find("{\"epoch\":-100000,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("{\"epoch\":0.00001,"), std::string::npos) << json.out;
  EXPECT_NE(text.out.find("-100000.000    0.000540"), std::string::npos) << text.out;
  // Edge-on at conjunction ρ is 0 to the last digits: nine decimals, and a
  // blank still parts the columns.
  const RunResult edgeOn = run({"ephem", "--elements", "100,2000,0,1,90,0,0", "--at", "2025"});
  EXPECT_NE(edgeOn.out.find("  2025.000 0.000000000      270.0\n"), std::string::npos) << edgeOn.out;
  const RunResult stars = run({"ephem", "stf2272", "ADS 5423", "--at", "0.00001", "--format", "json"});
  EXPECT_NE(stars.out.find("\"epoch\":0.00001,"), std::string::npos) << stars.out;
}

TEST_F(Vborbit, IntervalsCountFromTheFirstEpochAndDatesAreBesselianYears) {
  const RunResult r = run({"ephem", "stf2272", "--from", "2000", "--to", "2099", "--step", "0.01", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto all = lines(r.out);
  EXPECT_EQ(all.size(), 1u + 9901u);
  EXPECT_EQ(all.back().substr(0, 5), "2099,");
  EXPECT_EQ(all[4].substr(0, 8), "2000.03,");
  // 2026-03-20 0 h UTC is JD 2461119.5: B = 1900 + (2461119.5 − 2415020.31352) / 365.242198781
  // = 2026.2143346...; 22:30 is 0.9375 d later.
  const RunResult at = run({"ephem", "stf2272", "--at", "2026-03-20", "--at", "2026-03-20T22:30", "--format", "csv"});
  ASSERT_EQ(at.status, 0) << at.err;
  const auto atLines = lines(at.out);
  ASSERT_EQ(atLines.size(), 3u);
  EXPECT_NEAR(std::stod(atLines[1]), 1900 + (2461119.5 - 2415020.31352) / 365.242198781, 1e-12);
  EXPECT_NEAR(std::stod(atLines[2]), 1900 + (2461119.5 + 0.9375 - 2415020.31352) / 365.242198781, 1e-12);
  const RunResult now = run({"ephem", "stf2272", "--at", "now"});
  EXPECT_EQ(now.status, 0) << now.err;
  EXPECT_EQ(reportRows(now.out).size(), 1u) << now.out;
  // Without an interval: this year and the ten after it.
  EXPECT_EQ(reportRows(run({"ephem", "stf2272"}).out).size(), 11u);
}

TEST_F(Vborbit, BadInputIsAClearMessageAndStatusTwo) {
  dir_.write("m.csv", "epoch,theta,rho\n2020,10,1\n");
  dir_.write("nocolumn.csv", "epoch,theta\n2020,10\n");
  const std::string table = testsupport::readFile(dir_.path() / "dblstars.dbf");
  dir_.write("cut.dbf", table.substr(0, table.size() - 100));  // the last record cut
  const struct {
    std::vector<std::string> args;
    const char* message;  // a piece of what standard error says
  } cases[] = {
      {{"ephem", "stf2272", "--from", "soon"}, "--from \"soon\" is no epoch"},
      {{"ephem", "stf2272", "--to", "2026-02-30"}, "--to \"2026-02-30\" is no date"},
      {{"ephem", "stf2272", "--at", "2026-03-20T25:00"}, "--at \"2026-03-20T25:00\" is no date"},
      {{"ephem", "stf2272", "--step", "0"}, "--step must be greater than 0"},
      {{"ephem", "stf2272", "--step", "-1"}, "--step must be greater than 0"},
      {{"ephem", "stf2272", "--step", "x"}, "--step"},
      {{"ephem", "stf2272", "--step", "inf"}, "--step inf is no finite number of years"},
      {{"ephem", "stf2272", "--step", "nan"}, "--step nan is no finite number of years"},
      {{"ephem", "stf2272", "--from", "2030", "--to", "2020"}, "--to is before --from"},
      {{"ephem", "stf2272", "--from", "0", "--to", "1e5", "--step", "0.01"}, "more than 1000000 epochs"},
      {{"ephem", "stf2272", "--at", "1e308"}, "--at \"1e308\" is outside the years"},
      {{"ephem", "stf2272", "--from", "20260320"}, "--from \"20260320\" is outside the years"},
      {{"ephem", "stf2272", "--at", "2020", "--from", "2020"}, "--at cannot be combined"},
      {{"ephem", "stf2272", "--equinox", "j2000"}, "--equinox"},
      {{"ephem", "--elements", "10,2000,0.5,1,30,40"}, "--elements \"10,2000,0.5,1,30,40\" is not the seven elements"},
      {{"ephem", "--elements", "10,2000,0.5,1,30,40,50,60"}, "is not the seven elements P,T0,e,a,i,node,omega"},
      {{"ephem", "--elements", "10,2000,x,1,30,40,50"}, "--elements: e \"x\" is no number"},
      {{"ephem", "--elements", "10,2000,0.5,1,nan,40,50"}, "--elements: i \"nan\" is no number"},
      {{"ephem", "--elements", "10,2000,0.5,1,30,40,"}, "--elements: omega \"\" is no number"},
      {{"ephem", "--elements", "0,2000,0.5,1,30,40,50"}, "--elements cannot be computed: the period is 0"},
      {{"ephem", "--elements", "10,2000,1,1,30,40,50"}, "the eccentricity 1.000000 is not from 0 to below 1"},
      {{"ephem", "--elements", "1e-320,2000,0.5,1,30,40,50"}, "the period 1e-320 y is nearer 0 than 0.000001 y"},
      {{"ephem", "--elements", "10,1e308,0.5,1,30,40,50"}, "the periastron epoch 1e+308 is not within ±1000000 years"},
      {{"ephem", "--elements", "10,2000,0.5,-2e6,30,40,50"}, "the semi-axis -2e+06\" is not within ±1000000\""},
      {{"ephem", "--elements", "10,2000,0.5,1,30,40,50", "--equinox", "date"}, "--equinox date needs the star's place"},
      {{"ephem", "stf2272", "--elements", "10,2000,0.5,1,30,40,50"}, "--elements takes the place of STAR"},
      {{"ephem", "--record", "4", "--elements", "10,2000,0.5,1,30,40,50"}, "--elements takes the place of STAR"},
      {{"ephem", "--elements", "10,2000,0.5,1,30,40,50", "--step", "inf"}, "--step inf is no finite number"},
      {{"ephem", "stf2272", "--format", "xml"}, "--format"},
      {{"ephem", "--record", "x"}, "--record"},
      {{"ephem", "--record", "0"}, "--record counts records from 1"},
      {{"ephem", "--record", "0x2"}, "N is a record number in decimal digits, not 0x2"},
      {{"ephem", "--record", "+2"}, "N is a record number in decimal digits"},
      {{"ephem", "stf2272", "--record", "4"}, "give STAR or --record, not both"},
      {{"ephem"}, "no STAR given"},
      {{"ephem", "stf2272", "--bogus"}, "--bogus"},
      {{"ephem", "stf2272", "--catalogue", "nowhere.dbf"}, "no catalogue: tried nowhere.dbf (--catalogue)"},
      {{"ephem", "stf2272", "--catalogue", "m.csv"}, "m.csv is no dBase III table"},
      {{"ephem", "stf2272", "--catalogue", "cut.dbf"}, "cut.dbf cannot be read: it is cut short"},
      {{"resid", "stf2272"}, "no MEASURES file given"},
      {{"resid", "m.csv"}, "no STAR given before MEASURES m.csv: name one, or --record N"},
      {{"resid", "stf2272", "absent.csv"}, "absent.csv cannot be read"},
      {{"resid", "stf2272", "nocolumn.csv"}, "nocolumn.csv: the header names no rho column"},
      {{"resid", "stf2272", "m.csv", "--equinox", "x"}, "--equinox"},
      {{"find"}, "no QUERY given"},
      {{"find", "stf2272", "--record", "4"}, "give QUERY or --record, not both"},
      {{}, "subcommand"},
      {{"plat", "stf2272"}, "there is no subcommand plat"},
  };
  for (const auto& c : cases) {
    const RunResult r = run(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(r.status, 2) << what << "\n" << r.err;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what << "\n" << r.err;
  }
}

// A table whose header does not describe its file: every subcommand refuses
// it with the reason, where reading it as it stands would find no star, or
// (for a record the file does not hold) print nothing of it with status 0.
// vborbit has no limit of its own on the catalogue's path.
TEST_F(Vborbit, ACataloguePathOfAnyLengthIsRead) {
  const fs::path deep = dir_.path() / std::string(120, 'd') / std::string(120, 'e');
  fs::create_directories(deep);
  const fs::path far = deep / (std::string(60, 'f') + ".dbf");
  ASSERT_GT(far.string().size(), 300u);
  fs::copy_file(dir_.path() / "dblstars.dbf", far);
  const RunResult r = run({"find", "POLE 1", "--catalogue", far.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("POLE 1"), std::string::npos) << r.out;
}

TEST_F(Vborbit, ATableWhoseHeaderLiesCannotBeRead) {
  const std::string table = testsupport::readFile(dir_.path() / "dblstars.dbf");
  const auto withBytes = [&](std::size_t at, std::initializer_list<unsigned char> bytes) {
    std::string t = table;
    for (const unsigned char b : bytes) t[at++] = static_cast<char>(b);
    return t;
  };
  const auto le16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(table[at]) | static_cast<unsigned char>(table[at + 1]) << 8);
  };
  const unsigned header = le16(8), record = le16(10);
  dir_.write("m.csv", "epoch,theta,rho\n2020,10,1\n");
  const struct {
    std::string name, bytes, reason;
  } lies[] = {
      {"count.dbf", withBytes(4, {0xFF, 0xFF, 0xFF, 0xFF}), "its header counts 4294967295 records"},
      {"more.dbf", withBytes(4, {17, 0, 0, 0}), "it is cut short: its header counts 17 records"},
      {"cut.dbf", table.substr(0, table.size() - 2), "it is cut short: its header counts 16 records"},
      {"header-longer.dbf",
       withBytes(8, {static_cast<unsigned char>((header + 1) & 0xFF), static_cast<unsigned char>((header + 1) >> 8)}),
       "its header length of " + std::to_string(header + 1) + " bytes is no 32-byte header"},
      {"header-shorter.dbf",
       withBytes(8, {static_cast<unsigned char>((header - 1) & 0xFF), static_cast<unsigned char>((header - 1) >> 8)}),
       "its header length of " + std::to_string(header - 1) + " bytes is no 32-byte header"},
      {"record-longer.dbf",
       withBytes(10, {static_cast<unsigned char>((record + 1) & 0xFF), static_cast<unsigned char>((record + 1) >> 8)}),
       "its records are " + std::to_string(record + 1) + " bytes long, where the deletion flag and the"},
      {"no-terminator.dbf", withBytes(header - 1, {' '}), "its field descriptors do not end where its header length says"},
  };
  for (const auto& lie : lies) {
    dir_.write(lie.name, lie.bytes);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"find", "stf2272"}, {"ephem", "--record", "4"}, {"resid", "--record", "4", "m.csv"},
          {"plot", "--record", "4", "-o", "p.svg"}}) {
      std::vector<std::string> all = args;
      all.insert(all.end(), {"--catalogue", lie.name});
      const RunResult r = run(all);
      EXPECT_EQ(r.status, 2) << lie.name << " " << args[0] << "\n" << r.err;
      EXPECT_EQ(r.out, "") << lie.name << " " << args[0];
      EXPECT_EQ(r.err.rfind("vborbit: " + lie.name + " cannot be read: " + lie.reason, 0), 0u)
          << lie.name << " " << args[0] << "\n" << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(dir_.path() / "p.svg"));
}

// A scan reads the catalogue in blocks and looks at each record where it
// lies: the records of a star are found wherever they fall, the first and
// last of a block and of the table among them, in every kind of query.
TEST(VborbitScan, FindsTheRecordsOfAStarAcrossBlocks) {
  TempDir dir;
  auto fields = testsupport::kCatalogueFields;
  fields.push_back({"WDS", 'C', 10});
  fields.push_back({"HD", 'C', 6});
  const int recordLength = testsupport::dbfRecordLength(fields);
  const int perBlock = (1 << 18) / recordLength;  // the records a block of 256 KiB holds whole
  const int count = 3 * perBlock + 10;
  const std::vector<int> planted = {1, perBlock, perBlock + 1, 2 * perBlock + 1, count};
  std::vector<testsupport::DbfRecord> records;
  for (int n = 1; n <= count; ++n) {
    const bool star = std::find(planted.begin(), planted.end(), n) != planted.end();
    records.push_back({star ? "   77" : "", star ? "tgt 1" : "PAD " + std::to_string(n), "1000", "1000", "10", "2000",
                       "0.5", "1", "30", "40", "50", star ? "12345+6789" : "00000+0000", star ? "   042" : ""});
  }
  dir.write("dblstars.dbf", testsupport::dbfTable(fields, records));
  for (const char* query : {"TGT 1", "ADS 77", "12345+6789", "HD 42"}) {
    const RunResult r = runVborbit({"find", query}, dir.path());
    ASSERT_EQ(r.status, 0) << query << "\n" << r.err;
    EXPECT_EQ(listedRecords(r.out), planted) << query;
  }
  EXPECT_EQ(runVborbit({"find", "TGT 2"}, dir.path()).status, 1);
}

// Tables as other programs write them, whose headers tell the truth: Visual
// FoxPro's area after the descriptors, and no end-of-file byte.
TEST_F(Vborbit, TablesOfOtherWritersThatTellTheTruthAreRead) {
  using testsupport::dbfTable;
  const std::vector<testsupport::DbfRecord> stars = {
      {"11046", "STF2272AB", "271364", "2500", "88.38", "1895.94", "0.499", "4.554", "121.16", "302.12", "14.0"}};
  const auto& fields = testsupport::kCatalogueFields;
  testsupport::DbfOptions foxPro;
  foxPro.version = 0x30;
  foxPro.headerLength = static_cast<int>(32 + 32 * fields.size() + 1 + 263);
  const std::string plain = dbfTable(fields, stars);
  dir_.write("foxpro.dbf", dbfTable(fields, stars, foxPro));
  dir_.write("noeof.dbf", plain.substr(0, plain.size() - 1));
  for (const char* name : {"foxpro.dbf", "noeof.dbf"}) {
    const RunResult r = run({"find", "STF2272", "--catalogue", name});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
    EXPECT_NE(r.out.find("STF2272AB"), std::string::npos) << name << "\n" << r.out;
  }
}

TEST_F(Vborbit, HelpAndVersion) {
  const RunResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vborbit ", 0), 0u) << version.out;
  for (const char* sub : {"find", "ephem", "resid"}) {
    const RunResult help = run({sub, "--help"});
    EXPECT_EQ(help.status, 0) << sub;
    EXPECT_NE(help.out.find("Usage: vborbit " + std::string(sub)), std::string::npos) << help.out;
  }
  EXPECT_NE(run({"ephem", "--help"}).out.find("B = 1900 + (JD - 2415020.31352) / 365.242198781"), std::string::npos);
  // Written to a full disk, the help and the version fail as any output does.
  for (const char* args : {"--help", "--version", "ephem --help", "plot --help"}) {
    const RunResult full = testsupport::runProgram(
        "/bin/sh", {"-c", std::string("\"$0\" ") + args + " > /dev/full", VBORBIT_BINARY}, dir_.path());
    EXPECT_EQ(full.status, 2) << args;
    EXPECT_NE(full.err.find("standard output cannot be written"), std::string::npos) << args << full.err;
  }
}

// Elements as vbephem reads them: a blank one is 0; one that is no number,
// or an orbit the solver cannot take, is named and refused.
TEST(VborbitElements, ThatCannotBeComputedAreNamed) {
  TempDir dir;
  //                ADS      NAME      ALPHA DELTA P     T0      e           a    i     Ω     ω
  dir.write("dblstars.dbf", testsupport::dbfTable(testsupport::kCatalogueFields,
                                                  {{"    1", "CIRC 1", "0", "0", "10", "2000", "0", "1", "30", "40", ""},
                                                   {"    2", "BAD 1", "0", "0", "10", "2000", "********", "1", "30", "40", "5"},
                                                   {"    3", "HYP 1", "0", "0", "10", "2000", "1.5", "1", "30", "40", "5"},
                                                   {"    4", "ZERO 1", "0", "0", "0", "2000", "0.5", "1", "30", "40", "5"},
                                                   {"    5", "HUGE 1", "0", "0", "10", "2000", "0.9", "1e308", "30", "40", "5"}}));
  EXPECT_EQ(runVborbit({"ephem", "circ 1", "--at", "2000"}, dir.path()).status, 0);
  const struct {
    const char* star;
    const char* message;
  } cases[] = {
      {"bad 1", "record 2 cannot be computed: ECCEN \"********\" is no number"},
      {"hyp 1", "record 3 cannot be computed: the eccentricity 1.500000 is not from 0 to below 1"},
      {"zero 1", "record 4 cannot be computed: the period is 0"},
      // At apastron, 2005, ρ ≈ a (1 + e) = 1.9e308 would be beyond the largest double.
      {"huge 1", "record 5 cannot be computed: the semi-axis 1e+308\" is not within ±1000000\""},
  };
  for (const auto& c : cases) {
    const RunResult r = runVborbit({"ephem", c.star, "--at", "2005"}, dir.path());
    EXPECT_EQ(r.status, 2) << c.star;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The same orbit in the residuals and the plot, before anything is read
  // or drawn.
  dir.write("m.csv", "epoch,theta,rho\n2000.5,10,1\n2005,10,1\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"resid", "huge 1", "m.csv"},
                                               std::vector<std::string>{"plot", "huge 1", "--measures", "m.csv", "-o", "p.svg"}}) {
    const RunResult r = runVborbit(args, dir.path());
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("record 5 cannot be"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the semi-axis 1e+308\" is not within ±1000000\""), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "p.svg"));
}

// An orbit given on the command line: vbephem's own figures at the same
// epochs, the Thiele-Innes places in CSV, and JSON that Python reads back.
TEST(VborbitElements, AnOrbitOfTheCommandLine) {
  TempDir dir;
  const std::vector<std::array<double, 7>> orbits = {
      {10, 2000, 0.5, 1, 30, 40, 50},
      {88.38, 1895.94, 0.4992, 4.554, 121.16, 302.12, 14},
      {1, 2000, 0, 0.5, 0, 0, 0},
      {50.09, 1994.543, 0.9, 7.5, 136.53, 44.57, 147.27},
      {-25.5, 2010.25, 0.3, 0.8, 95, 210, 300},
  };
  for (const auto& el : orbits) {
    std::string option;
    std::vector<std::string> vbephemArgs;
    for (const double x : el) {
      option += (option.empty() ? "" : ",") + shortestOf(x);
      vbephemArgs.push_back(shortestOf(x));
    }
    const RunResult text = runVborbit({"ephem", "--elements", option, "--from", "1990", "--to", "2030", "--step", "2.5"},
                                      dir.path());
    ASSERT_EQ(text.status, 0) << option << "\n" << text.err;
    vbephemArgs.insert(vbephemArgs.end(), {"1990", "2030", "2.5"});
    const auto rows = reportRows(text.out);
    EXPECT_EQ(rows.size(), 17u) << option;
    EXPECT_EQ(rows, reportRows(testsupport::runVbephem(vbephemArgs, dir.path()).out)) << option;

    const RunResult csv =
        runVborbit({"ephem", "--elements", option, "--at", "1987.3", "--at", "2026.71", "--format", "csv"}, dir.path());
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto csvLines = lines(csv.out);
    ASSERT_EQ(csvLines.size(), 3u) << csv.out;
    EXPECT_EQ(csvLines[0], "epoch,rho_arcsec,theta_deg");
    for (std::size_t k = 1; k < csvLines.size(); ++k) {
      double t, rho, theta;
      ASSERT_EQ(std::sscanf(csvLines[k].c_str(), "%lf,%lf,%lf", &t, &rho, &theta), 3) << csvLines[k];
      const testsupport::SkyPosition expected = testsupport::thieleInnesPosition(el.data(), t);
      EXPECT_NEAR(rho, expected.rho, 1e-9) << option << " at " << t;
      EXPECT_NEAR(std::remainder(theta - expected.theta, 360.0), 0, 1e-7) << option << " at " << t;
    }
  }
  const RunResult head = runVborbit({"ephem", "--elements", "10,2000,0.5,1,30,40,50", "--at", "2020"}, dir.path());
  EXPECT_EQ(head.out,
            "the orbit of the command line\n"
            "P 10 y   T0 2000   e 0.5   a 1\"   i 30°   Ω 40°   ω 50°\n"
            "position angles for the equinox of the orbit\n"
            "\n"
            "     epoch  rho_arcsec  theta_deg\n"
            "  2020.000       0.462       85.9\n");
  dir.write("e.json", runVborbit({"ephem", "--elements", "10,2000,0.5,1,30,40,50", "--at", "2020", "--at", "2021",
                                  "--format", "json"},
                                 dir.path())
                          .out);
  const RunResult py = testsupport::runProgram(
      kPython,
      {"-c", "import json\nd=json.load(open('e.json'))\nprint(sorted(d), d['elements'], d['position_angles'], "
             "[p['epoch'] for p in d['points']])"},
      dir.path());
  EXPECT_EQ(py.out,
            "['elements', 'format', 'points', 'position_angles'] {'period_y': 10, 'periastron_epoch': 2000, 'eccentricity': "
            "0.5, 'semiaxis_arcsec': 1, 'inclination_deg': 30, 'node_deg': 40, 'periastron_longitude_deg': "
            "50} orbit [2020, 2021]\n")
      << py.err;
}

// A long ephemeris is computed in chunks side by side and written in order:
// the lines are vbephem's, one for one, at epochs that both programs reach
// exactly (a step of 2^-7 years); the CSV and JSON hold every epoch once, in
// order; a full disk ends the run with its message, without a hang.
TEST(VborbitElements, ALongEphemerisIsWrittenInOrder) {
  TempDir dir;
  const std::string option = "50.09,1994.543,0.9,7.5,136.53,44.57,147.27";
  const std::vector<std::string> interval = {"--from", "1900", "--to", "2100", "--step", "0.0078125"};
  std::vector<std::string> args = {"ephem", "--elements", option};
  args.insert(args.end(), interval.begin(), interval.end());
  const RunResult text = runVborbit(args, dir.path());
  ASSERT_EQ(text.status, 0) << text.err;
  const auto rows = reportRows(text.out);
  ASSERT_EQ(rows.size(), 25601u);
  EXPECT_EQ(rows, reportRows(testsupport::runVbephem({"50.09", "1994.543", "0.9", "7.5", "136.53", "44.57", "147.27",
                                                      "1900", "2100", "0.0078125"},
                                                     dir.path())
                                 .out));
  for (const char* format : {"csv", "json"}) {
    std::vector<std::string> formatted = args;
    formatted.insert(formatted.end(), {"--format", format});
    dir.write(std::string("long.") + format, runVborbit(formatted, dir.path()).out);
  }
  const RunResult py = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv, json\n"
       "rows = list(csv.reader(open('long.csv', newline='')))[1:]\n"
       "points = json.load(open('long.json'))['points']\n"
       "print(len(rows), len(points))\n"
       "print(all(float(r[0]) == 1900 + k / 128 for k, r in enumerate(rows)))\n"
       "print(all(p['epoch'] == 1900 + k / 128 for k, p in enumerate(points)))\n"
       "print(all(float(r[1]) == p['rho_arcsec'] and float(r[2]) == p['theta_deg'] for r, p in zip(rows, points)))\n"},
      dir.path());
  EXPECT_EQ(py.out, "25601 25601\nTrue\nTrue\nTrue\n") << py.err;
  std::string command = "\"$0\"";
  for (const std::string& a : args) command += " " + a;
  const RunResult full = testsupport::runProgram("/bin/sh", {"-c", command + " > /dev/full", VBORBIT_BINARY}, dir.path());
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err, "vborbit: standard output cannot be written\n");
}

// Well-known pairs by the names observers use, in a table whose names come
// from the shipped table of star names by HIP number: each spelling finds the
// pair its WDS designation names in the literature.
TEST(VborbitNames, ThePairsObserversNameByTheirNames) {
  TempDir dir;
  //                 WDS         HIP     NAME (the discoverer's designation)
  const char* const pairs[][3] = {
      {"06451-1643", "32349", "AGC   1AB"},  {"14396-6050", "71683", "RHD   1AB"}, {"18055+0230", "88601", "STF2272AB"},
      {"12417-0127", "61941", "STF1670AB"},  {"15232+3017", "75312", "STF1937AB"}, {"15038+4739", "73695", "STF1909"},
      {"16413+3136", "81693", "STF2084"},    {"07346+3153", "36850", "STF1110AB"}, {"07393+0514", "37279", "SHB   1AB"},
      {"11182+3132", "55203", "STF1523AB"},  {"08122+1739", "40167", "STF1196AB"}, {"14514+1906", "72659", "STF1888AB"},
      {"00491+5749", "3821", "STF  60AB"},   {"21069+3845", "104214", "STF2758AB"}, {"10200+1950", "50583", "STF1424AB"},
      {"17153-2636", "84405", "SHJ 243AB"},  {"20375+1436", "101769", "BU  151AB"}, {"21145+1000", "104858", "STT 535AB"},
      {"02318+8916", "11767", "WRH  39Aa,Ab"}, {"12415-4858", "", "HJ 4539AB"},
  };
  std::string csv = "WDS,HIP,NAME,ADS,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER\n";
  for (const auto& p : pairs)
    csv += std::string(p[0]) + "," + p[1] + ",\"" + p[2] + "\",,10.0,10.0,50,2000,0.5,1,60,40,30\n";
  buildCatalogue(dir, csv);
  const struct {
    const char* spelling;
    const char* wds;
  } cases[] = {
      {"Sirius", "06451-1643"},         {"alf CMa", "06451-1643"},       {"9 CMa", "06451-1643"},
      {"alpha Cen", "14396-6050"},      {"\u03B1\u00B9 Cen", "14396-6050"}, {"Rigil Kentaurus", "14396-6050"},
      {"70 Oph", "18055+0230"},         {"70 Ophiuchi", "18055+0230"},   {"gam Vir", "12417-0127"},
      {"Gamma Virginis", "12417-0127"}, {"\u03B3 Vir", "12417-0127"},    {"Porrima", "12417-0127"},
      {"eta CrB", "15232+3017"},        {"44 Boo", "15038+4739"},        {"zeta Her", "16413+3136"},
      {"Castor", "07346+3153"},         {"alpha Geminorum", "07346+3153"}, {"Procyon", "07393+0514"},
      {"xi UMa", "11182+3132"},         {"zet Cnc", "08122+1739"},       {"ksi Boo", "14514+1906"},
      {"eta Cas", "00491+5749"},        {"61 Cyg", "21069+3845"},        {"gam Leo", "10200+1950"},
      {"Algieba", "10200+1950"},        {"36 Oph", "17153-2636"},        {"bet Del", "20375+1436"},
      {"del Equ", "21145+1000"},        {"Polaris", "02318+8916"},       {"\u03A3 2272", "18055+0230"},
      {"O\u03A3 535", "21145+1000"},    {"\u03B2 151", "20375+1436"},    {"beta 151", "20375+1436"},
      {"h 4539", "12415-4858"},
  };
  for (const auto& c : cases) {
    const RunResult r = runVborbit({"ephem", c.spelling, "--at", "2026"}, dir.path());
    EXPECT_EQ(r.status, 0) << c.spelling << "\n" << r.err;
    EXPECT_NE(r.out.find(std::string("WDS ") + c.wds), std::string::npos) << c.spelling << "\n" << r.out;
  }
  // The names stand in the head, as the table holds them.
  EXPECT_NE(runVborbit({"ephem", "Porrima", "--at", "2026"}, dir.path()).out.find("\nnames gam Vir, 29 Vir, Porrima"),
            std::string::npos);
}

// --catalogue, else VBORBIT_CATALOGUE, else ./dblstars.dbf, else the installed
// sample; one line naming every place tried when none is there.
TEST(VborbitCatalogue, IsLookedForInOrder) {
  TempDir dir;
  buildCatalogue(dir, kFixtureCsv);
  fs::create_directory(dir.path() / "other");
  fs::rename(dir.path() / "dblstars.dbf", dir.path() / "other/fixture.dbf");
  TempDir sample;
  buildSample(sample);
  fs::copy_file(sample.path() / "dblstars.dbf", dir.path() / "dblstars.dbf");
  const std::string fixture = (dir.path() / "other/fixture.dbf").string();

  // "STF 2272" is only in the fixture; "eta Cas" only in the sample.
  EXPECT_EQ(runVborbit({"find", "STF 2272", "--catalogue", fixture}, dir.path()).status, 0);
  EXPECT_EQ(runVborbit({"find", "STF 2272"}, dir.path(), fixture).status, 0);
  EXPECT_EQ(runVborbit({"find", "eta Cas", "--catalogue", fixture}, dir.path(), fixture).status, 1);
  EXPECT_EQ(runVborbit({"find", "eta Cas"}, dir.path()).status, 0);
  EXPECT_EQ(runVborbit({"find", "eta Cas", "--catalogue", "dblstars.dbf"}, dir.path(), fixture).status, 0);

  const RunResult variable = runVborbit({"find", "70 Oph"}, dir.path(), "gone.dbf");
  EXPECT_EQ(variable.status, 2);
  EXPECT_EQ(variable.err, "vborbit: no catalogue: tried gone.dbf (VBORBIT_CATALOGUE)\n");

  // A path longer than the 255 bytes of a vbephem parameter, named either way.
  const fs::path deep = dir.path() / std::string(100, 'd') / std::string(100, 'e') / std::string(80, 'f');
  fs::create_directories(deep);
  fs::copy_file(fixture, deep / "fixture.dbf");
  const std::string far = (deep / "fixture.dbf").string();
  ASSERT_GT(far.size(), 300u);
  const RunResult byOption = runVborbit({"find", "STF 2272", "--catalogue", far}, dir.path());
  EXPECT_EQ(byOption.status, 0) << byOption.err;
  EXPECT_NE(byOption.out.find("STF2272"), std::string::npos) << byOption.out;
  EXPECT_EQ(runVborbit({"ephem", "STF 2272", "--at", "2026"}, dir.path(), far).status, 0);

  fs::remove(dir.path() / "dblstars.dbf");
  // Beside the program (as installed under any prefix), then where the
  // build installs it.
  const std::string beside =
      (fs::path(VBORBIT_BINARY).parent_path() / "../share/vbephem/dblstars.dbf").lexically_normal().string();
  if (fs::exists(VBORBIT_INSTALLED_CATALOGUE) || fs::exists(beside)) GTEST_SKIP() << "a sample is installed";
  const RunResult none = runVborbit({"find", "70 Oph"}, dir.path());
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "vborbit: no catalogue: tried ./dblstars.dbf (current directory), " + beside +
                          " (installed sample), " VBORBIT_INSTALLED_CATALOGUE " (installed sample)\n");
}

// Installed under a prefix of its own and run from another folder, vborbit
// finds the sample installed with it.
TEST(VborbitCatalogue, AnInstallFindsItsSample) {
  TempDir dir;
  const fs::path prefix = dir.path() / "somewhere else";
  const RunResult install = testsupport::runProgram(
      "/bin/sh", {"-c", "cmake --install \"$0\" --prefix \"$1\"", VBEPHEM_BUILD_DIR, prefix.string()}, dir.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  fs::create_directory(dir.path() / "work");
  const RunResult found =
      testsupport::runProgram((prefix / "bin/vborbit").string(), {"find", "70 Oph"}, dir.path() / "work");
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("18055+0230"), std::string::npos) << found.out;
  // Its pictures, drawn by vborbit-plot installed with it.
  const RunResult picture = testsupport::runProgram(
      (prefix / "bin/vborbit").string(), {"plot", "70 Oph", "--mark", "2026", "--from", "2000", "--to", "2090", "-o", "p.svg"},
      dir.path() / "work");
  EXPECT_EQ(picture.status, 0) << picture.err;
  EXPECT_TRUE(fs::exists(dir.path() / "work/p.svg"));
}

// The text form prints ρ and θ as vbephem does, for the orbit's equinox:
// every star of the bundled sample, by record number, at the same epochs.
TEST(VborbitSample, EphemAgreesWithVbephemDigitForDigit) {
  TempDir dir;
  buildSample(dir);
  const auto table = catalogtest::readTable(dir.path() / "dblstars.dbf");
  ASSERT_GT(table.records.size(), 10u);
  for (std::size_t n = 1; n <= table.records.size(); ++n) {
    const std::string record = std::to_string(n);
    const RunResult mine = runVborbit(
        {"ephem", "--record", record, "--from", "1990", "--to", "2030", "--step", "2.5", "--equinox", "orbit"}, dir.path());
    const RunResult theirs = testsupport::runVbephem({record, "1990", "2030", "2.5"}, dir.path());
    ASSERT_EQ(mine.status, 0) << mine.err;
    auto rows = reportRows(mine.out);
    const auto theirRows = reportRows(theirs.out);
    EXPECT_EQ(rows.size(), 17u) << record;
    ASSERT_EQ(rows.size(), theirRows.size()) << record;
    // Below 0.1" vborbit shows more decimals, three significant digits:
    // they round to vbephem's three.
    for (std::size_t k = 0; k < rows.size(); ++k) {
      std::string& rho = rows[k][1];
      if (rho.size() <= 5 || rho.rfind("0.0", 0) != 0) continue;
      EXPECT_GE(rho.size() - rho.find_first_not_of("0.", 0), 3u) << rho;
      EXPECT_NEAR(std::stod(rho), std::stod(theirRows[k][1]), 0.0005) << rho;
      rho = theirRows[k][1];
    }
    EXPECT_EQ(rows, theirRows) << "record " << record << "\n" << mine.out;
  }
  // Names as the sample writes them, in any case and spacing.
  for (const char* name : {"alpha cen", "70 oph", "ETACAS", "ads5423"})
    EXPECT_EQ(runVborbit({"ephem", name, "--at", "2020"}, dir.path()).status, 0) << name;
}

class VborbitResid : public Vborbit {
 protected:
  // The orbit's own places of STF 2272 at the epochs, for the equinox of date,
  // as vborbit's CSV gives them: epoch, rho, theta.
  std::vector<std::vector<double>> places(const std::vector<std::string>& epochs) {
    std::vector<std::string> args = {"ephem", "stf2272", "--format", "csv", "--equinox", "date"};
    for (const auto& e : epochs) args.insert(args.end(), {"--at", e});
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::vector<double>> out;
    const auto all = lines(r.out);
    for (std::size_t k = 1; k < all.size(); ++k) {
      std::vector<double> v;
      std::istringstream in(all[k]);
      for (std::string f; std::getline(in, f, ',');) v.push_back(std::stod(f));
      out.push_back(v);
    }
    return out;
  }
  // Python's reading of the residuals' CSV for the measures file.
  std::vector<std::vector<std::string>> residualRows(const std::string& measures) {
    const RunResult r = run({"resid", "stf2272", measures, "--format", "csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    dir_.write("out.csv", r.out);
    std::vector<std::vector<std::string>> rows;
    for (const auto& line : lines(pythonCsv(dir_.path(), "out.csv"))) {
      std::vector<std::string> row;
      std::istringstream in(line);
      for (std::string f; std::getline(in, f, '|');) row.push_back(f);
      rows.push_back(row);
    }
    return rows;
  }
};

std::string text(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

TEST_F(VborbitResid, MeasuresFromTheOrbitItselfLeaveNothing) {
  const auto p = places({"2000", "2010.5", "2026-03-20"});
  // As a spreadsheet saves "CSV UTF-8": a byte-order mark and CR LF line ends.
  std::string csv = "\xEF\xBB\xBF" "Epoch,Theta,Rho,Note\r\n";
  for (const auto& v : p) csv += text(v[0]) + "," + text(v[2]) + "," + text(v[1]) + ",\"mine, ok\"\r\n";
  dir_.write("own.csv", csv);
  const auto rows = residualRows("own.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Epoch", "Theta", "Rho", "Note", "theta_calc_deg", "rho_calc_arcsec",
                                               "o_c_theta_deg", "o_c_rho_arcsec", "o_c_distance_arcsec", "flag"}));
  for (std::size_t k = 1; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 9u);  // the empty flag last: Python's row, split on |, ends before it
    EXPECT_EQ(rows[k][3], "mine, ok");
    for (std::size_t c = 6; c < 9; ++c) EXPECT_NEAR(std::stod(rows[k][c]), 0, 1e-9) << k << " " << c;
  }
}

// Flags: at the orbit's own places, θ off by ±0.1° and ρ by ±0.01" in
// turn; the fourth measure's θ turned by 180° (a quadrant flip), the
// seventh's ρ ten times too large (an outlier against the RMS of the
// others), the second's 0.1° ten times its own sigma_theta of 0.01° (an
// outlier by its own error), the eighth left out by use 0. Without the
// flagged ones, five measures with an RMS of exactly 0.1° and 0.01".
TEST_F(VborbitResid, FlipsOutliersAndUnusedRowsAreFlagged) {
  const auto p = places({"2000", "2002", "2004", "2006", "2008", "2010", "2012", "2014", "2016"});
  std::string csv = "epoch,theta,rho,sigma_theta,sigma_rho,weight,use\n";
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double sign = k % 2 == 0 ? 1 : -1;
    double theta = p[k][2] + 0.1 * sign, rho = p[k][1] + 0.01 * sign;
    if (k == 3) theta = std::fmod(theta + 180, 360);
    if (k == 6) rho *= 10;
    csv += text(p[k][0]) + "," + text(theta) + "," + text(rho) + "," + (k == 1 ? "0.01" : "") + ",," +
           (k == 5 ? "2" : "") + "," + (k == 7 ? "0" : "1") + "\n";
  }
  dir_.write("flags.csv", csv);
  const auto rows = residualRows("flags.csv");
  ASSERT_EQ(rows.size(), 10u);
  const std::vector<std::string> flags = {"", "outlier", "", "flip", "", "", "outlier", "unused", ""};
  for (std::size_t k = 0; k < flags.size(); ++k)
    EXPECT_EQ(rows[k + 1].size() > 12 ? rows[k + 1][12] : "", flags[k]) << k;  // after 7 columns and 5 computed
  const RunResult json = run({"resid", "stf2272", "flags.csv", "--format", "json"});
  dir_.write("flags.json", json.out);
  const RunResult read = testsupport::runProgram(
      kPython,
      {"-c", "import json\nd=json.load(open('flags.json'))\nu=d['summary_unflagged']\n"
             "print(d['summary']['count'], u['count'], round(u['o_c_theta_deg']['rms'], 9), "
             "round(u['o_c_rho_arcsec']['rms'], 9), [m['flag'] for m in d['residuals']])"},
      dir_.path());
  EXPECT_EQ(read.out, "8 5 0.1 0.01 [None, 'outlier', None, 'flip', None, None, 'outlier', 'unused', None]\n")
      << read.err << json.out;
  // A larger clip keeps the second measure (10 sigma) but not the tenfold ρ.
  const RunResult clipped = run({"resid", "stf2272", "flags.csv", "--clip", "20"});
  EXPECT_NE(clipped.out.find("without the flagged measures (probable quadrant flips, outliers beyond 20 times"),
            std::string::npos)
      << clipped.out;
  EXPECT_NE(clipped.out.find("\n6 measures\n"), std::string::npos) << clipped.out;
  // Values the new columns cannot hold are bad rows, said and skipped.
  dir_.write("bad.csv", "epoch,theta,rho,sigma_theta,use\n2000,10,1,-1,1\n2001,10,1,,2\n2002,10,1,0.5,1\n");
  const RunResult bad = run({"resid", "stf2272", "bad.csv"});
  EXPECT_EQ(bad.status, 0) << bad.err;
  EXPECT_NE(bad.err.find("bad.csv:2: sigma_theta \"-1\" is no number above 0; row skipped"), std::string::npos)
      << bad.err;
  EXPECT_NE(bad.err.find("bad.csv:3: use \"2\" is neither 0 (leave the row out) nor 1; row skipped"),
            std::string::npos)
      << bad.err;
}

TEST_F(VborbitResid, ShiftedMeasuresGiveTheirShift) {
  const auto p = places({"2001", "2002", "2003"});
  // θ 1.5° more and ρ 0.02" less.
  std::string csv = "# shifted measures\nrho,epoch,theta\n\n";
  for (std::size_t k = 0; k < p.size(); ++k)
    csv += text(p[k][1] - 0.02) + "," + text(p[k][0]) + "," + text(p[k][2] + 1.5) + "\n";
  dir_.write("shifted.csv", csv);
  const auto rows = residualRows("shifted.csv");
  ASSERT_EQ(rows.size(), 4u);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    EXPECT_NEAR(std::stod(rows[k][5]), 1.5, 1e-9) << k;
    EXPECT_NEAR(std::stod(rows[k][6]), -0.02, 1e-9) << k;
    // The two places, ρc and ρc − 0.02 at 1.5° apart: by the law of cosines.
    const double rc = p[k - 1][1], ro = rc - 0.02, d = 1.5 * M_PI / 180;
    EXPECT_NEAR(std::stod(rows[k][7]), std::sqrt(rc * rc + ro * ro - 2 * rc * ro * std::cos(d)), 1e-9) << k;
  }
  const RunResult json = run({"resid", "stf2272", "shifted.csv", "--format", "json"});
  dir_.write("r.json", json.out);
  const RunResult py = testsupport::runProgram(
      kPython,
      {"-c", "import json\nd = json.load(open('r.json'))\ns = d['summary']\n"
             "print(s['count'], round(s['o_c_theta_deg']['mean'], 9), round(s['o_c_theta_deg']['rms'], 9), "
             "round(s['o_c_rho_arcsec']['mean'], 9), d['position_angles'], d['bad_rows'], d['columns'], "
             "[len(m['fields']) for m in d['residuals']])"},
      dir_.path());
  EXPECT_EQ(py.out, "3 1.5 1.5 -0.02 date [] ['rho', 'epoch', 'theta'] [3, 3, 3]\n") << py.err;
  const RunResult textForm = run({"resid", "stf2272", "shifted.csv"});
  EXPECT_NE(textForm.out.find("3 measures\n"), std::string::npos) << textForm.out;
  EXPECT_NE(textForm.out.find("theta (°)       1.50   1.50"), std::string::npos) << textForm.out;
}

TEST_F(VborbitResid, BadRowsAreReportedByLineAndSkipped) {
  dir_.write("bad.csv",
             "epoch,theta,rho,who\n"   // 1
             "2020,10,1,a\n"          // 2
             "# a comment\n"          // 3
             "20x0,10,1,b\n"          // 4
             "2020,north,1,c\n"       // 5
             "2020,10,-1,d\n"         // 6
             "2020,10\n"              // 7
             "2020,10,1,\"open\n"     // 8
             "\n"                     // 9
             "2021-06-01,11,1.1,e\n"  // 10
             "1e308,10,1,f\n"         // 11
             "now,10,1,g\n"           // 12
             "2020,-1,1,h\n"          // 13
             "2020,360.5,1,i\n"       // 14
             "2020,-0,1,j\n"          // 15: -0 is 0
             "2020,360,1,k\n");       // 16: and 360 is north
  const RunResult r = run({"resid", "stf2272", "bad.csv", "--format", "csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto err = lines(r.err);
  ASSERT_EQ(err.size(), 9u) << r.err;
  const char* const expected[] = {"bad.csv:4: epoch \"20x0\" is no epoch", "bad.csv:5: theta \"north\" is no number",
                                  "bad.csv:6: rho \"-1\" is no separation", "bad.csv:7: the row has 2 fields",
                                  "bad.csv:8: a quoted field is not closed",
                                  "bad.csv:11: epoch \"1e308\" is outside the years -100000 to 100000",
                                  "bad.csv:12: epoch \"now\" is no date",
                                  "bad.csv:13: theta \"-1\" is no position angle (0 to 360 degrees)",
                                  "bad.csv:14: theta \"360.5\" is no position angle"};
  for (std::size_t k = 0; k < err.size(); ++k) {
    EXPECT_EQ(err[k].rfind(expected[k], 0), 0u) << err[k];
    EXPECT_NE(err[k].find("; row skipped"), std::string::npos) << err[k];
  }
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[1].substr(0, 11), "2020,10,1,a");
  EXPECT_EQ(out[2].substr(0, 19), "2021-06-01,11,1.1,e");
  EXPECT_EQ(out[3].substr(0, 11), "2020,-0,1,j");
  EXPECT_EQ(out[4].substr(0, 12), "2020,360,1,k");
}

// What is no file of measures is refused at once, by its name and line,
// before its size can matter; a pipe is read as a file is.
TEST_F(VborbitResid, WhatIsNoFileOfMeasuresIsRefusedAtOnce) {
  dir_.write("binary.csv", std::string("epoch,theta,rho\n\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f\n", 26));
  dir_.write("nul.csv", "epoch,theta,rho\n2020,10,1\n" + std::string(5000, 'x') + "\n2020,1" + std::string(1, '\0') +
                            "0,1\n");
  dir_.write("long.csv", "epoch,theta,rho\n2020,10,1\n2020,10," + std::string(70000, '1') + "\n");
  fs::create_directory(dir_.path() / "folder.csv");
  const struct {
    const char* file;
    const char* err;
  } cases[] = {
      {"binary.csv", "vborbit: binary.csv: binary data (10 control characters in its first 26 bytes), no file of measures\n"},
      {"nul.csv", "nul.csv:3: the row has 1 fields, the header 3; row skipped\n"
                  "vborbit: nul.csv: line 4 holds a NUL byte: binary data, no text\n"},
      {"long.csv", "vborbit: long.csv: line 3 is longer than 65536 bytes: no file of measures\n"},
      {"folder.csv", "vborbit: folder.csv is a folder, no file of measures\n"},
      {"/dev/zero", "vborbit: /dev/zero is a device, no file of measures\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"resid", "stf2272", c.file});
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.out, "") << c.file;
    EXPECT_EQ(r.err, c.err) << c.file;
  }
  // The same measures through a pipe as from the file.
  dir_.write("m.csv", "epoch,theta,rho\n2020,100,4\n2021,101,4\n");
  const RunResult file = run({"resid", "stf2272", "m.csv", "--format", "json"});
  const RunResult pipe = testsupport::runProgram(
      "/bin/sh", {"-c", "cat m.csv | \"$0\" resid stf2272 /dev/stdin --format json", VBORBIT_BINARY}, dir_.path());
  EXPECT_EQ(pipe.status, 0) << pipe.err;
  EXPECT_EQ(pipe.out.substr(pipe.out.find("\"residuals\"")), file.out.substr(file.out.find("\"residuals\"")));
}

// A file without one readable measure is no fit at all, good or bad: no
// summary of zeros, but a failure, the bad rows still named.
TEST_F(VborbitResid, NoReadableMeasureIsAFailure) {
  dir_.write("header.csv", "epoch,theta,rho\n");
  dir_.write("allbad.csv", "epoch,theta,rho\nnow,10,1\n2020,x,1\n");
  const struct {
    const char* file;
    const char* err;
  } cases[] = {
      {"header.csv", "vborbit: no measure could be read from header.csv\n"},
      {"allbad.csv", "allbad.csv:2: epoch \"now\" is no date: a measure has the date it was made; row skipped\n"
                     "allbad.csv:3: theta \"x\" is no number; row skipped\n"
                     "vborbit: no measure could be read from allbad.csv\n"},
  };
  for (const auto& c : cases)
    for (const char* format : {"text", "json"}) {
      const RunResult r = run({"resid", "stf2272", c.file, "--format", format});
      EXPECT_EQ(r.status, 2) << c.file;
      EXPECT_EQ(r.out, "") << c.file;
      EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
