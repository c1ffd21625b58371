// vborbit fit MEASURES [STAR]: the seven elements of an orbit fitted to
// one's own measures (fitting/fit.h), without a starting orbit or from the
// catalogue's orbit of STAR or from --elements, with their errors, what was
// done with flips and outliers and every measure's O − C, written as text,
// CSV or JSON; perhaps a catalogue row of the orbit and its picture. The
// measures are read whole, at most kMostFittedMeasures of them.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "core/elements.h"
#include "fitting/fit.h"
#include "fitting/grid_search.h"
#include "fitting/loss.h"
#include "fitting/messages.h"
#include "fitting/problem.h"
#include "fitting/velocity_fit.h"
#include "sky/epoch.h"
#include "text/file_write.h"
#include "text/number_text.h"
#include "text/output_files.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/fit_velocities.h"
#include "vborbit/fit_writer.h"
#include "vborbit/measures_file.h"
#include "vborbit/picture_texts.h"
#ifdef VBORBIT_PICTURES
#include "plot/drawing.h"
#include "plot/star_plot.h"
#include "plot/velocity_drawing.h"
#endif

namespace vborbit {

#ifndef VBEPHEM_WITH_FIT
int runFit(const Common&, const Fit&) {
  return fail("this vborbit was built without Eigen (Debian: libeigen3-dev): it fits no orbits");
}
#else
namespace {

constexpr std::size_t kMostFittedMeasures = 100000;

// --period MIN:MAX in years; nothing after saying why it is none.
std::optional<fitting::PeriodRange> periodRange(const std::string& text) {
  const std::size_t colon = text.find(':');
  const auto number = [](std::string_view s, double& x) {
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), x);
    return error == std::errc() && end == s.data() + s.size() && !s.empty();
  };
  fitting::PeriodRange r;
  if (colon == std::string::npos || !number(std::string_view(text).substr(0, colon), r.shortest) ||
      !number(std::string_view(text).substr(colon + 1), r.longest)) {
    fail("--period takes MIN:MAX, the shortest and longest periods to search in years (10:80), not " + text);
    return std::nullopt;
  }
  return r;
}

// --fix P,T0,e: the elements named; nothing after saying why it is none.
std::optional<fitting::FixedElements> fixedElements(const std::string& given) {
  std::string problem;
  std::optional<fitting::FixedElements> fixed = fitting::fixedElementsNamed(given, problem);
  if (!fixed) fail("--fix " + problem);
  return fixed;
}

fitting::LossKind lossKindOf(const std::string& name) {
  if (name == "huber") return fitting::LossKind::kHuber;
  if (name == "cauchy") return fitting::LossKind::kCauchy;
  return fitting::LossKind::kLeastSquares;
}

// The starting orbit of STAR or --elements, and how the output names it;
// nothing (and no status) for neither; the status after saying why it
// cannot be.
struct Start {
  std::optional<catalogue::Orbit> star;  // the catalogue's orbit of STAR
  std::optional<core::OrbitalElements> elements;
  std::string named;
  int status = kExitMatched;
  std::string cataloguePath;  // the catalogue STAR was found in
};

// No start, after saying why: the status.
Start noStart(int status) {
  Start s;
  s.status = status;
  return s;
}

Start startOf(const Common& c, const Fit& f) {
  Start s;
  const bool star = !c.star.empty() || c.record;
  if (star && f.elements) return noStart(fail("STAR and --elements are two starts: give one"));
  if ((star || f.elements) && f.period)
    return noStart(fail("--period is the grid's, which a start replaces: give one"));
  if (f.elements) {
    s.elements = elementsOption(*f.elements);
    if (!s.elements) s.status = kExitError;
    s.named = "the elements of --elements";
    return s;
  }
  if (!star) return s;
  auto catalogue = openCatalogue(c);
  if (!catalogue) return noStart(kExitError);
  Chosen chosen = chooseOrbit(*catalogue, c);
  if (!chosen.orbit) return noStart(chosen.status);
  if (!chosen.orbit->problem.empty())
    return noStart(
        fail("record " + std::to_string(chosen.orbit->record) + " cannot be a start: " + chosen.orbit->problem));
  s.elements = chosen.orbit->elements;
  s.named = "the orbit of " + starLine(*chosen.orbit) + " (record " + std::to_string(chosen.orbit->record) + " of " +
            catalogue->path() + ")";
  s.star = std::move(chosen.orbit);
  s.cataloguePath = catalogue->path();
  return s;
}

