// The Sixth Catalog of Orbits of Visual Binary Stars as vbcatalog converts
// it, checked against the ephemerides the catalogue's authors published for
// 2005.0 to 2009.0. The data are not part of the project: the tests run
// where a copy lies beside the source tree and are skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "catalogue/catalogue.h"
#include "tests/catalog_support.h"

namespace {

namespace fs = std::filesystem;
using catalogtest::Table;

const fs::path kData = fs::path(VBEPHEM_SOURCE_DIR "/../shared/data/orb6");

constexpr int kYears = 5;          // 2005.0 to 2009.0
constexpr double kFirstYear = 2005.0;

// The published ephemeris adds this to the position angle its elements give
// (degrees): precession to the equinox of date, for every orbit.
double precession(double alphaDeg, double deltaDeg, double t) {
  const double rad = 3.14159265358979323846 / 180;
  return 0.0056 * std::sin(alphaDeg * rad) / std::cos(deltaDeg * rad) * (t - 2000.0);
}

std::string trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  return line.size() < first ? std::string() : trimmed(line.substr(first - 1, last - first + 1));
}

struct Published {
  std::string wds, name, reference;
  std::optional<std::array<std::pair<double, double>, kYears>> pairs;  // theta, rho
};

// theta and rho of year k: theta in columns 50+15k to 54+15k, rho in the 7
// columns after it; a rho of 100" or more runs into the theta
// ("254.3326.882"), which always has one decimal.
std::optional<std::pair<double, double>> publishedPair(const std::string& line, int k) {
  const std::string chunk = columns(line, 50 + 15 * static_cast<std::size_t>(k), 61 + 15 * static_cast<std::size_t>(k));
  std::string theta, rho;
  std::istringstream words(chunk);
  words >> theta >> rho;
  if (rho.empty()) {
    const auto point = theta.find('.');
    if (point == std::string::npos || point + 2 >= theta.size()) return std::nullopt;
    rho = theta.substr(point + 2);
    theta = theta.substr(0, point + 2);
  }
  char *e1 = nullptr, *e2 = nullptr;
  const double t = std::strtod(theta.c_str(), &e1), r = std::strtod(rho.c_str(), &e2);
  if (*e1 != '\0' || *e2 != '\0' || theta.find_first_of("0123456789") == std::string::npos ||
      rho.find_first_of("0123456789") == std::string::npos)
    return std::nullopt;
  return std::make_pair(t, r);
}

std::vector<Published> readEphemerides(const fs::path& file) {
  std::vector<Published> rows;
  std::istringstream in(testsupport::readFile(file));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (number < 9 || trimmed(line).empty()) continue;
    Published p{columns(line, 1, 10), columns(line, 13, 26), columns(line, 37, 44), std::nullopt};
    std::array<std::pair<double, double>, kYears> pairs{};
    bool all = true;
    for (int k = 0; k < kYears && all; ++k) {
      const auto pair = publishedPair(line, k);
      if (pair) pairs[static_cast<std::size_t>(k)] = *pair;
      all = pair.has_value();
    }
    if (all) p.pairs = pairs;
    rows.push_back(p);
  }
  return rows;
}

// An ephemeris row and the table record (0-based) of the same orbit.
struct Match {
  const Published* row;
  std::size_t record;
};

// Rows and records are matched by WDS designation and reference code, in
// file order; where the two files hold different numbers of orbits of one
// key, the first 7 characters of the designation must agree too.
std::vector<Match> matchOrbits(const std::vector<Published>& rows, const Table& table) {
  std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> records;
  for (std::size_t n = 0; n < table.records.size(); ++n)
    records[{table.value(n, "WDS"), table.value(n, "REF")}].push_back(n);
  std::map<std::pair<std::string, std::string>, std::vector<const Published*>> byKey;
  for (const auto& r : rows) byKey[{r.wds, r.reference}].push_back(&r);
  std::vector<Match> matches;
  for (const auto& [key, group] : byKey) {
    auto it = records.find(key);
    if (it == records.end()) continue;
    std::vector<std::size_t>& candidates = it->second;
    if (candidates.size() == group.size()) {
      for (std::size_t k = 0; k < group.size(); ++k) matches.push_back({group[k], candidates[k]});
      continue;
    }
    std::vector<bool> used(candidates.size(), false);
    for (const Published* row : group) {
      for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (used[k] || table.value(candidates[k], "NAME").substr(0, 7) != row->name.substr(0, 7)) continue;
        used[k] = true;
        matches.push_back({row, candidates[k]});
        break;
      }
    }
  }
  return matches;
}

