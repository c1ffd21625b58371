// Pictures to publish: no text leaves the page at any size, whatever its
// length; the fit's picture is titled by --name (which names its catalogue
// row too) or --title, gives its elements to the digits their errors
// justify and its caption in plain words without file names, and the axes
// have titles; plot --orbit draws a fit's JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "plot/drawing.h"
#include "plot/picture.h"
#include "tests/catalog_support.h"
#include "tests/support/optional_tool.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;

// Every label of a picture laid out with the drawing's own measure of its
// texts, at the least, a journal column's, a default PNG's and the most
// widths, with a title of one unbroken word of 300 letters (a measures
// file's path), a name with blanks far wider than the page, and a caption
// as long.
TEST(PicturePage, NoTextLeavesThePage) {
  const std::string word(300, 'W');
  std::string blanks;
  for (int k = 0; k < 40; ++k) blanks += "Struve 2272 AB ";
  for (const double width : {plot::kLeastPoints, plot::kColumnWidth, plot::kDefaultPixels, plot::kMostPoints}) {
    plot::PlotRequest r;
    r.orbits = {{core::prepareOrbit({88.38, 1895.94, 0.4993, 4.554, 121.16, 302.12, 14.0}), ""}};
    r.from = 1900, r.to = 1990;
    r.marks = {2026};
    r.width = width;
    r.title = {"/home/observer/measures/" + word + ".csv", blanks};
    r.caption = {word + " " + blanks};
    const plot::Picture p = plot::layOutDrawn(r);
    for (const plot::Label& l : p.labels) {
      EXPECT_GE(l.box.left, 0) << width << ": " << l.text;
      EXPECT_LE(l.box.right, p.width) << width << ": " << l.text;
      EXPECT_GE(l.box.top, 0) << width << ": " << l.text;
      EXPECT_LE(l.box.bottom, p.height) << width << ": " << l.text;
    }
  }
}

RunResult vborbit(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> all = {"-u", "VBORBIT_CATALOGUE", VBORBIT_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir.path());
}

// The sample as dblstars.dbf, and measures of Sirius from its orbit, θ to
// 0.1° and ρ to 0.01″ as an observer gives them, every three years from
// 1900 to 2020 (41).
void sampleAndMeasures(const TempDir& dir) {
  fs::copy_file(fs::path(VBEPHEM_SOURCE_DIR) / "data/sample-orbits.csv", dir.path() / "sample.csv");
  ASSERT_EQ(catalogtest::runVbcatalog({"sample.csv", "dblstars.dbf"}, dir.path()).status, 0);
  const RunResult e = vborbit(
      {"ephem", "ADS 5423", "--from", "1900", "--to", "2020", "--step", "3", "--equinox", "orbit", "--format", "csv"},
      dir);
  ASSERT_EQ(e.status, 0) << e.err;
  std::istringstream in(e.out);
  std::string line, measures = "epoch,theta,rho\n";
  std::getline(in, line);
  while (std::getline(in, line)) {
    double epoch = 0, rho = 0, theta = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &epoch, &rho, &theta), 3) << line;
    char row[96];
    std::snprintf(row, sizeof row, "%.0f,%.1f,%.2f\n", epoch, theta, rho);
    measures += row;
  }
  fs::create_directories(dir.path() / "obs" / "2026");
  dir.write("obs/2026/sirius-measures.csv", measures);
}

// Runs of blanks as one blank.
std::string oneBlank(const std::string& s) {
  std::string out;
  for (const char c : s)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

// The texts of an SVG (its <text> elements hold them whole), a line each,
// their XML escapes read and their runs of blanks made one: the lines of a
// text the picture broke are one line again where they join with a blank.
std::string svgText(const std::string& svg) {
  std::string out;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::size_t start = svg.find('>', at) + 1;
    std::string t = svg.substr(start, svg.find("</text>", start) - start);
    for (const auto& [escape, c] : {std::pair{"&apos;", "'"}, {"&#39;", "'"}, {"&quot;", "\""}, {"&lt;", "<"},
                                    {"&gt;", ">"}, {"&amp;", "&"}})
      for (std::size_t k = t.find(escape); k != std::string::npos; k = t.find(escape, k + 1)) t.replace(k, std::string(escape).size(), c);
    out += t + '\n';
  }
  return out;
}

// The lines as one text, joined by blanks.
std::string joined(const std::string& lines) {
  std::string s = lines;
  for (char& c : s)
    if (c == '\n') c = ' ';
  return oneBlank(s);
}