// The fitted orbit as an orbit value, for the picture and the catalogue
// row: of the star and at its place where one was named, else named by the
// measures file's name, with no place; --name names it in either case.
catalogue::OrbitValue fittedOrbit(const fitting::FittedOrbit& o, const Start& start, const std::string& measuresFile,
                                  const std::optional<std::string>& name) {
  if (!start.star)
    return fitting::orbitValueOf(
        o, {name.value_or(std::filesystem::path(measuresFile).filename().string()), {}, {}, {}, {}, {}}, std::nullopt);
  const catalogue::Orbit& s = *start.star;
  return fitting::orbitValueOf(o, {name.value_or(s.name), s.wds, s.ads, s.hd, s.hip, s.names},
                               catalogue::SkyPlace{s.ra, s.dec});
}

#ifdef VBORBIT_PICTURES

// The picture of the fitted orbit with the measures, as plot draws a
// catalogue's orbit (its default size for the format): ticks over one
// revolution from the first measure, the companion marked at the last; the
// catalogue's orbit of STAR (started from) beside it, with a legend: its
// bytes in the format path names, or what failed.
plot::Rendering drawFit(const catalogue::OrbitValue& orbit, const std::optional<catalogue::Orbit>& started,
                        const measures::MeasureFile& file, const std::string& measuresFile,
                        const fitting::FittedOrbit& o, const Fit& f) {
  const std::string& path = *f.plot;
  const std::optional<plot::Format> format = plot::formatOf(path);
  if (!format) return {{}, plot::formatProblem(path)};
  plot::PlotOptions options;
  options.width = plot::readSize(std::nullopt, *format).width;
  double first = file.measures.front().epoch, last = first;
  for (const measures::Measure& m : file.measures) first = std::min(first, m.epoch), last = std::max(last, m.epoch);
  options.now = last;
  options.from = first;
  options.to = static_cast<double>(static_cast<long double>(first) + o.elements.period);
  options.marks = {last};
  options.measures = &file;
  options.measuresEquinox = sky::Equinox::kOrbit;
  plot::StarPlot star = plot::starPlot(orbit, options, started ? "this fit" : "");
  if (!star.starProblem.empty()) return {{}, "the fitted orbit cannot be drawn: " + star.starProblem};
  if (star.markNotFinite) return {{}, notFiniteAt(*star.markNotFinite)};
  if (star.measuresProblem) return {{}, residualProblem(measuresFile, *star.measuresProblem, star.star)};
  if (started) {
    const catalogue::OrbitValue other = catalogue::orbitValueOf(*started);
    const std::string problem =
        other.problem.empty() ? plot::addOrbit(star, other, options, pictureLegend(other)) : other.problem;
    if (!problem.empty()) return {{}, "the catalogue's orbit cannot be drawn beside the fit: " + problem};
  }
  // The elements to two significant digits of their errors, as the text
  // form gives them.
  const std::string count = std::to_string(o.count) + (o.count == 1 ? " measure" : " measures");
  star.request.title = {f.title.value_or(starLine(orbit) + ": orbit fitted to " + count),
                        pieces({{"", pictureElements(orbit)},
                                {"\u03c7\u00b2/\u03bd = ", text::formatFixed(o.reducedChiSquare, 0, 3)}})};
  star.request.caption = pictureCaption(orbit, star, sky::Equinox::kOrbit, file.badRows.size());
  return plot::render(plot::layOutDrawn(star.request), *format);
}
#endif

