#include "vborbit/picture_texts.h"

#include <algorithm>
#include <cmath>

#include "plot/picture.h"
#include "sky/epoch.h"
#include "text/number_text.h"
#include "vborbit/writing.h"

namespace vborbit {

std::string withItsError(double x, double error) {
  const int decimals = error > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 12) : 12;
  return text::formatFixed(x, 0, decimals);
}

namespace {

// The O − C RMS of a summary, as the caption gives it.
std::string rmsText(const measures::Summary& s) {
  return "\u03b8 " + text::formatFixed(s.theta->rms, 0, 2) + "\u00b0, \u03c1 " + text::formatFixed(s.rho->rms, 0, 3) +
         "\u2033, distance " + text::formatFixed(s.distance->rms, 0, 3) + "\u2033";
}

// The measures' lines of the caption: how many, the file, the equinox and
// the RMS of O − C, then, where there are, the flagged measures (drawn as
// orange rings, and the RMS without them) and the rows skipped.
std::vector<std::string> measuresCaption(const plot::StarPlot& star, sky::Equinox equinox, std::size_t badRows) {
  const measures::Summary& s = *star.residuals;
  const std::string count = std::to_string(s.count) + (s.count == 1 ? " measure" : " measures") +
                            " (position angles for the " +
                            (equinox == sky::Equinox::kDate ? "equinox of date" : "orbit's equinox") + ")";
  std::vector<std::string> lines;
  if (!s.theta || !s.rho || !s.distance)
    lines.push_back(count);
  else
    lines.push_back(count + ", O\u2212C RMS: " + rmsText(s));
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

// An error that says how many digits a value has: a finite one above 0.
bool telling(const std::optional<double>& error) { return error && std::isfinite(*error) && *error > 0; }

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

// The period as a picture names it: in days where it is under a year, as
// short periods are published, else in years; to two digits of its error
// where there is one, else as the table holds it (a text converted from
// days, with more digits than any published period, to 12 significant
// digits). Empty where there is neither an error nor a text.
std::string picturePeriod(const catalogue::OrbitValue& o) {
  const std::optional<double>& error = o.uncertainties.period;
  const bool days = std::fabs(o.elements.period) < 1;
  const auto inDays = [](double years) { return static_cast<double>(static_cast<long double>(years) * sky::kTropicalYearDays); };
  if (telling(error)) {
    return days ? withItsError(inDays(o.elements.period), inDays(*error)) + " d"
                : withItsError(o.elements.period, *error) + " y";
  }
  if (o.texts.period.empty()) return {};
  const std::string inDaysText = publishedText(static_cast<long double>(o.elements.period) * sky::kTropicalYearDays);
  if (days) return inDaysText + " d";
  if (o.texts.period.size() <= kPublishedDigits + 1) return o.texts.period + " y";
  // Converted from days: in years to as many significant digits as the
  // days were published with (3848.8 d is 10.538 y).
  int digits = 0;
  for (const char c : inDaysText.substr(inDaysText.find_first_not_of("-0.")))
    digits += c >= '0' && c <= '9' ? 1 : 0;
  return text::formatFixed(o.elements.period, 0, significantDecimals(o.elements.period, 0, digits, 12)) + " y";
}

// The semi-axis as a picture names it: in arcseconds, or in
// milliarcseconds where the picture's axes are; to two digits of its error
// where there is one, else as the table holds it (times 1000 to its
// shortest digits in mas: 0.00802″ is 8.02 mas).
std::string pictureSemiaxis(const catalogue::OrbitValue& o) {
  const std::optional<double>& error = o.uncertainties.semiaxis;
  const bool mas = std::fabs(o.elements.semiaxis) < plot::kMilliarcsecondAxes;
  if (telling(error))
    return mas ? withItsError(o.elements.semiaxis * 1000, *error * 1000) + " mas"
               : withItsError(o.elements.semiaxis, *error) + "\u2033";
  if (o.texts.semiaxis.empty()) return {};
  if (mas) return publishedText(static_cast<long double>(o.elements.semiaxis) * 1000) + " mas";
  if (o.texts.semiaxis.size() > kPublishedDigits + 1) return publishedText(o.elements.semiaxis) + "\u2033";
  return o.texts.semiaxis + "\u2033";
}

std::string elementText(double x, const std::optional<double>& error) {
  return telling(error) ? withItsError(x, *error) : publishedText(x);
}

}  // namespace

std::string pictureLegend(const catalogue::OrbitValue& o) {
  const std::string period = picturePeriod(o);
  std::string more = o.record ? "record " + std::to_string(*o.record) : "";
  if (!period.empty()) more += (more.empty() ? "" : ", ") + ("P = " + period);
  return "grade " + (o.grade.empty() ? std::string("none") : o.grade) + ", " + o.reference +
         (more.empty() ? "" : " (" + more + ")");
}

std::string pictureElements(const catalogue::OrbitValue& o) {
  const catalogue::OrbitValue& v = o;
  return pieces({{"P = ", picturePeriod(v)},
                 {"a = ", pictureSemiaxis(v)},
                 {"e = ", elementText(v.elements.eccentricity, v.uncertainties.eccentricity)},
                 {"i = ", elementText(v.elements.inclination, v.uncertainties.inclination) + "\u00b0"}});
}

std::vector<std::string> pictureTitle(const catalogue::OrbitValue& o, const std::optional<std::string>& title) {
  // A fit's reference says nothing the first line does not.
  const bool fitted = o.reference == "fit" && !o.record;
  return {title.value_or(starLine(o)),
          pieces({{"grade ", o.grade}, {"reference ", fitted ? "" : o.reference}, {"", pictureElements(o)}})};
}

std::vector<std::string> pictureCaption(const catalogue::OrbitValue& orbit, const plot::StarPlot& star,
                                        sky::Equinox measuresEquinox, std::size_t badRows) {
  // The ticks and the marks are said by the picture itself, as drawn.
  std::string equinox;
  if (orbit.reference == "fit" && !orbit.record)
    equinox = "elements referred to the equinox of the measures' position angles";
  else if (orbit.texts.equinox.empty())
    equinox = "elements referred to the equinox 2000 (the catalogue gives none: 2000 is taken)";
  else
    equinox = "elements referred to the equinox " + orbit.texts.equinox;
  std::vector<std::string> caption{equinox};
  if (star.residuals)
    for (std::string& line : measuresCaption(star, measuresEquinox, badRows)) caption.push_back(line);
  return caption;
}

}  // namespace vborbit