class Orb6 : public ::testing::Test {
 protected:
  void SetUp() override {
    // Continuous integration has the copy and sets VBEPHEM_REQUIRE_ORB6: these
    // tests skip only elsewhere.
    if (!fs::exists(kData / "orb6orbits.txt") || !fs::exists(kData / "orb6ephem.txt")) {
      if (std::getenv("VBEPHEM_REQUIRE_ORB6") != nullptr) FAIL() << "no copy of the Sixth Orbit Catalog at " << kData;
      GTEST_SKIP() << "no copy of the Sixth Orbit Catalog at " << kData;
    }
    fs::copy_file(kData / "orb6orbits.txt", dir_.path() / "orb6orbits.txt");
    run_ = catalogtest::runVbcatalog({"orb6orbits.txt"}, dir_.path());
    ASSERT_EQ(run_.status, 0) << run_.err;
    table_ = catalogtest::readTable(dir_.path() / "dblstars.dbf");
    ASSERT_EQ(table_.error, "");
    rows_ = readEphemerides(kData / "orb6ephem.txt");
    for (const auto& m : matchOrbits(rows_, table_))
      if (m.row->pairs) comparable_.push_back(m);
  }

  // How one orbit's computed pairs (theta, rho at 2005.0 + k) compare with
  // the published ones, the precession term taken off (unless the computed
  // angles are for the equinox of date too): an empty text when all five
  // agree within the tolerances, else the worst differences.
  std::string disagreement(const Match& m, const std::array<std::pair<double, double>, kYears>& computed,
                           double thetaTolerance, double rhoTolerance, bool computedForDate = false) const {
    const double alpha = std::stod(table_.value(m.record, "ALPHA")) / 1000;
    const double delta = std::stod(table_.value(m.record, "DELTA")) / 1000;
    double worstTheta = 0, worstRho = 0;
    for (int k = 0; k < kYears; ++k) {
      const auto& [theta, rho] = (*m.row->pairs)[static_cast<std::size_t>(k)];
      const double t = kFirstYear + k;
      const double published = computedForDate ? theta : theta - precession(alpha, delta, t);
      double d = std::fmod(computed[static_cast<std::size_t>(k)].first - published, 360);
      if (d > 180) d -= 360;
      if (d < -180) d += 360;
      worstTheta = std::max(worstTheta, std::fabs(d));
      worstRho = std::max(worstRho, std::fabs(computed[static_cast<std::size_t>(k)].second - rho));
    }
    if (worstTheta <= thetaTolerance && worstRho <= rhoTolerance) return {};
    std::ostringstream s;
    s << m.row->wds << " " << m.row->reference << " " << table_.value(m.record, "NAME") << " (record "
      << m.record + 1 << "): theta off by " << worstTheta << " deg, rho by " << worstRho << "\"";
    return s.str();
  }