#ifdef VBORBIT_PICTURES
// The velocity curves of the fit with the velocities, as --rv-plot draws
// them at the default size of the format: their bytes, or what failed.
plot::Rendering drawVelocities(const fitting::FittedOrbit& o, const fitting::VelocityOrbit& v,
                               const std::vector<measures::Velocity>& velocities, const std::string& measuresFile,
                               const std::string& path) {
  const std::optional<plot::Format> format = plot::formatOf(path);
  if (!format) return {{}, plot::formatProblem(path)};
  plot::VelocityCurveRequest request;
  request.elements = o.elements;
  request.velocities = v.elements;
  request.measured = &velocities;
  request.width = plot::readSize(std::nullopt, *format).width;
  const auto kms = [](double x, double error) { return withItsError(x, error) + " km/s"; };
  request.title = {"radial velocities of the orbit fitted to " + text::printable(measuresFile),
                   pieces({{"K1 = ", v.elements.hasA ? kms(v.elements.k1, v.k1Error) : ""},
                           {"K2 = ", v.elements.hasB ? kms(v.elements.k2, v.k2Error) : ""},
                           {"\u03b3 = ", kms(v.elements.gamma, v.gammaError)},
                           {"P = ", withItsError(o.elements.period, o.errors[0]) + " y"},
                           {"e = ", withItsError(o.elements.eccentricity, o.errors[2])}})};
  request.caption = {"A: solid curve, filled dots; B: dashed curve, rings; bars: the velocities' errors",
                     "velocities positive receding, less their instrument's offset; the grey line: \u03b3"};
  return plot::renderVelocities(plot::layOutVelocities(request, plot::velocityTextWidth()), *format);
}
#endif

// Why the run cannot write its files, said before the fit: an output that
// cannot be written, or one that is the measures, the catalogue, standard
// output or the other output. Empty when nothing stops it.
std::string filesProblem(const Fit& f, const Start& start) {
  std::vector<text::RunFile> written;
  if (f.catalogueRow) written.push_back({"--catalogue-row", *f.catalogueRow});
  if (f.plot) written.push_back({"--plot", *f.plot});
  if (f.rvPlot) written.push_back({"--rv-plot", *f.rvPlot});
  if (written.empty()) return {};
  written.push_back({"standard output", "", STDOUT_FILENO});
  std::vector<text::RunFile> read{{"the measures file", f.measures}};
  if (!start.cataloguePath.empty()) read.push_back({"the catalogue", start.cataloguePath});
  return text::outputsProblem(read, written);
}

}  // namespace

