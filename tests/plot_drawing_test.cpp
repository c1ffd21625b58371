// The orbit picture as drawn: the SVG shown by a real browser (headless
// Chromium) has the primary, the marked places and a measure where the
// geometry puts them; the PNG and the PDF are valid files of the asked size
// and the PNG shows the same picture as the browser. Chromium's tests are
// skipped where it is not installed, unless VBEPHEM_REQUIRE_CHROMIUM is set
// (continuous integration sets it).
#include "plot/drawing.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/program_run.h"
#include "tests/support/thiele_innes.h"

namespace {

namespace fs = std::filesystem;
using plot::PicturePoint;

// Sirius (Bond et al. 2017), marked at two epochs, with one measure.
const double kSirius[7] = {50.1284, 1994.5715, 0.59142, 7.4957, 136.336, 45.400, 149.161};
constexpr double kMarks[2] = {2026.97, 2040};
constexpr double kMeasureRho = 9.0, kMeasureTheta = 80.0;

plot::PlotRequest siriusRequest() {
  plot::PlotRequest r;
  r.orbit = core::prepareOrbit({kSirius[0], kSirius[1], kSirius[2], kSirius[3], kSirius[4], kSirius[5], kSirius[6]});
  r.from = 2001, r.to = 2051;
  r.marks = {kMarks[0], kMarks[1]};
  r.measures = {{plot::skyOffset(kMeasureRho, kMeasureTheta), plot::skyOffset(core::orbitPosition(r.orbit, 2010))}};
  r.title = {"ADS 5423  Sirius", "P = 50.1284 y, a = 7.4957\u2033, e = 0.59142"};
  r.caption = {"ticks 2001 to 2051, equinox 2000"};
  return r;
}

// The picture place of a sky place, from the tests' own solver where it is
// the companion's: the frame alone comes from the program.
PicturePoint companionAt(const plot::Frame& f, double t) {
  const testsupport::SkyPosition p = testsupport::thieleInnesPosition(kSirius, t);
  return plot::toPicture(f, plot::skyOffset(p.rho, p.theta));
}

struct Pixel {
  int r, g, b;
};

// A PNG read back by cairo's own reader, independent of how it was written.
class Image {
 public:
  explicit Image(const fs::path& png)
      : surface_(cairo_image_surface_create_from_png(png.c_str()), cairo_surface_destroy) {}
  bool ok() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }
  Pixel at(int x, int y) const {
    cairo_surface_flush(surface_.get());
    const unsigned char* row = cairo_image_surface_get_data(surface_.get()) +
                               static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_.get());
    const auto word = *reinterpret_cast<const std::uint32_t*>(row + 4 * x);  // ARGB, native order
    return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF), static_cast<int>(word & 0xFF)};
  }
  Pixel at(PicturePoint p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }

 private:
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

bool isWhite(Pixel p) { return p.r > 245 && p.g > 245 && p.b > 245; }
bool isBlack(Pixel p) { return p.r < 60 && p.g < 60 && p.b < 60; }
bool isRed(Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; }
bool isBlue(Pixel p) { return p.b > 120 && p.r < 100; }
int luminance(Pixel p) { return (p.r * 3 + p.g * 6 + p.b) / 10; }
// The darkest of the pixel and its eight neighbours: a curve of 1.5 pixels
// may fall between two pixel centres.
int darkestNear(const Image& image, PicturePoint p) {
  int darkest = 255;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      darkest = std::min(darkest, luminance(image.at(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy)));
  return darkest;
}

std::string chromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (fs::exists(path)) return path;
  return {};
}

// Chromium, headless, on a file: a screenshot or the document it loaded.
testsupport::RunResult runChromium(const std::string& program, const fs::path& dir, const std::string& action,
                                   const fs::path& file, int size) {
  std::vector<std::string> args = {"--headless", "--disable-gpu", "--hide-scrollbars", "--force-device-scale-factor=1",
                                   "--user-data-dir=" + (dir / "profile").string(),
                                   "--window-size=" + std::to_string(size) + "," + std::to_string(size), action,
                                   "file://" + file.string()};
  if (geteuid() == 0) args.insert(args.begin(), "--no-sandbox");  // Chromium's sandbox refuses to run as root
  return testsupport::runProgram(program, args, dir, 120);
}

// The value pdfinfo gives for key: what follows "key:" and blanks on its line.
std::string infoValue(const std::string& info, const std::string& key) {
  const std::size_t at = info.find("\n" + key + ":");
  if (at == std::string::npos) return {};
  const std::size_t start = info.find_first_not_of(' ', at + key.size() + 2);
  return info.substr(start, info.find('\n', start) - start);
}

#define SKIP_WITHOUT_CHROMIUM(program)                                                                  \
  if (program.empty()) {                                                                                \
    if (std::getenv("VBEPHEM_REQUIRE_CHROMIUM") != nullptr) FAIL() << "Chromium is not installed";     \
    GTEST_SKIP() << "Chromium is not installed";                                                        \
  }

class PlotDrawing : public ::testing::Test {
 protected:
  plot::Picture picture = plot::layOut(siriusRequest());
  testsupport::TempDir dir;

  fs::path write(const std::string& name) {
    const fs::path path = dir.path() / name;
    EXPECT_EQ(plot::writePicture(picture, path.string()), "") << name;
    return path;
  }
};