  // An empty text when printed pairs (theta to 0.1 deg, rho to 0.001") are
  // the tests' own solver's values rounded, else the orbit and the worst pair.
  std::string apartFromTheTestsSolver(const Match& m,
                                      const std::array<std::pair<double, double>, kYears>& printed) const {
    double el[7];
    if (!catalogtest::recordElements(table_, m.record, el)) return "record " + std::to_string(m.record + 1);
    for (int k = 0; k < kYears; ++k) {
      const auto p = testsupport::thieleInnesPosition(el, kFirstYear + k);
      const auto& [theta, rho] = printed[static_cast<std::size_t>(k)];
      const double dTheta = std::fabs(std::remainder(theta - p.theta, 360.0));
      if (std::fabs(rho - p.rho) > 0.0005 + 1e-9 || dTheta > 0.05 + 1e-9) {
        std::ostringstream s;
        s << m.row->wds << " " << m.row->reference << " (record " << m.record + 1 << ") at "
          << kFirstYear + k << ": printed " << rho << "\" " << theta << " deg, the tests' solver "
          << p.rho << "\" " << p.theta << " deg";
        return s.str();
      }
    }
    return {};
  }

  // The share of the compared orbits (all comparable ones unless said) that
  // agree, the disagreements listed.
  void expectAgreement(const std::vector<std::string>& disagreements, const char* how,
                       std::size_t compared = 0) const {
    if (compared == 0) compared = comparable_.size();
    const double share = 1.0 - static_cast<double>(disagreements.size()) / static_cast<double>(compared);
    std::cout << how << ": " << compared - disagreements.size() << " of " << compared
              << " orbits agree with the published ephemeris (" << 100 * share << " %); disagreeing:\n";
    for (const auto& d : disagreements) std::cout << "  " << d << "\n";
    EXPECT_GE(share, 0.985);
  }

  testsupport::TempDir dir_;
  testsupport::RunResult run_;
  Table table_;
  std::vector<Published> rows_;
  std::vector<Match> comparable_;
};

TEST_F(Orb6, TheWholeOrbitsFileConverts) {
  // 2096 orbits, of which 19 lack an element; nothing else is unreadable.
  EXPECT_NE(run_.err.find("2077 orbits written to dblstars.dbf, 19 skipped (19 without all seven elements, "
                          "0 unreadable)"),
            std::string::npos)
      << run_.err;
  EXPECT_EQ(table_.records.size(), 2077u);
  EXPECT_GE(comparable_.size(), 1900u);
  // Values read from their own columns despite stray characters beside them,
  // and a T0 without decimal point read as the Julian date it is; 1900 +
  // (JD - 2415020.31352) / 365.242198781 to 17 significant digits (Python's
  // decimal at 60 digits).
  struct Known {
    const char *name, *reference, *periastron;
  };
  const Known known[] = {
      {"G 34-39", "Bod2006", "2000.6622307135026"},   // "451786.408 d": a stray 4 in column 162
      {"lam Vir", "Zha2007", "2004.1774105155217"},   // "453070.30 d"
      {"HR  774", "Jnc2005", "1985.7614114265634"},   // "46344 d"
  };
  for (const auto& k : known) {
    bool found = false;
    for (std::size_t n = 0; n < table_.records.size(); ++n) {
      if (table_.value(n, "NAME") != k.name || table_.value(n, "REF") != k.reference) continue;
      found = true;
      EXPECT_EQ(table_.value(n, "PERIAS_T"), k.periastron) << k.name;
    }
    EXPECT_TRUE(found) << k.name;
  }
}