int runFit(const Common& c, const Fit& f) {
  if (f.measures.empty()) return fail("no MEASURES file given");
#ifdef VBORBIT_PICTURES
  if (f.plot)
    if (const std::string problem = plot::formatProblem(*f.plot); !problem.empty()) return fail(problem);
  if (f.rvPlot)
    if (const std::string problem = plot::formatProblem(*f.rvPlot); !problem.empty()) return fail(problem);
#endif
  std::optional<fitting::PeriodRange> periods;
  if (f.period && !(periods = periodRange(*f.period))) return kExitError;
  std::optional<fitting::FixedElements> fixed = fitting::FixedElements{};
  if (f.fix && !(fixed = fixedElements(*f.fix))) return kExitError;
  const auto reading = MeasuresReading::of(f.reading);
  if (!reading) return kExitError;
  const auto read = readMeasuresFile(f.measures, *reading, kMostFittedMeasures, "a fit takes", "fit");
  if (!read) return kExitError;
  const measures::MeasureFile& file = *read;
  // Radial velocities: the file's own rows and those of --rv.
  std::vector<measures::Velocity> velocities = file.velocities;
  if (f.rv) {
    const auto more = readVelocityFile(*f.rv, *reading);
    if (!more) return kExitError;
    velocities.insert(velocities.end(), more->begin(), more->end());
  }
  std::optional<fitting::Parallax> parallax;
  if (f.parallax && !(parallax = parallaxOption(*f.parallax))) return kExitError;
  if (parallax && velocities.empty()) return fail("--parallax gives the masses of a fit with radial velocities: give --rv");
  if (f.rvPlot && velocities.empty())
    return fail("--rv-plot draws the velocities of a fit with radial velocities: give --rv");
  const Start start = startOf(c, f);
  if (start.status != kExitMatched) return start.status;
  if (const std::string problem = filesProblem(f, start); !problem.empty()) return fail(problem);

  fitting::FitOptions options;
  options.periods = periods;
  options.start = start.elements;
  options.fixed = *fixed;
  options.loss = lossKindOf(f.loss);
  options.robust.flips = f.flips == "leave-out" ? fitting::FlipHandling::kLeaveOut : fitting::FlipHandling::kCorrect;
  options.robust.outliers = f.outliers == "keep" ? fitting::OutlierHandling::kKeep : fitting::OutlierHandling::kLeaveOut;
  options.robust.forced = f.outliers == "leave-out";
  options.robust.clip = f.clip;
  options.threads = runThreads();
  fitting::MeasuresFit fit;
  std::optional<fitting::VelocityOrbit> velocityOrbit;
  // Beside measures, velocities too few to fix their own parameters are
  // said and not fitted.
  if (!file.measures.empty()) leaveOutTooFewVelocities(f.measures, velocities, "fitted");
  if (velocities.empty()) {
    fit = fitting::fitMeasures(file.measures, options);
  } else {
    fitting::CombinedFit combined = fitting::fitWithVelocities(file.measures, velocities, options, parallax);
    fit.outcome = std::move(combined.outcome);
    fit.handled = std::move(combined.handled);
    velocityOrbit = std::move(combined.velocities);
    if (!fit.outcome.orbit)
      if (const std::string why = velocityRefusal(f.measures, *fit.outcome.failure, file.measures.empty()); !why.empty())
        return fail(why);
  }
  if (!fit.outcome.orbit)
    return fail(fitting::refusalText(f.measures, *fit.outcome.failure, "--period " + f.period.value_or(""), "--period"));
  const fitting::FittedOrbit& o = *fit.outcome.orbit;
  const std::vector<std::string> warnings = fitting::warningsOf(fit, "--period");
  for (const std::string& w : warnings) standardError() << "vborbit: warning: " << w << '\n';

  // Every measure against the fitted orbit, its θ as the file gives it.
  const sky::StarEphemeris star{core::prepareOrbit(o.elements), sky::Equinox::kOrbit};
  const measures::ResidualReport residuals = measures::residualsOf(star, file, f.clip);
  if (residuals.problem) return fail(residualProblem(f.measures, *residuals.problem, star));
  // The row and the picture are made whole, then written together: all or
  // none.
  const catalogue::OrbitValue orbit = fittedOrbit(o, start, f.measures, f.name);
  std::vector<text::FileToWrite> files;
  const std::string row = f.catalogueRow ? catalogueRow(orbit) : std::string();
  if (f.catalogueRow) files.push_back({*f.catalogueRow, text::piecesOf(row)});
#ifdef VBORBIT_PICTURES
  plot::Rendering picture;
  if (f.plot) {
    picture = drawFit(orbit, start.star, file, f.measures, o, f);
    if (!picture.error.empty()) return fail(picture.error);
    files.push_back({*f.plot, text::piecesOf(picture.bytes)});
  }
  plot::Rendering velocityPicture;
  if (f.rvPlot) {
    if (!velocityOrbit) return fail("--rv-plot draws the velocities of a fit with radial velocities: give --rv");
    velocityPicture = drawVelocities(o, *velocityOrbit, velocities, f.measures, *f.rvPlot);
    if (!velocityPicture.error.empty()) return fail(velocityPicture.error);
    files.push_back({*f.rvPlot, text::piecesOf(velocityPicture.bytes)});
  }
#endif
  if (!files.empty())
    if (const std::string error = text::writeFilesTogether(files); !error.empty()) return fail(error);
  std::size_t leftOut = 0;
  for (const measures::Measure& m : file.measures) leftOut += m.used ? 0 : 1;
  std::vector<fitting::VelocityResidual> velocityResiduals;
  if (velocityOrbit) velocityResiduals = fitting::velocityResiduals(o.elements, velocityOrbit->elements, velocities);
  const std::optional<VelocityReport> velocityReport =
      velocityOrbit ? std::optional<VelocityReport>(VelocityReport{*velocityOrbit, velocityResiduals}) : std::nullopt;
  writeFit(standardOutput(), formatOf(c.format),
           FitReport{f.measures, o, leftOut, options, fit.handled, start.named, warnings, file.columns, residuals,
                     velocityReport ? &*velocityReport : nullptr});
  return finish();
}
#endif

}  // namespace vborbit
