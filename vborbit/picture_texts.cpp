#include "vborbit/picture_texts.h"

#include <cmath>

#include "plot/picture.h"
#include "sky/epoch.h"
#include "text/number_text.h"
#include "vborbit/writing.h"

namespace vborbit {
namespace {

// The O − C RMS of a summary, as the caption gives it.
std::string rmsText(const measures::Summary& s) {
  return "\u03b8 " + text::formatFixed(s.theta->rms, 0, 2) + "\u00b0, \u03c1 " + text::formatFixed(s.rho->rms, 0, 3) +
         "\u2033, distance " + text::formatFixed(s.distance->rms, 0, 3) + "\u2033";
}

// The measures' lines of the caption: how many, the file, the equinox and
// the RMS of O − C, then, where there are, the flagged measures (drawn as
// orange rings, and the RMS without them) and the rows skipped.
std::vector<std::string> measuresCaption(const plot::StarPlot& star, const std::string& measuresFile,
                                         sky::Equinox equinox, std::size_t badRows) {
  const measures::Summary& s = *star.residuals;
  const std::string count = std::to_string(s.count) + (s.count == 1 ? " measure" : " measures");
  const std::string named = equinox == sky::Equinox::kDate ? "equinox of date" : "orbit's equinox";
  std::vector<std::string> lines;
  if (!s.theta || !s.rho || !s.distance)
    lines.push_back(count + " in " + measuresFile);
  else
    lines.push_back(count + " in " + measuresFile + " (" + named + "), O\u2212C RMS: " + rmsText(s));
  std::string more;
  if (star.flagged > 0) {
    more = std::to_string(star.flagged) + " flagged (flips, outliers, left out; rings), without them RMS " +
           (star.unflagged.theta ? rmsText(star.unflagged) : std::string("none"));
  }
  if (badRows > 0)
    more += (more.empty() ? "" : "; ") + std::to_string(badRows) + (badRows == 1 ? " bad row" : " bad rows") +
            " skipped";
  if (!more.empty()) lines.push_back(more);
  return lines;
}

// A converted number to 12 significant digits without its trailing
// zeros: the digits of the published number it was converted from, where
// that had no more (vbcatalog keeps 17 digits: 0.08593475809956919 y is
// 31.387 d; 0.0046499999999999996″ is 4.65 mas).
constexpr int kPublishedDigits = 12;
std::string publishedText(long double x) {
  const double v = static_cast<double>(x);
  std::string t = text::formatFixed(v, 0, significantDecimals(v, 0, kPublishedDigits, 17));
  if (t.find('.') != std::string::npos) {
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.') t.pop_back();
  }
  return t;
}

// The period as a picture names it: as the table holds it, in years; in
// days where it is under a year, as short periods are published, or where
// the table's text is one converted from days (more digits than any
// published period has). Empty where the table has no text.
std::string picturePeriod(const catalogue::OrbitValue& o) {
  if (o.texts.period.empty()) return {};
  const bool converted = o.texts.period.size() > kPublishedDigits + 1;
  if (!(std::fabs(o.elements.period) < 1) && !converted) return o.texts.period + " y";
  return publishedText(static_cast<long double>(o.elements.period) * sky::kTropicalYearDays) + " d";
}

// The semi-axis as a picture names it: as the table holds it, in
// arcseconds, or in milliarcseconds where the picture's axes are (the
// value times 1000 to its shortest digits: 0.00802″ is 8.02 mas).
std::string pictureSemiaxis(const catalogue::OrbitValue& o) {
  if (o.texts.semiaxis.empty()) return {};
  if (!(std::fabs(o.elements.semiaxis) < plot::kMilliarcsecondAxes)) return o.texts.semiaxis + "\u2033";
  return publishedText(static_cast<long double>(o.elements.semiaxis) * 1000) + " mas";
}

}  // namespace

std::string pictureLegend(const catalogue::OrbitValue& o) {
  const std::string period = picturePeriod(o);
  std::string more = o.record ? "record " + std::to_string(*o.record) : "";
  if (!period.empty()) more += (more.empty() ? "" : ", ") + ("P = " + period);
  return "grade " + (o.grade.empty() ? std::string("none") : o.grade) + ", " + o.reference +
         (more.empty() ? "" : " (" + more + ")");
}

std::vector<std::string> pictureTitle(const catalogue::OrbitValue& o) {
  const std::string e = text::shortestText(o.elements.eccentricity);
  return {starLine(o), pieces({{"grade ", o.grade},
                               {"reference ", o.reference},
                               {"P = ", picturePeriod(o)},
                               {"a = ", pictureSemiaxis(o)},
                               {"e = ", e}})};
}

std::vector<std::string> pictureCaption(const catalogue::OrbitValue& orbit, const plot::StarPlot& star,
                                        const std::string& measuresFile, sky::Equinox measuresEquinox,
                                        std::size_t badRows) {
  // The ticks and the marks are said by the picture itself, as drawn.
  std::vector<std::string> caption{"elements for the equinox " + equinoxText(orbit)};
  if (star.residuals)
    for (std::string& line : measuresCaption(star, measuresFile, measuresEquinox, badRows)) caption.push_back(line);
  return caption;
}

}  // namespace vborbit