// What the file says beside the elements, in the table and as vborbit's
// catalogue reads it. The counts are those of the orbits with all seven
// elements that give a value in each field's columns (a lone "." is none),
// counted by a Python script of the file's columns, not by the program.
TEST_F(Orb6, MagnitudesErrorsAndFlagsAreKept) {
  const std::map<std::string, std::size_t> counts = {
      {"V1", 2070},       {"V1_FLAGS", 42},   {"V2", 1556},     {"V2_FLAGS", 30},    {"P_ERR", 634},
      {"T_ERR", 657},     {"E_ERR", 568},     {"A_ERR", 803},   {"I_ERR", 793},      {"NODE_ERR", 795},
      {"LNGPER_ERR", 592}, {"NODE_FLAG", 23}, {"LAST_OBS", 1695}, {"NOTE_FLAG", 1611},
  };
  for (const auto& [field, expected] : counts) {
    std::size_t given = 0;
    for (std::size_t n = 0; n < table_.records.size(); ++n) given += !table_.value(n, field).empty();
    EXPECT_EQ(given, expected) << field;
  }

  dbase::Opening opening = dbase::Table::open((dir_.path() / "dblstars.dbf").string());
  ASSERT_TRUE(opening.table.has_value());
  catalogue::Catalogue catalogue(std::move(*opening.table));
  const auto orbitOf = [&](const char* wds, const char* reference) -> std::optional<catalogue::Orbit> {
    for (const auto& o : catalogue.findOrbits(catalogue::classify(wds)).found)
      if (o.reference == reference) return o;
    return std::nullopt;
  };
  // BD-20 249: "2656. d1349." and "49713. d1304.", errors in days spilling
  // into columns 94 and 176: 1349 / 365.242198781 = 3.69343959844263...
  // years, 1304 / 365.242198781 = 3.57023368151904...; a 46 +- 34 mas.
  const auto bd = orbitOf("01205-1957", "Gln2006");
  ASSERT_TRUE(bd.has_value());
  EXPECT_EQ(bd->uncertainties.period, 3.6934395984426303);
  EXPECT_EQ(bd->uncertainties.periastronTime, 3.5702336815190437);
  EXPECT_EQ(bd->uncertainties.semiaxis, 0.034);
  EXPECT_EQ(bd->uncertainties.eccentricity, 0.15);
  EXPECT_EQ(bd->uncertainties.inclination, 18.0);
  EXPECT_EQ(bd->uncertainties.node, 88.0);
  EXPECT_EQ(bd->uncertainties.periastronLongitude, 117.0);
  EXPECT_EQ(bd->primaryMagnitude, 7.59);
  EXPECT_EQ(bd->secondaryMagnitude, std::nullopt);  // "."
  EXPECT_EQ(bd->lastObservation, 1993);
  EXPECT_FALSE(bd->hasNote);
  // PRV 1: "<13.2  >15.4", with a note.
  const auto prv = orbitOf("04130+5237", "Prv2004");
  ASSERT_TRUE(prv.has_value());
  EXPECT_EQ(prv->primaryMagnitude, 13.2);
  EXPECT_EQ(prv->primaryMagnitudeFlags, "< ");
  EXPECT_EQ(prv->secondaryMagnitude, 15.4);
  EXPECT_EQ(prv->secondaryMagnitudeFlags, "> ");
  EXPECT_TRUE(prv->hasNote);
  EXPECT_EQ(prv->lastObservation, 2004);
  // MEL 2Ba,Bb: "10.02k 10.43k"; 4.2 and 2.6 days, 0.7 mas.
  const auto mel = orbitOf("14545+1606", "Smn2006");
  ASSERT_TRUE(mel.has_value());
  EXPECT_EQ(mel->primaryMagnitudeFlags, " k");
  EXPECT_EQ(mel->secondaryMagnitudeFlags, " k");
  EXPECT_EQ(mel->uncertainties.period, 0.011499218912868085);
  EXPECT_EQ(mel->uncertainties.periastronTime, 0.007118564088918339);
  EXPECT_EQ(mel->uncertainties.semiaxis, 0.0007);
  // Of the 24 nodes marked "*", 23 belong to orbits with all seven elements.
  std::size_t uncertainNodes = 0;
  for (std::uint32_t n = 1; n <= catalogue.records(); ++n)
    uncertainNodes += catalogue.orbitAt(n).found->nodeQuadrantUncertain;
  EXPECT_EQ(uncertainNodes, 23u);
}

// The converted elements, through the tests' own solver: a check of the
// conversion alone (units, Julian dates, digits kept).
TEST_F(Orb6, ConvertedElementsReproduceThePublishedEphemerides) {
  std::vector<std::string> disagreements;
  for (const auto& m : comparable_) {
    double el[7];
    ASSERT_TRUE(catalogtest::recordElements(table_, m.record, el)) << m.record;
    std::array<std::pair<double, double>, kYears> computed{};
    for (int k = 0; k < kYears; ++k) {
      const auto p = testsupport::thieleInnesPosition(el, kFirstYear + k);
      computed[static_cast<std::size_t>(k)] = {p.theta, p.rho};
    }
    // 0.1 deg and 0.001" plus half a unit of the published values
    const std::string d = disagreement(m, computed, 0.1 + 0.05, 0.001 + 0.0005);
    if (!d.empty()) disagreements.push_back(d);
  }
  expectAgreement(disagreements, "tests' solver");
}

