// The names observers type for a pair, as the catalogue reads them and as
// vborbit finds them: the literature's spellings of Struve's symbols, WDS
// designations after "WDS" and "J", components after ADS, HD and HIP
// numbers, HR numbers from the table of star names, GJ and Gl numbers; and
// what vborbit says where a name reaches only the orbit of a close
// subsystem (Mizar). The identities the cases rest on are published ones:
// 70 Oph is STF 2272, ADS 11046, HD 165341, HIP 88601, HR 6752, GJ 702 and
// WDS 18055+0230; gam Vir is STF 1670 and HR 4825; Mizar is zet UMa, HIP
// 65378 and HR 5054, its A the close pair PEA 1 (Aa,Ab, 20.5 days); Alcor
// is HIP 65477.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/designation.h"
#include "tests/catalog_support.h"

namespace {

namespace fs = std::filesystem;
using catalogue::QueryKind;
using testsupport::RunResult;
using testsupport::TempDir;

TEST(NamesObserversType, AreReadAsTheQueriesTheyMean) {
  const struct {
    const char* text;
    QueryKind kind;
    const char *key, *components;
  } cases[] = {
      {"Struve 2272", QueryKind::kName, "STF2272", ""},
      {"STRUVE2272AB", QueryKind::kName, "STF2272AB", "AB"},
      {"Struve O 215", QueryKind::kName, "STT215", ""},    // Otto Struve, as before
      {"Sigma 1670", QueryKind::kName, "STF1670", ""},
      {"sigma1670", QueryKind::kName, "STF1670", ""},
      {"OSigma 215", QueryKind::kName, "STT215", ""},
      {"O.\u03A3. 215", QueryKind::kName, "STT215", ""},
      {"O. \u03A3. 215", QueryKind::kName, "STT215", ""},
      {"\u039F\u03A3 215", QueryKind::kName, "STT215", ""},  // Greek capital omicron
      {"O\u03A3 215", QueryKind::kName, "STT215", ""},       // Latin O
      {"\u039F\u03A3\u03A3 10", QueryKind::kName, "STTA10", ""},
      {"O.\u03A3.\u03A3. 10", QueryKind::kName, "STTA10", ""},
      {"WDS 18055+0230", QueryKind::kWds, "18055+0230", ""},
      {"J18055+0230", QueryKind::kWds, "18055+0230", ""},
      {"WDS J18055+0230AB", QueryKind::kWds, "18055+0230", "AB"},
      {"wds j18055+0230 Aa,Ab", QueryKind::kWds, "18055+0230", "AA,AB"},
      {"ADS11046AB", QueryKind::kAds, "11046", "AB"},
      {"ADS 11046 Aa,Ab", QueryKind::kAds, "11046", "AA,AB"},
      {"HIP 88601 AB", QueryKind::kHip, "88601", "AB"},
      {"HD 165341AB", QueryKind::kHd, "165341", "AB"},
      {"HR 6752", QueryKind::kName, "HR6752", ""},
      {"HR 6752 AB", QueryKind::kName, "HR6752AB", "AB"},
      {"GJ 702", QueryKind::kName, "GJ702", ""},
      {"Gl 702", QueryKind::kName, "GJ702", ""},
      {"gl702", QueryKind::kName, "GJ702", ""},
      {"Gliese 702", QueryKind::kName, "GJ702", ""},
      // Not such names.
      {"J 1234", QueryKind::kName, "J1234", ""},          // Jonckheere's pair
      {"ADS 54a", QueryKind::kName, "ADS54A", "A"},       // no components as catalogues write them
      {"sigma 2 Ori", QueryKind::kName, "SIGMA2ORI", ""}, // sigma² Ori, a star's name
      {"Struve", QueryKind::kName, "STRUVE", ""},
      {"WDS", QueryKind::kName, "WDS", ""},
      {"GLE 1", QueryKind::kName, "GLE1", ""},
  };
  for (const auto& c : cases) {
    const catalogue::Query q = catalogue::classify(c.text);
    EXPECT_EQ(q.kind, c.kind) << c.text;
    EXPECT_EQ(q.key, c.key) << c.text;
    EXPECT_EQ(q.components, c.components) << c.text;
  }
  // The star's name a number of a star catalogue is kept under, without
  // the components after it.
  EXPECT_TRUE(catalogue::namesHold(catalogue::classify("HR 6752 AB").star, "p Oph;70 Oph;HR 6752"));
  EXPECT_TRUE(catalogue::namesHold(catalogue::classify("GJ 702").star, "Gl 702"));
  EXPECT_TRUE(catalogue::namesHold(catalogue::classify("Gl 702").star, "GJ 702"));
  EXPECT_FALSE(catalogue::namesHold(catalogue::classify("HR 675").star, "HR 6752"));
  EXPECT_EQ(catalogue::starCatalogueOf(catalogue::classify("HR 6752")), catalogue::StarCatalogue::kHr);
  EXPECT_EQ(catalogue::starCatalogueOf(catalogue::classify("Gl 702")), catalogue::StarCatalogue::kGliese);
  EXPECT_EQ(catalogue::starCatalogueOf(catalogue::classify("HRB 1")), catalogue::StarCatalogue::kNone);
  EXPECT_EQ(catalogue::starCatalogueOf(catalogue::classify("HIP 1")), catalogue::StarCatalogue::kNone);
}

// The orbits file writes some pairs by their Gliese numbers, as Gl or GJ.
TEST(NamesObserversType, GlAndGjAreOneCatalogue) {
  const struct {
    const char *query, *name;
    bool matches;
  } cases[] = {
      {"GJ 876", "Gl 876", true},       {"Gl 876", "Gl 876", true},  {"Gl 820", "Gl 820A", true},
      {"Gl 9748", "GJ 9748", true},     {"GJ 87", "Gl 876", false},  {"Gl 876", "GLE 876", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalogue::nameMatches(catalogue::classify(c.query).key, c.name), c.matches) << c.query << " / "
                                                                                           << c.name;
}

// A NAME that is a star's designation names the components after its
// constellation, which may look like components itself.
TEST(NamesObserversType, AConstellationIsNoComponents) {
  const struct {
    const char *name, *components;
  } cases[] = {
      {"zet UMa", ""}, {"eta CrB", ""}, {"alf CMa", ""}, {"del CVn", ""}, {"xi UMa Aa,Ab", "Aa,Ab"},
      {"70 Oph AB", "AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::componentsOf(c.name), c.components) << c.name;
}

TEST(NamesObserversType, AClosePairIsOfOneComponent) {
  const struct {
    const char *components, *host;
  } cases[] = {
      {"Aa,Ab", "A"}, {"AA,AB", "A"}, {"Ba,Bb", "B"}, {"Aa1,Aa2", "A"}, {"Aa,Ac", "A"},
      {"AB", ""},     {"AB-C", ""},   {"AF", ""},     {"Aa,P", ""},      {"Aa,B", ""},
      {"Aa1,P", ""},  {"", ""},       {"A", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::closePairHost(c.components), c.host) << c.components;
}

catalogue::Orbit orbit(std::uint32_t record, const char* wds, const char* name, const char* grade) {
  catalogue::Orbit o;
  o.record = record;
  o.wds = wds;
  o.name = name;
  o.grade = grade;
  o.components = catalogue::folded(catalogue::componentsOf(name));
  return o;
}

// Whether the orbit chosen for a query is none of the visual pair's,
// though the query named the system and no pair.
TEST(NamesObserversType, AQueryThatReachesOnlyASubsystem) {
  const auto pea = orbit(1, "13239+5456", "PEA   1Aa,Ab", "2"), zeta = orbit(2, "13239+5456", "zet UMa", "9");
  const auto xi = orbit(3, "11182+3132", "STF1523AB", "1"), xiAa = orbit(4, "11182+3132", "xi UMa Aa,Ab", "9");
  const auto chr = orbit(5, "00046+4206", "CHR 122Aa,Ab", "4"), bc = orbit(6, "08592+4803", "HU  628BC", "3");
  const struct {
    const char* query;
    std::vector<catalogue::Orbit> matches;
    bool subsystem;
  } cases[] = {
      {"Mizar", {pea, zeta}, true},           // a close pair and a photocentre's orbit
      {"ADS 8891", {pea, zeta}, true},
      {"ADS 8119", {xi, xiAa}, false},        // the visual orbit of AB is there
      {"00046+4206", {chr}, true},            // one orbit, of a close pair
      {"HIP 1", {chr, chr}, true},
      {"CHR 122", {chr}, false},              // named by its own designation
      {"00046+4206Aa,Ab", {chr}, false},      // by its components
      {"ADS 8891 Aa,Ab", {pea}, false},
      {"08592+4803", {bc}, false},            // one orbit of a pair of its own
      {"STF 2272", {xi}, false},
  };
  for (const auto& c : cases) {
    const catalogue::Query q = catalogue::classify(c.query);
    const catalogue::Resolution r = catalogue::resolveStar(c.matches, catalogue::namesComponents(q));
    EXPECT_EQ(catalogue::reachesOnlySubsystem(r, q), c.subsystem) << c.query;
  }
}

// vborbit against a catalogue vbcatalog builds from a CSV of orbits,
// joined to the project's table of star names. Records: 1 70 Oph, 2 gam
// Vir, 3 STT 215, 4 and 5 Mizar's close pair and its photocentre orbit,
// 6 Gl 876, 7 a system whose only orbit is of its A's close pair.
const char* const kOrbits =
    "WDS,ADS,NAME,HD,HIP,ALPHA,DELTA,PERIOD_Y,P_UNIT,PERIAS_T,ECCEN,SEMIAX,A_UNIT,INCLIN,NODE,LNGPER,EQUINOX,GRADE,"
    "REF\n"
    "18055+0230,11046,STF2272AB,165341,88601,180527.29,+023008.8,88.38,y,1895.94,0.4992,4.554,a,121.16,302.12,14.0,"
    "2000,1,Pbx2000b\n"
    "12417-0127,8630,STF1670AB,110379,61941,124139.60,-012657.9,169.1,y,2005.51,0.8815,3.639,a,149.46,35.34,255.0,"
    "2000,2,Sca2007c\n"
    "10163+1744,7704,STT 215,,,101619.00,+174400.0,670.3,y,1950.0,0.5,1.335,a,150.0,100.0,200.0,2000,4,Zae1984\n"
    "13239+5456,8891,\"PEA   1Aa,Ab\",116656,65378,132355.42,+545531.5,20.53835,d,1989.2990,0.5354,9.83,m,60.5,"
    "106.0,104.3,2000,2,MkT1998\n"
    "13239+5456,8891,zet UMa,116656,65378,132355.42,+545531.5,36.5,y,1994.8,0.6,0.80,a,93.0,32.0,287.0,,9,"
    "Gon2003\n"
    "22533-1416,,Gl 876,,113020,225316.73,-141550.3,61.1,d,2000.1,0.25,0.25,m,84.0,70.0,200.0,2000,9,Ast2002\n"
    "00046+4206,,\"CHR 122Aa,Ab\",,,000440.00,+420600.0,70.1,y,1990.0,0.4,0.165,a,80.0,20.0,100.0,2000,4,"
    "Cve2008a\n";

RunResult runVborbit(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> all = {"-u", "VBORBIT_CATALOGUE", VBORBIT_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir);
}

// The record numbers and WDS designations of find's list (the first two
// words of each line after the column names).
std::vector<std::string> listed(const std::string& out) {
  std::vector<std::string> found;
  std::istringstream in(out);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string record, wds;
    words >> record >> wds;
    found.push_back(record + " " + wds);
  }
  return found;
}

class VborbitNames : public ::testing::Test {
 protected:
  void SetUp() override { build("--names", (fs::path(VBEPHEM_SOURCE_DIR) / "data/star-names.csv").string()); }
  void build(const std::string& option, const std::string& value) {
    dir_.write("orbits.csv", kOrbits);
    const RunResult r = catalogtest::runVbcatalog({option, value, "orbits.csv", "dblstars.dbf"}, dir_.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  RunResult run(const std::vector<std::string>& args) { return runVborbit(args, dir_.path()); }
  TempDir dir_;
};

TEST_F(VborbitNames, FindEveryNameOfThePair) {
  const std::vector<std::string> oph = {"1 18055+0230"}, vir = {"2 12417-0127"}, stt = {"3 10163+1744"};
  const struct {
    const char* star;
    std::vector<std::string> found;
  } cases[] = {
      {"Struve 2272", oph},       {"Sigma 1670", vir},         {"OSigma 215", stt},
      {"O.\u03A3. 215", stt},     {"\u039F\u03A3 215", stt},   {"O\u03A3 215", stt},
      {"Struve O 215", stt},      {"WDS 18055+0230", oph},     {"J18055+0230", oph},
      {"WDS J18055+0230AB", oph}, {"HR 6752", oph},            {"hr6752", oph},
      {"HR 6752 AB", oph},        {"ADS11046AB", oph},         {"HIP 88601 AB", oph},
      {"HD 165341 AB", oph},      {"HR 4825", vir},            {"70 Oph", oph},
      {"Gl 876", {"6 22533-1416"}}, {"GJ 876", {"6 22533-1416"}},
      {"HR 5054", {"4 13239+5456", "5 13239+5456"}},
      {"ADS 8891 Aa,Ab", {"4 13239+5456"}},
      {"HIP 65378 AB", {"5 13239+5456"}},  // zet UMa names no components: AB
  };
  for (const auto& c : cases) {
    const RunResult r = run({"find", c.star});
    EXPECT_EQ(r.status, 0) << c.star << "\n" << r.err;
    EXPECT_EQ(listed(r.out), c.found) << c.star;
  }
}

TEST_F(VborbitNames, NamesThatFindNothingSaySo) {
  const std::string gliese =
      "; a GJ (Gliese) number finds only the pairs the catalogue names by one (in NAME or NAMES), and the names "
      "vbcatalog adds hold none: name the pair by its HIP, HD or ADS number, its WDS or discoverer designation or "
      "its star's name\n";
  const struct {
    const char* star;
    bool gliese;  // the message says where GJ numbers come from
  } cases[] = {
      {"GJ 702", true},        {"Gl 702", true},
      {"ADS 11046 BC", false},  // a pair the catalogue has no orbit of
      {"HIP 88601 A", false},
      {"Alcor", false},         // HIP 65477, not Mizar
  };
  for (const auto& c : cases) {
    const RunResult r = run({"find", c.star});
    EXPECT_EQ(r.status, 1) << c.star;
    EXPECT_EQ(r.out, "") << c.star;
    EXPECT_EQ(r.err, "vborbit: no orbit in the catalogue matches \"" + std::string(c.star) + "\"" +
                         (c.gliese ? gliese : "\n"))
        << c.star;
  }
  // A catalogue made without the table of names holds no HR numbers.
  TempDir bare;
  bare.write("orbits.csv", kOrbits);
  ASSERT_EQ(catalogtest::runVbcatalog({"--names", "none", "orbits.csv", "dblstars.dbf"}, bare.path()).status, 0);
  const RunResult r = runVborbit({"ephem", "HR 6752", "--at", "2026"}, bare.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "vborbit: no orbit in the catalogue matches \"HR 6752\"; HR numbers are among the names vbcatalog adds "
            "from its table of star names (a catalogue made with --names none, or by a vbcatalog before them, holds "
            "none)\n");
}

TEST_F(VborbitNames, ANameOfTheSystemThatReachesOnlyASubsystemSaysSo) {
  const std::string mizar =
      " names no orbit of the visual pair of 13239+5456: of the orbits of 2 pairs it matches, using record 4 "
      "(PEA   1Aa,Ab, grade 2, MkT1998), the orbit of A's close pair Aa,Ab (P 20.5 d, a 0.00983\"), not the visual "
      "pair; the others: record 5 (zet UMa, grade 9); for one of them give --record N in place of the star, or "
      "name its components\n";
  const std::string chr =
      " names only record 7 (CHR 122Aa,Ab, grade 4, Cve2008a), the orbit of A's close pair Aa,Ab (P 70.1 y, a "
      "0.165\"), not the visual pair\n";
  const struct {
    const char* star;
    int record;
    std::string says;
  } cases[] = {
      {"Mizar", 4, "vborbit: \"Mizar\"" + mizar},
      {"ADS 8891", 4, "vborbit: \"ADS 8891\"" + mizar},
      {"HIP 65378", 4, "vborbit: \"HIP 65378\"" + mizar},
      {"00046+4206", 7, "vborbit: \"00046+4206\"" + chr},
      {"CHR 122", 7, ""},          // the close pair's own designation
      {"00046+4206Aa,Ab", 7, ""},  // its components
      {"ADS 8891 Aa,Ab", 4, ""},
  };
  for (const auto& c : cases) {
    const RunResult r = run({"ephem", c.star, "--at", "2026"});
    EXPECT_EQ(r.status, 0) << c.star << "\n" << r.err;
    EXPECT_NE(r.out.find("record " + std::to_string(c.record) + " of"), std::string::npos) << c.star << "\n" << r.out;
    EXPECT_EQ(r.err, c.says) << c.star;
  }
}

// The orbits file as published, converted with the project's table of
// names, and asked by the names of the list above as a user types them.
TEST(VborbitNamesInTheOrbitsFile, FindTheirPairs) {
  const fs::path orbits = fs::path(VBEPHEM_SOURCE_DIR "/../shared/data/orb6/orb6orbits.txt");
  if (!fs::exists(orbits)) {
    if (std::getenv("VBEPHEM_REQUIRE_ORB6") != nullptr) FAIL() << "no copy of the Sixth Orbit Catalog at " << orbits;
    GTEST_SKIP() << "no copy of the Sixth Orbit Catalog at " << orbits;
  }
  TempDir dir;
  fs::copy_file(orbits, dir.path() / "orb6orbits.txt");
  const std::string names = (fs::path(VBEPHEM_SOURCE_DIR) / "data/star-names.csv").string();
  ASSERT_EQ(catalogtest::runVbcatalog({"--names", names, "orb6orbits.txt"}, dir.path()).status, 0);
  const struct {
    const char *star, *wds, *designation;
  } cases[] = {
      {"Struve 2272", "18055+0230", "STF2272AB"}, {"Sigma 1670", "12417-0127", "STF1670AB"},
      {"OSigma 215", "10163+1744", "STT 215"},    {"O.\u03A3. 215", "10163+1744", "STT 215"},
      {"\u039F\u03A3 215", "10163+1744", "STT 215"}, {"O\u03A3 215", "10163+1744", "STT 215"},
      {"WDS 18055+0230", "18055+0230", "STF2272AB"}, {"J18055+0230", "18055+0230", "STF2272AB"},
      {"WDS J18055+0230AB", "18055+0230", "STF2272AB"}, {"HR 6752", "18055+0230", "STF2272AB"},
      {"ADS11046AB", "18055+0230", "STF2272AB"},  {"HIP 88601 AB", "18055+0230", "STF2272AB"},
      {"HR 4825", "12417-0127", "STF1670AB"},     {"Gl 876", "22533-1416", "Gl 876"},
  };
  for (const auto& c : cases) {
    const RunResult r = runVborbit({"find", c.star, "--format", "csv"}, dir.path());
    EXPECT_EQ(r.status, 0) << c.star << "\n" << r.err;
    std::istringstream in(r.out);
    std::string header, row;
    std::getline(in, header);
    std::getline(in, row);
    EXPECT_NE(row.find("," + std::string(c.wds) + "," + c.designation + ","), std::string::npos) << c.star << "\n"
                                                                                                   << r.out;
    EXPECT_FALSE(std::getline(in, row)) << c.star << ": more than one orbit\n" << r.out;
  }
  const RunResult gj = runVborbit({"find", "GJ 702"}, dir.path());
  EXPECT_EQ(gj.status, 1);
  EXPECT_NE(gj.err.find("a GJ (Gliese) number finds only the pairs the catalogue names by one"), std::string::npos);
  const RunResult mizar = runVborbit({"ephem", "Mizar", "--at", "2026"}, dir.path());
  EXPECT_EQ(mizar.status, 0) << mizar.err;
  EXPECT_NE(mizar.err.find("\"Mizar\" names no orbit of the visual pair of 13239+5456: of the orbits of 2 pairs it "
                           "matches, using record"),
            std::string::npos)
      << mizar.err;
  EXPECT_NE(mizar.err.find("(PEA   1Aa,Ab, grade 2, MkT1998), the orbit of A's close pair Aa,Ab (P 20.5 d, a "
                           "0.00983\"), not the visual pair"),
            std::string::npos)
      << mizar.err;
}

}  // namespace
