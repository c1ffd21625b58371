// How a star is asked for and how catalogue texts answer: the kinds of
// query, the comparison with NAME texts as the Sixth Orbit Catalog writes
// them, the components of a name, and the choice among orbits of one pair.
#include "catalogue/designation.h"

#include <gtest/gtest.h>

#include "catalogue/orbit_choice.h"

namespace {

using catalogue::QueryKind;

TEST(Classify, TellsTheKindsOfQueryApart) {
  const struct {
    const char* text;
    QueryKind kind;
    const char *key, *components;
  } cases[] = {
      {"ADS 5423", QueryKind::kAds, "5423", ""},
      {"ads5423", QueryKind::kAds, "5423", ""},
      {" ADS 05423 ", QueryKind::kAds, "5423", ""},
      {"ADS 0", QueryKind::kAds, "0", ""},
      {"ADS", QueryKind::kName, "ADS", ""},
      {"ADS 54a", QueryKind::kName, "ADS54A", "A"},     // read as a designation with a component
      {"HD 48915", QueryKind::kHd, "48915", ""},
      {"hd48915", QueryKind::kHd, "48915", ""},
      {"HIP 32349", QueryKind::kHip, "32349", ""},
      {"HDS 17", QueryKind::kName, "HDS17", ""},         // a discoverer, not an HD number
      {"HDO 181", QueryKind::kName, "HDO181", ""},
      {"06451-1643", QueryKind::kWds, "06451-1643", ""},
      {"06451-1643AB", QueryKind::kWds, "06451-1643", "AB"},
      {" 00057+4549 Aa,Ab", QueryKind::kWds, "00057+4549", "AA,AB"},
      {"0645-1643", QueryKind::kName, "0645-1643", ""},
      {"06451/1643", QueryKind::kName, "06451/1643", ""},
      {"STF 2272", QueryKind::kName, "STF2272", ""},
      {"stf2272AB", QueryKind::kName, "STF2272AB", "AB"},
      {"alpha cen", QueryKind::kName, "ALPHACEN", ""},
      {"alpha_Cen", QueryKind::kName, "ALPHACEN", ""},   // vbephem's blank
      {"70 oph", QueryKind::kName, "70OPH", ""},
      {"\xCE\xB1 Cen", QueryKind::kName, "\xCE\xB1" "CEN", ""},  // bytes beyond ASCII unchanged
  };
  for (const auto& c : cases) {
    const catalogue::Query q = catalogue::classify(c.text);
    EXPECT_EQ(q.kind, c.kind) << c.text;
    EXPECT_EQ(q.key, c.key) << c.text;
    EXPECT_EQ(q.components, c.components) << c.text;
  }
}

TEST(NameMatches, DesignationsInAnySpacingAndNamesByTheirBeginning) {
  const struct {
    const char *query, *name;
    bool matches;
  } cases[] = {
      {"STF 2272", "STF2272AB", true},        // every component of the pair
      {"stf2272AB", "STF2272AB", true},
      {"STF 2272 AB", "STF2272AB", true},
      {"STF 22", "STF2272AB", false},         // a number is compared whole
      {"STF 227", "STF2272AB", false},
      {"STF2272AB", "STF2272", false},
      {"A 1249", "A  1249AB", true},
      {"A 1", "A  1249AB", false},
      {"AGC 1", "AGC   1AB", true},
      {"agc1ab", "AGC   1AB", true},
      {"HU 1201", "HU 1201AB", true},
      {"HU 1", "HU 1201AB", false},
      {"HU 1", "HU   1", true},
      {"B 1", "BU  1", false},
      {"STF 2", "STFA  2", false},
      {"STT 547", "STT 547AF", true},
      {"alpha cen", "alpha Cen AB", true},
      {"ALPHA CENT", "alpha Cen AB", false},
      {"70 oph", "70 Oph", true},
      {"70", "70 Oph", true},
      {"7", "70 Oph", false},
      {"sir", "Sirius", true},
      {"G 34-39", "G 34-39", true},
      {"zet1 aqr", "zet1AqrAa,P", true},
  };
  for (const auto& c : cases) {
    const catalogue::Query q = catalogue::classify(c.query);
    ASSERT_EQ(q.kind, QueryKind::kName) << c.query;
    EXPECT_EQ(catalogue::nameMatches(q.key, c.name), c.matches) << c.query << " / " << c.name;
  }
}

TEST(ComponentsOf, TheComponentsANameNames) {
  const struct {
    const char *name, *components;
  } cases[] = {
      {"STF2272AB", "AB"},   {"BU  733AB     ", "AB"},  {"FIN 332Aa,Ab", "Aa,Ab"},
      {"STT 547AF", "AF"},   {"STF1196AB-C", "AB-C"},   {"GJ 1245Aa1,P", "Aa1,P"},
      {"alpha Cen AB", "AB"}, {"xi UMa Aa,Ab", "Aa,Ab"}, {"mu Ori Ba,Bb", "Ba,Bb"},
      {"STF   2", ""},       {"alp Dra", ""},           {"eta Cas", ""},
      {"HR  774", ""},       {"G 34-39", ""},           {"Sirius", ""},
      {"AB", ""},            {"alpha Cen AB-", ""},     {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::componentsOf(c.name), c.components) << c.name;
}

// A query may name the components of an orbit whose NAME leaves them out
// (STF 3062 in the orbits file, whose pair is AB).
TEST(ComponentsAdded, TheComponentsAQueryAddsToANameWithoutThem) {
  const struct {
    const char *query, *name, *components;
  } cases[] = {
      {"STF 3062AB", "STF 3062", "AB"},
      {"stf3062 bc", "STF 3062", "BC"},     // which components fit is the caller's question
      {"FIN 332 Aa,Ab", "FIN 332", "AA,AB"},
      {"STF 3062", "STF 3062", ""},         // none added
      {"STF 30620AB", "STF 3062", ""},      // another number
      {"STF 3062AB", "STF 3062AB", ""},     // the name names them itself
      {"STF 3062BC", "STF 3062AB", ""},
      {"STF 3062AB-", "STF 3062", ""},      // no components
      {"alpha Cen AB", "alpha Cen", ""},    // only after a number
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalogue::componentsAdded(catalogue::classify(c.query).key, c.name), c.components) << c.query;
}

TEST(PairKey, OrbitsOfOnePairShareIt) {
  EXPECT_EQ(catalogue::pairKey("00057+4549", "STT 547AB"), catalogue::pairKey("00057+4549 ", "STT 547AB  "));
  EXPECT_EQ(catalogue::pairKey("00057+4549", "STT 547AB"), catalogue::pairKey("00057+4549", "stt547ab"));
  EXPECT_NE(catalogue::pairKey("00057+4549", "STT 547AB"), catalogue::pairKey("00057+4549", "STT 547AF"));
  EXPECT_NE(catalogue::pairKey("00057+4549", "X 1"), catalogue::pairKey("00058+4549", "X 1"));
}

TEST(BestOrbit, BestGradeThenLatestReference) {
  using catalogue::Candidate;
  const struct {
    std::vector<Candidate> orbits;
    std::size_t best;
  } cases[] = {
      {{{"4", "Pop1996b"}, {"4", "Kiy2001"}}, 1},          // the later of equal grades
      {{{"5", "Abc2008"}, {"2", "Old1950"}}, 1},           // a better grade before a later paper
      {{{"8", "Xyz2008"}, {"5", "Old1930"}}, 1},           // 1 to 5 before 6 to 9
      {{{"9", "HIP1997d"}, {" ", "New2020"}}, 0},          // no grade last
      {{{"x", "New2020"}, {"9", "HIP1997d"}}, 1},
      {{{"3", "Hei1997a"}, {"3", "Hei1997b"}}, 1},         // the letter after the year
      {{{"3", "Def2000"}, {"3", "Abc2000  "}}, 0},         // equals: the first
      {{{"3", "Abc"}, {"3", "Def1901"}}, 1},               // no year is the oldest
      {{{"2", "B__1960c"}}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::bestOrbit(c.orbits), c.best) << c.orbits.size();
}

TEST(ReferenceYear, TheYearInTheCode) {
  EXPECT_EQ(catalogue::referenceYear("Hei1963a"), 1963);
  EXPECT_EQ(catalogue::referenceYear("B__1960c"), 1960);
  EXPECT_EQ(catalogue::referenceYear("HIP1997d"), 1997);
  EXPECT_EQ(catalogue::referenceYear("Abc"), 0);
  EXPECT_EQ(catalogue::referenceYear("A123"), 0);
}

// The discoverers' symbols of the literature stand for their WDS codes
// before a number, in any spacing.
TEST(Classify, DiscoverersSymbolsAreTheirCodes) {
  const struct {
    const char *text, *key;
  } cases[] = {
      {"\u03A3 2272", "STF2272"},   {"\u03A32272AB", "STF2272AB"}, {"O\u03A3 77", "STT77"},
      {"O\u03A3\u03A3 10", "STTA10"}, {"OS 77", "STT77"},          {"os77", "STT77"},
      {"Struve O 77", "STT77"},      {"\u03B2 101", "BU101"},       {"beta 101", "BU101"},
      {"Beta  101", "BU101"},        {"h 4539", "HJ4539"},           {"h4539", "HJ4539"},
      {"H 4539", "H4539"},           // W. Herschel's own code
      {"hd48915", "48915"},          // an HD number, not h
      {"beta Cyg", "BETACYG"},       // a star's name, not BU
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::classify(c.text).key, c.key) << c.text;
}

// A star's name written every way observers write it, against its form in
// the table of names (the Greek letter's three-letter abbreviation, its
// number as a digit, the constellation's IAU abbreviation).
TEST(StarNames, EveryWayOfWritingAName) {
  const struct {
    const char *asked, *stored;
    bool same;
  } cases[] = {
      {"gam Vir", "gam Vir", true},          {"Gamma Virginis", "gam Vir", true},
      {"gamma vir", "gam Vir", true},        {"\u03B3 Vir", "gam Vir", true},
      {"GAM VIR", "gam Vir", true},          {"alpha Cen", "alf1 Cen", true},     // no number: any
      {"alp Cen", "alf1 Cen", true},         {"alf1 Cen", "alf1 Cen", true},
      {"alpha1 Cen", "alf1 Cen", true},      {"\u03B1\u00B9 Cen", "alf1 Cen", true},
      {"alpha 1 Cen", "alf1 Cen", true},     {"alf2 Cen", "alf1 Cen", false},
      {"\u03B1\u00B2 Centauri", "alf1 Cen", false}, {"xi UMa", "ksi UMa", true},
      {"ksi Ursae Majoris", "ksi UMa", true}, {"\u03BE UMa", "ksi UMa", true},
      {"the Sco", "tet Sco", true},          {"\u03D1 Sco", "tet Sco", true},
      {"zet Cnc", "zet1 Cnc", true},         {"70 Oph", "70 Oph", true},
      {"70 Ophiuchi", "70 Oph", true},       {"70_oph", "70 Oph", true},
      {"71 Oph", "70 Oph", false},           {"p Oph", "p Oph", true},
      {"P Oph", "p Oph", false},             // a Latin letter keeps its case
      {"Porrima", "Porrima", true},          {"porrima", "Porrima", true},
      {"rigil kentaurus", "Rigil Kentaurus", true}, {"Porr", "Porrima", false},
      {"gam Vir", "gam Leo", false},         {"gam Vir", "29 Vir", false},
      {"eta CrB", "eta CrB", true},          {"eta Coronae Borealis", "eta CrB", true},
      {"eta Cr", "eta CrB", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(catalogue::sameStar(catalogue::starName(c.asked), catalogue::starName(c.stored)), c.same)
        << c.asked << " / " << c.stored;
  EXPECT_TRUE(catalogue::namesHold(catalogue::starName("Porrima"), "gam Vir;29 Vir;Porrima"));
  EXPECT_FALSE(catalogue::namesHold(catalogue::starName("Porrima"), ""));
}

TEST(StarNames, ComponentsAfterAName) {
  const auto d = catalogue::readDesignation("alpha Cen AB");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->components, "AB");
  EXPECT_EQ(d->name.constellation, "Cen");
  EXPECT_EQ(catalogue::classify("alpha Cen AB").components, "AB");
  EXPECT_EQ(catalogue::classify("xi UMa").components, "");   // UMa is the constellation
  EXPECT_EQ(catalogue::classify("gam Vir").components, "");
  for (const char* no : {"STF 2272", "A 1249", "Sirius", "alpha", "70", "gam Xyz", "HR 1234"})
    EXPECT_FALSE(catalogue::readDesignation(no).has_value()) << no;
}

// Of several pairs of one system: a visual orbit, of the first pair, then
// the best graded.
TEST(PreferredOrbit, TheVisualOrbitOfTheFirstPair) {
  using catalogue::Candidate;
  const struct {
    std::vector<Candidate> orbits;
    std::size_t chosen;
  } cases[] = {
      {{{"9", "Hei1996b", true}, {"1", "Msn1995", true}}, 1},   // xi UMa: a photocentre orbit of Aa,Ab
      {{{"4", "Hei1996b", false}, {"1", "WSI2006b", true}}, 1},  // zeta Cnc AB-C, AB
      {{{"1", "Abc2000", false}, {"5", "Def1990", true}}, 1},    // AB before another pair's better grade
      {{{"8", "Abc2000", true}, {"3", "Def1990", false}}, 1},    // a visual orbit before all
      {{{"9", "Abc2000", true}, {"8", "Def1990", true}}, 1},     // then the best graded
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::preferredOrbit(c.orbits), c.chosen) << c.orbits[0].reference;
  EXPECT_EQ(catalogue::orbitKind("9"), catalogue::OrbitKind::kPhotocentre);
  EXPECT_EQ(catalogue::orbitKind("8"), catalogue::OrbitKind::kInterferometric);
  EXPECT_EQ(catalogue::orbitKind("3"), catalogue::OrbitKind::kVisual);
  EXPECT_EQ(catalogue::orbitKind(""), catalogue::OrbitKind::kOther);
}

}  // namespace
