// The readers of what the programs take besides measures and catalogues,
// called in the test process: texts quoted in messages, lists of stars, the
// names of a NAMES field, the seven elements of --elements and the
// covariance of an orbit file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/field_rules.h"
#include "catalogue/star_list.h"
#include "catalogue/star_names.h"
#include "core/elements_text.h"
#include "fitting/orbit_file.h"
#include "text/plain_text.h"

namespace {

TEST(QuotedText, PrintableEscapesControlsAndWhatIsNoUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"STF 2272", "STF 2272"},
      {"\x1b[31mred", "\\x1b[31mred"},               // an escape sequence of the terminal
      {"tab\there\x7f", "tab\\x09here\\x7f"},
      {"\xce\xb3 Vir \xe2\x80\xb3", "\xce\xb3 Vir \xe2\x80\xb3"},  // γ and ″ pass
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},              // U+009B, the terminal's CSI, as UTF-8
      {"\xc2\xa0", "\xc2\xa0"},                       // U+00A0 is no control
      {"Al\xe9", "Al\\xe9"},                          // Latin-1
      {"\x9b" "2J", "\\x9b2J"},                       // a CSI of an 8-bit terminal, no UTF-8
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},             // a surrogate
      {"\xc0\xaf", "\\xc0\\xaf"},                     // an overlong '/'
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},    // beyond U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},                     // cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::printable(c.in), c.out) << c.out;
    EXPECT_EQ(text::printable(c.out), c.out) << "printable twice: " << c.out;
  }
}

TEST(QuotedText, ShownIsCutAtACharacterWithItsLength) {
  const std::string x99(99, 'x');
  const struct {
    std::string in, out;
  } cases[] = {
      {std::string(100, 'x'), std::string(100, 'x')},
      {std::string(101, 'x'), std::string(100, 'x') + "\u2026(101 bytes)"},
      {x99 + "\xce\xb3yyy", x99 + "\u2026(104 bytes)"},  // the cut falls within γ
      {"\x1b" + x99 + "zz", "\\x1b" + x99 + "\u2026(102 bytes)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::shown(c.in), c.out) << c.in.size();
}

TEST(StarList, AStarALineWithinItsLimits) {
  const std::string longest(catalogue::kLongestListedStar, 'x');
  const struct {
    std::string bytes;
    std::vector<std::pair<std::string, long>> stars;
    std::string error;
  } cases[] = {
      {"Sirius\n  70 Oph \n# tonight\n\n\tADS 5423\r\n", {{"Sirius", 1}, {"70 Oph", 2}, {"ADS 5423", 5}}, ""},
      {"\xEF\xBB\xBFSirius", {{"Sirius", 1}}, ""},
      {"", {}, ""},
      {longest + "\n", {{longest, 1}}, ""},
      {"Sirius\n" + longest + "y\n", {}, "line 2 holds 257 bytes, more than any star's name (256 at most)"},
      {"# " + std::string(60000, '-') + "\nSirius", {{"Sirius", 2}}, ""},
      {std::string("Sirius\n\0", 8), {}, "binary data (a NUL byte in its first 4096 bytes), no list of stars"},
      {std::string(5000, '#') + "\nSirius\n\x01\x02\x03\x04\x05", {{"Sirius", 2}, {"\x01\x02\x03\x04\x05", 3}}, ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.bytes);
    const catalogue::StarList list = catalogue::readStarList(in);
    EXPECT_EQ(list.error, c.error) << c.bytes.substr(0, 40);
    std::vector<std::pair<std::string, long>> stars;
    for (const auto& s : list.stars) stars.emplace_back(s.star, s.line);
    EXPECT_EQ(stars, c.stars) << c.bytes.substr(0, 40);
  }
  std::string most;
  for (std::size_t k = 0; k < catalogue::kMostListedStars; ++k) most += "Sirius\n";
  std::istringstream in(most);
  EXPECT_EQ(catalogue::readStarList(in).stars.size(), catalogue::kMostListedStars);
}

TEST(StarList, WhatNamesNoStar) {
  for (const char* t : {"", "   ", "__", "\t\x01", " _\x7f"}) EXPECT_TRUE(catalogue::namesNoStar(t)) << t;
  for (const char* t : {"a", " 70 Oph", "_x_", "\xce\xb3"}) EXPECT_FALSE(catalogue::namesNoStar(t)) << t;
}

TEST(StarNames, ANameIsUtf8WithoutControlsOrSeparators) {
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"Porrima", ""},
      {"\xce\xb3 Vir", ""},
      {"", "it is empty"},
      {"  ", "it is empty"},
      {";;;", "it holds a ';', which parts the names of a pair"},
      {"Al\xe9", "it is no UTF-8 text"},
      {"a\x1b[2J", "it holds a control character"},
      {"a\xc2\x85", "it holds a control character"},  // U+0085, next line
  };
  for (const auto& c : cases) EXPECT_EQ(catalogue::nameProblem(c.name), c.problem) << c.name;
}