// vbephem itself on the converted table, each orbit by its record number.
TEST_F(Orb6, VbephemOnTheConvertedTableReproducesThePublishedEphemerides) {
  std::vector<std::string> disagreements, differences;
  for (const auto& m : comparable_) {
    const auto run = testsupport::runVbephem({std::to_string(m.record + 1), "2005", "2009.5", "1"}, dir_.path());
    // Report lines: the epoch, rho and theta, and nothing else.
    std::array<std::pair<double, double>, kYears> computed{};
    int lines = 0;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);) {
      std::istringstream words(line);
      std::string w[4];
      words >> w[0] >> w[1] >> w[2] >> w[3];
      if (w[2].empty() || !w[3].empty()) continue;
      char *e0, *e1, *e2;
      const double t = std::strtod(w[0].c_str(), &e0), rho = std::strtod(w[1].c_str(), &e1),
                   theta = std::strtod(w[2].c_str(), &e2);
      if (*e0 || *e1 || *e2) continue;
      const int k = static_cast<int>(std::lround(t - kFirstYear));
      if (k < 0 || k >= kYears || std::fabs(t - (kFirstYear + k)) > 1e-9) continue;
      computed[static_cast<std::size_t>(k)] = {theta, rho};
      ++lines;
    }
    ASSERT_EQ(lines, kYears) << "record " << m.record + 1 << ":\n" << run.out;
    // 0.1 deg and 0.001" plus half a unit of both printed values
    const std::string d = disagreement(m, computed, 0.1 + 0.05 + 0.05, 0.001 + 0.0005 + 0.0005);
    if (!d.empty()) disagreements.push_back(d);
    const std::string apart = apartFromTheTestsSolver(m, computed);
    if (!apart.empty()) differences.push_back(apart);
  }
  expectAgreement(disagreements, "vbephem");
  // Wherever it agrees with the published ephemeris or not, vbephem prints
  // the tests' own solver's values, rounded: no disagreement is the program's.
  EXPECT_TRUE(differences.empty()) << ::testing::PrintToString(differences);
}

// vborbit on the converted table: every orbit is found by its WDS
// designation and by its discoverer designation with single blanks (the
// catalogue pads "STF 2272AB" to "STF2272AB" or "BU  733AB" with several).
TEST_F(Orb6, VborbitFindsEveryOrbitByWdsAndDiscovererDesignation) {
  dbase::Opening opening = dbase::Table::open((dir_.path() / "dblstars.dbf").string());
  ASSERT_TRUE(opening.table.has_value());
  catalogue::Catalogue catalogue(std::move(*opening.table));
  std::vector<std::string> missed;
  for (std::size_t n = 0; n < table_.records.size(); ++n) {
    std::string single;
    for (const char c : table_.value(n, "NAME"))
      if (c != ' ' || (!single.empty() && single.back() != ' ')) single += c;
    for (const std::string& query : {table_.value(n, "WDS"), single}) {
      bool found = false;
      for (const auto& o : catalogue.findOrbits(catalogue::classify(query)).found) found |= o.record == n + 1;
      if (!found) missed.push_back("record " + std::to_string(n + 1) + " by \"" + query + "\"");
    }
  }
  EXPECT_TRUE(missed.empty()) << missed.size() << " missed: " << ::testing::PrintToString(missed);
}