TEST_F(PlotDrawing, TheBrowserShowsEachPlaceWhereTheGeometryPutsIt) {
  const std::string program = chromium();
  SKIP_WITHOUT_CHROMIUM(program);
  const fs::path svg = write("sirius.svg");

  const testsupport::RunResult dom = runChromium(program, dir.path(), "--dump-dom", svg, picture.size);
  ASSERT_EQ(dom.status, 0) << dom.err;
  EXPECT_NE(dom.out.find("<svg"), std::string::npos) << dom.out.substr(0, 300);
  EXPECT_EQ(dom.out.find("parsererror"), std::string::npos) << "the browser could not read the SVG";

  const fs::path shot = dir.path() / "shot.png";
  const testsupport::RunResult run = runChromium(program, dir.path(), "--screenshot=" + shot.string(), svg, picture.size);
  ASSERT_EQ(run.status, 0) << run.err;
  const Image image(shot);
  ASSERT_TRUE(image.ok());
  ASSERT_EQ(image.width(), picture.size);
  ASSERT_EQ(image.height(), picture.size);

  const plot::Frame& f = picture.frame;
  EXPECT_TRUE(isBlack(image.at(plot::toPicture(f, {0, 0})))) << "the primary";
  for (const double t : kMarks) EXPECT_TRUE(isRed(image.at(companionAt(f, t)))) << "the mark at " << t;
  EXPECT_TRUE(isBlue(image.at(plot::toPicture(f, plot::skyOffset(kMeasureRho, kMeasureTheta))))) << "the measure";
  const int last = picture.size - 2;
  for (const auto& [x, y] : {std::pair{1, 1}, {last, 1}, {1, last}, {last, last}})
    EXPECT_TRUE(isWhite(image.at(x, y))) << "the corner at " << x << ", " << y;

  // The PNG the program draws itself shows the same picture: the curve at
  // the same places, and nearly every pixel as dark or as light.
  const fs::path png = write("sirius.png");
  const Image own(png);
  ASSERT_TRUE(own.ok());
  for (const double t : {1995.0, 2003.0, 2012.0, 2021.0, 2033.0, 2044.0}) {
    const PicturePoint p = companionAt(f, t);
    EXPECT_LT(darkestNear(image, p), 128) << "the browser's curve at " << t;
    EXPECT_LT(darkestNear(own, p), 128) << "the PNG's curve at " << t;
  }
  long differing = 0;
  for (int y = 0; y < picture.size; ++y)
    for (int x = 0; x < picture.size; ++x)
      differing += (luminance(image.at(x, y)) < 128) != (luminance(own.at(x, y)) < 128);
  EXPECT_LT(differing, picture.size * picture.size / 200) << "pixels dark in one rendering and light in the other";
}

TEST_F(PlotDrawing, PngAndPdfAreValidFilesOfTheAskedSize) {
  plot::PlotRequest request = siriusRequest();
  request.size = 500;
  picture = plot::layOut(request);

  const std::string png = testsupport::readFile(write("sirius.PNG"));
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\xf4\0\0\x01\xf4", 8));  // 500 by 500, big-endian

  const fs::path pdf = write("sirius.pdf");
  const std::string bytes = testsupport::readFile(pdf);
  EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
  EXPECT_NE(bytes.rfind("%%EOF"), std::string::npos);
  if (fs::exists("/usr/bin/pdfinfo")) {
    const testsupport::RunResult info = testsupport::runProgram("/usr/bin/pdfinfo", {pdf.string()}, dir.path());
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(infoValue(info.out, "Pages"), "1") << info.out;
    EXPECT_EQ(infoValue(info.out, "Page size"), "500 x 500 pts") << info.out;
  }
}

TEST_F(PlotDrawing, ATextThatIsNotUtf8IsStillDrawn) {
  plot::PlotRequest request = siriusRequest();
  request.title = {"\xe8" "Cas \xff\xfe"};  // ISO-8859-2 and stray bytes
  picture = plot::layOut(request);
  const plot::Rendering r = plot::render(picture, plot::Format::kSvg);
  EXPECT_EQ(r.error, "");
  EXPECT_NE(r.bytes.find("<svg"), std::string::npos);
}

TEST_F(PlotDrawing, AFailedWriteLeavesNoFile) {
  EXPECT_NE(plot::writePicture(picture, (dir.path() / "orbit.jpg").string()).find(".svg, .png or .pdf"),
            std::string::npos);
  EXPECT_NE(plot::writePicture(picture, (dir.path() / "missing" / "orbit.svg").string()), "");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PlotFileName, FormatsAndDefaultNames) {
  EXPECT_EQ(plot::formatOf("a/b.SVG"), plot::Format::kSvg);
  EXPECT_EQ(plot::formatOf("b.png"), plot::Format::kPng);
  EXPECT_EQ(plot::formatOf("b.Pdf"), plot::Format::kPdf);
  EXPECT_EQ(plot::formatOf("b.svg.gz"), std::nullopt);
  EXPECT_EQ(plot::formatOf("svg"), std::nullopt);

  const struct {
    const char* star;
    const char* file;
  } cases[] = {
      {"ADS5423", "ADS5423.svg"},
      {"alpha Cen", "alpha_Cen.svg"},
      {"../x", "___x.svg"},             // never leaves the folder nor hides the file
      {"STF 2272AB", "STF_2272AB.svg"},
      {"06451-1643", "06451-1643.svg"},
      {"\xe8" "Cas", "_Cas.svg"},       // a byte above 127
      {"", "orbit.svg"},
      {"/", "orbit.svg"},
  };
  for (const auto& c : cases) EXPECT_EQ(plot::defaultFileName(c.star), c.file) << c.star;
  EXPECT_EQ(plot::defaultFileName(std::string(100, 'x')), std::string(64, 'x') + ".svg");
}

}  // namespace