TEST(ElementsText, SevenNumbersTheSolverComputes) {
  const core::ElementsReading ok = core::parseElements("50.09,1994.543,0.5923,7.5,136.53,44.57,147.27");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.elements.periastronTime, 1994.543);
  EXPECT_EQ(ok.elements.periastronLongitude, 147.27);
  const struct {
    const char* text;
    core::ElementsReading::Problem problem;
    std::size_t piece;
    const char* said;  // the piece, or why the solver refuses them
  } refused[] = {
      {"50,2000,0.5,1,30,40", core::ElementsReading::kNotSeven, 0, ""},
      {"50,2000,0.5,1,30,40,50,", core::ElementsReading::kNotSeven, 0, ""},
      {"50,2000,x,1,30,40,50", core::ElementsReading::kNoNumber, 2, "x"},
      {"50,2000,0.5,1,30,40,1e400", core::ElementsReading::kNoNumber, 6, "1e400"},
      {"50,2000,1.5,1,30,40,50", core::ElementsReading::kCannotBeComputed, 0,
       "the eccentricity 1.500000 is not from 0 to below 1"},
  };
  for (const auto& c : refused) {
    const core::ElementsReading r = core::parseElements(c.text);
    EXPECT_EQ(r.problem, c.problem) << c.text;
    EXPECT_EQ(r.piece, c.piece) << c.text;
    EXPECT_EQ(r.problem == core::ElementsReading::kNoNumber ? r.pieceText : r.why, c.said) << c.text;
  }
}

// Covariances whose definiteness is known: a matrix of correlations all ρ
// off the diagonal has the eigenvalues 1 + 6ρ (once) and 1 − ρ (six
// times), so ρ = −1/6 is singular and ρ = −0.2 has an eigenvalue −0.2,
// though each correlation lies within ±1.
TEST(OrbitFile, ACovarianceIsSymmetricAndPositiveSemiDefinite) {
  using Matrix = core::ElementCovariance;
  const auto equicorrelated = [](double rho, const std::array<double, 7>& sigma) {
    Matrix m{};
    for (int j = 0; j < 7; ++j)
      for (int k = 0; k < 7; ++k) m[j][k] = (j == k ? 1 : rho) * sigma[j] * sigma[k];
    return m;
  };
  const std::array<double, 7> ones{1, 1, 1, 1, 1, 1, 1};
  const std::array<double, 7> units{1, 0.05, 0.01, 1e-10, 1.5, 1e5, 2.5};  // very different scales
  const auto edited = [](Matrix m, int j, int k, double x, bool both = true) {
    m[j][k] = x;
    if (both) m[k][j] = x;
    return m;
  };
  const struct {
    const char* what;
    Matrix covariance;
    const char* problem;  // the beginning of the reason; empty where it is one
  } cases[] = {
      {"identity", equicorrelated(0, ones), ""},
      {"correlated, in the elements' units", equicorrelated(0.9, units), ""},
      {"singular", equicorrelated(-1.0 / 6, units), ""},
      {"two elements correlated by 1", edited(equicorrelated(0, ones), 2, 5, 1), ""},
      {"all correlations -0.2", equicorrelated(-0.2, units),
       "its covariance is not positive semi-definite: as correlations, it has the eigenvalue -0.2"},
      {"a correlation just above 1", edited(equicorrelated(0, ones), 2, 5, 1 + 1e-6),
       "its covariance is not positive semi-definite"},
      {"a correlation of 1e6", edited(equicorrelated(0, ones), 0, 1, 1e6), "its covariance is not positive"},
      {"a negative variance", edited(equicorrelated(0, ones), 3, 3, -1e-30), "its covariance has a negative variance"},
      {"correlated without a variance", edited(edited(equicorrelated(0, ones), 4, 4, 0), 4, 1, 1e-300),
       "its covariance is not positive semi-definite: an element without variance is correlated"},
      {"not symmetric", edited(equicorrelated(0.5, ones), 0, 1, 0.5 + 1e-6, false), "its covariance is not symmetric"},
      {"symmetric but for rounding", edited(equicorrelated(0.5, ones), 0, 1, 0.5 + 1e-15, false), ""},
  };
  for (const auto& c : cases) {
    const std::string problem = fitting::covarianceProblem(c.covariance);
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.what << ": " << problem;
    if (*c.problem == '\0') {
      EXPECT_EQ(problem, "") << c.what;
    }
  }
}

}  // namespace