TEST(VborbitPictureTexts, AFitsPictureToPublish) {
  TempDir dir;
  sampleAndMeasures(dir);
  const RunResult fit = vborbit({"fit", "obs/2026/sirius-measures.csv", "--period", "40:60", "--name", "Sirius AB",
                                 "--plot", "fit.svg", "--catalogue-row", "row.csv", "--format", "json"},
                                dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  dir.write("fit.json", fit.out);
  const std::string texts = svgText(testsupport::readFile(dir.path() / "fit.svg"));
  EXPECT_NE(texts.find("Sirius AB: orbit fitted to 41 measures"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("sirius-measures"), std::string::npos) << texts;  // no file named
  EXPECT_EQ(texts.find("obs/"), std::string::npos) << texts;
  EXPECT_NE(joined(texts).find("elements referred to the equinox of the measures' position angles"),
            std::string::npos)
      << texts;
  EXPECT_NE(joined(texts).find("41 measures (position angles for the orbit's equinox), O\u2212C RMS"),
            std::string::npos)
      << texts;
  // The axes' titles, in arcseconds.
  EXPECT_NE(texts.find("\u0394\u03b4 (\u2033)"), std::string::npos) << texts;
  EXPECT_NE(texts.find("\u0394\u03b1 cos \u03b4 (\u2033)"), std::string::npos) << texts;
  // The catalogue row is named so too.
  EXPECT_NE(testsupport::readFile(dir.path() / "row.csv").find("Sirius AB"), std::string::npos);

  // P, a, e and i to two significant digits of their errors, as Python
  // rounds them from the fit's JSON.
  VBEPHEM_SKIP_WITHOUT(testsupport::installed("/usr/bin/python3"), "python3");
  const RunResult expected = testsupport::runProgram(
      "/usr/bin/python3",
      {"-c",
       "import json, math\n"
       "d = json.load(open('fit.json'))\n"
       "el, er = d['elements'], d['element_errors']\n"
       "def shown(k):\n"
       "  n = max(0, min(12, 1 - math.floor(math.log10(er[k]))))\n"
       "  return f'{el[k]:.{n}f}'\n"
       "print(f\"P = {shown('period_y')} y   a = {shown('semiaxis_arcsec')}\u2033   e = {shown('eccentricity')}   "
       "i = {shown('inclination_deg')}\u00b0\")\n"},
      dir.path());
  ASSERT_EQ(expected.status, 0) << expected.err;
  const std::string elements = oneBlank(expected.out.substr(0, expected.out.size() - 1));
  EXPECT_NE(joined(texts).find(elements), std::string::npos) << elements << '\n' << texts;

  // Through the catalogue row, the orbit's picture is titled with the same
  // digits: the row's errors say them, not its 17 digits.
  ASSERT_EQ(catalogtest::runVbcatalog({"--format", "csv", "row.csv", "row.dbf"}, dir.path()).status, 0);
  ASSERT_EQ(vborbit({"plot", "--catalogue", "row.dbf", "Sirius AB", "-o", "row.svg"}, dir).status, 0);
  const std::string row = svgText(testsupport::readFile(dir.path() / "row.svg"));
  EXPECT_NE(row.find("Sirius AB\n"), std::string::npos) << row;
  EXPECT_NE(joined(row).find(elements), std::string::npos) << elements << '\n' << row;

  // --title replaces the first line; plot --orbit draws the fit's JSON,
  // with the same elements.
  ASSERT_EQ(vborbit({"fit", "obs/2026/sirius-measures.csv", "--period", "40:60", "--title", "Sirius, 1900-2020",
                     "--plot", "titled.svg"},
                    dir)
                .status,
            0);
  const std::string titled = svgText(testsupport::readFile(dir.path() / "titled.svg"));
  EXPECT_NE(titled.find("Sirius, 1900-2020\n"), std::string::npos) << titled;
  EXPECT_EQ(titled.find("orbit fitted to"), std::string::npos) << titled;
  const RunResult drawn =
      vborbit({"plot", "--orbit", "fit.json", "--measures", "obs/2026/sirius-measures.csv", "-o", "again.svg",
               "--equinox", "orbit", "--title", "Sirius from its fit"},
              dir);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  const std::string again = svgText(testsupport::readFile(dir.path() / "again.svg"));
  EXPECT_NE(again.find("Sirius from its fit\n"), std::string::npos) << again;
  EXPECT_NE(joined(again).find(elements), std::string::npos) << again;
  EXPECT_NE(joined(again).find("41 measures (position angles for the orbit's equinox)"), std::string::npos) << again;
  const RunResult both = vborbit({"plot", "--orbit", "fit.json", "ADS 5423"}, dir);
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err, "vborbit: --orbit takes the place of STAR, --record and --all-orbits: give one of them\n");
}

// The fit's PDF at a journal column's 8.5 cm with a name longer than the
// page: every word inside the page, as poppler's pdftotext places them.
TEST(VborbitPictureTexts, APdfsWordsStayOnThePage) {
  VBEPHEM_SKIP_WITHOUT(testsupport::installed("/usr/bin/pdftotext"), "poppler-utils");
  TempDir dir;
  sampleAndMeasures(dir);
  const std::string name = "Sirius A and B, alpha Canis Majoris, " + std::string(120, 'X');
  ASSERT_EQ(vborbit({"fit", "obs/2026/sirius-measures.csv", "--period", "40:60", "--name", name, "--plot", "fit.pdf"},
                    dir)
                .status,
            0);
  const RunResult boxes = testsupport::runProgram("/usr/bin/pdftotext", {"-bbox", "fit.pdf", "-"}, dir.path());
  ASSERT_EQ(boxes.status, 0) << boxes.err;
  double pageWidth = 0;
  std::sscanf(boxes.out.substr(boxes.out.find("<page width=\"") + 13).c_str(), "%lf", &pageWidth);
  ASSERT_NEAR(pageWidth, 8.5 / 2.54 * 72, 0.01);
  std::size_t words = 0;
  for (std::size_t at = boxes.out.find("<word xMin=\""); at != std::string::npos;
       at = boxes.out.find("<word xMin=\"", at + 1)) {
    double xMin = 0, yMin = 0, xMax = 0;
    std::sscanf(boxes.out.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"", &xMin, &yMin, &xMax);
    EXPECT_GE(xMin, 0) << boxes.out.substr(at, 120);
    EXPECT_LE(xMax, pageWidth) << boxes.out.substr(at, 120);
    ++words;
  }
  EXPECT_GT(words, 20u);
}

}  // namespace
