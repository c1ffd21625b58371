// vborbit plot STAR: a picture of the apparent orbit as SVG, PNG or PDF.
#include <fstream>
#include <iostream>

#ifdef VBORBIT_PICTURES
#include "plot/drawing.h"
#endif
#include "plot/star_plot.h"
#include "text/plain_text.h"
#include "vborbit/common.h"

namespace vborbit {

#ifndef VBORBIT_PICTURES
int runPlot(const Common&, const Plot&) {
  return fail("this vborbit was built without cairo, so it draws no pictures (Debian: libcairo2-dev)");
}
#else
namespace {

// The measures to draw, read whole: nothing after saying what is wrong, and
// a file with rows that hold no measure is refused, each row named.
std::optional<measures::MeasureFile> plotMeasures(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail(path + " cannot be read");
    return std::nullopt;
  }
  measures::MeasureFile file = measures::readMeasures(in);
  if (!file.error.empty()) {
    fail(path + ": " + file.error);
    return std::nullopt;
  }
  for (const measures::BadRow& b : file.badRows) std::cerr << path << ':' << b.line << ": " << b.reason << '\n';
  if (!file.badRows.empty()) {
    fail(path + " has " + std::to_string(file.badRows.size()) + " bad row(s); nothing drawn");
    return std::nullopt;
  }
  if (file.measures.empty()) {
    fail(noMeasureIn(path));
    return std::nullopt;
  }
  return file;
}

// The epochs of --from, --to and --mark into the options; false after
// saying which cannot be read.
bool plotEpochs(const Plot& p, long double now, plot::PlotOptions& o) {
  if (p.from && !(o.from = readEpoch("--from", *p.from, now))) return false;
  if (p.to && !(o.to = readEpoch("--to", *p.to, now))) return false;
  for (const std::string& text : p.marks) {
    const auto t = readEpoch("--mark", text, now);
    if (!t) return false;
    o.marks.push_back(*t);
  }
  return true;
}

}  // namespace

int runPlot(const Common& c, const Plot& p) {
  if (p.output && !plot::formatOf(*p.output))
    return fail("cannot tell the format of " + *p.output + ": its name must end in .svg, .png or .pdf");
  const long double now = sky::julianDateNow();
  plot::PlotOptions options;
  options.now = sky::besselianYear(now);
  options.size = p.size;
  options.measuresEquinox = equinoxOf(p.equinox);
  if (!plotEpochs(p, now, options)) return kExitError;
  std::optional<measures::MeasureFile> file;
  if (p.measures) {
    if (!(file = plotMeasures(*p.measures))) return kExitError;
    options.measures = &*file;
  }
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Chosen chosen = chooseOrbit(*catalogue, c);
  if (!chosen.orbit) return chosen.status;
  const catalogue::Orbit& orbit = *chosen.orbit;
  if (!orbit.problem.empty())
    return fail("record " + std::to_string(orbit.record) + " cannot be drawn: " + orbit.problem);
  plot::StarPlot star = plot::starPlot(orbit, options);
  if (star.range.backwards) return fail("--to is before --from");
  if (!star.starProblem.empty())
    return fail("record " + std::to_string(orbit.record) + " cannot be drawn: " + star.starProblem);
  if (star.markNotFinite) return fail(notFiniteAt(*star.markNotFinite));
  if (star.measuresProblem) return fail(residualProblem(*p.measures, *star.measuresProblem, star.star));
  star.request.title = pictureTitle(orbit);
  star.request.caption = pictureCaption(orbit, star, p.measures.value_or(""), options.measuresEquinox);
  // The star as classify reads it, without the blanks around it.
  const std::string named = c.record ? "record " + std::to_string(*c.record) : std::string(text::trimmed(c.star));
  const std::string path = p.output.value_or(plot::defaultFileName(named));
  if (const std::string error = plot::writePicture(plot::layOut(star.request), path); !error.empty()) return fail(error);
  std::cout << path << '\n';
  return finish();
}
#endif

}  // namespace vborbit