// vborbit ephem --equinox date adds the precession from the orbit's equinox,
// as the published ephemeris does from 2000 whatever the equinox: the two
// agree without any adjustment where the equinox is 2000 or blank.
TEST_F(Orb6, VborbitForTheEquinoxOfDateReproducesThePublishedEphemerides) {
  std::vector<std::string> disagreements;
  std::size_t compared = 0;
  for (const auto& m : comparable_) {
    const std::string equinox = table_.value(m.record, "EQUINOX");
    if (!equinox.empty() && equinox != "2000") continue;
    ++compared;
    const auto run = testsupport::runProgram(
        VBORBIT_BINARY,
        {"ephem", "--record", std::to_string(m.record + 1), "--from", "2005", "--to", "2009", "--equinox", "date",
         "--format", "csv", "--catalogue", "dblstars.dbf"},
        dir_.path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::array<std::pair<double, double>, kYears> computed{};
    std::istringstream out(run.out);
    std::string line;
    std::getline(out, line);  // epoch,rho_arcsec,theta_deg
    for (std::size_t k = 0; k < kYears && std::getline(out, line); ++k) {
      const auto first = line.find(','), second = line.rfind(',');
      computed[k] = {std::stod(line.substr(second + 1)), std::stod(line.substr(first + 1, second - first - 1))};
    }
    // 0.1 deg and 0.001" plus half a unit of the published values; the
    // published rate, 0.0056 deg a year, is rounded from 0.00557.
    const std::string d = disagreement(m, computed, 0.1 + 0.05, 0.001 + 0.0005, true);
    if (!d.empty()) disagreements.push_back(d);
  }
  EXPECT_GE(compared, 1500u);
  expectAgreement(disagreements, "vborbit --equinox date", compared);
}

// The converted catalogue takes its names from the shipped table of star
// names: each pair as observers name it gives the orbit of the pair they
// mean (the WDS designation and the discoverer's designation as the
// literature prints them).
TEST_F(Orb6, VborbitFindsThePairsObserversName) {
  EXPECT_NE(run_.err.find(" of them with names from "), std::string::npos) << run_.err;
  const struct {
    const char *spelling, *wds, *name;
  } cases[] = {
      {"70 Oph", "18055+0230", "STF2272AB"},    {"gam Vir", "12417-0127", "STF1670AB"},
      {"Porrima", "12417-0127", "STF1670AB"},   {"alpha Cen", "14396-6050", "RHD   1AB"},
      {"\u03A3 2272", "18055+0230", "STF2272AB"}, {"STF 1196AB", "08122+1739", "STF1196AB"},
      {"xi UMa", "11182+3132", "STF1523AB"},    {"Sirius", "06451-1643", "AGC   1AB"},
      {"eta CrB", "15232+3017", "STF1937AB"},   {"44 Boo", "15038+4739", "STF1909"},
      {"zeta Her", "16413+3136", "STF2084"},    {"Castor", "07346+3153", "STF1110AB"},
      {"Procyon", "07393+0514", "SHB   1AB"},   {"zet Cnc", "08122+1739", "STF1196AB"},
      {"ksi Boo", "14514+1906", "STF1888AB"},   {"O\u03A3 535", "21145+1000", "STT 535AB"},
      {"\u03B2 151", "20375+1436", "BU  151AB"}, {"h 4539", "12415-4858", "HJ 4539AB"},
      {"Polaris", "02318+8916", "WRH  39Aa,Ab"}, {"36 Oph", "17153-2636", "SHJ 243AB"},
  };
  for (const auto& c : cases) {
    const auto run = testsupport::runProgram(
        VBORBIT_BINARY, {"ephem", c.spelling, "--at", "2026", "--format", "json", "--catalogue", "dblstars.dbf"},
        dir_.path());
    ASSERT_EQ(run.status, 0) << c.spelling << "\n" << run.err;
    EXPECT_NE(run.out.find(std::string("\"wds\":\"") + c.wds + "\""), std::string::npos) << c.spelling;
    EXPECT_NE(run.out.find(std::string("\"designation\":\"") + c.name + "\""), std::string::npos) << c.spelling << "\n"
                                                                                               << run.out.substr(0, 300);
  }
}

}  // namespace
