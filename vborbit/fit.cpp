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
#include <iostream>
#include <string_view>

#include "fitting/fit.h"
#include "fitting/grid_search.h"
#include "fitting/loss.h"
#include "fitting/problem.h"
#include "sky/epoch.h"
#include "text/file_write.h"
#include "text/number_text.h"
#include "text/output_files.h"
#include "vborbit/common.h"
#include "vborbit/fit_writer.h"
#include "vborbit/measures_file.h"
#include "vborbit/picture_texts.h"
#ifdef VBORBIT_PICTURES
#include "plot/drawing.h"
#include "plot/star_plot.h"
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

// A time of the fit's messages (a period, a span) in years to two
// decimals; under kShortestInYears, which two decimals make 0.00, in days
// to three significant digits.
constexpr double kShortestInYears = 0.005;
std::string daysText(double years) {
  const double days = static_cast<double>(static_cast<long double>(years) * sky::kTropicalYearDays);
  const int decimals = days > 0 ? std::clamp(2 - static_cast<int>(std::floor(std::log10(days))), 2, 12) : 2;
  return text::formatFixed(days, 0, decimals);
}
std::string timeText(double years) {
  return std::fabs(years) < kShortestInYears ? daysText(years) + " d" : text::formatFixed(years, 0, 2) + " y";
}
// "A to B y", or both in days where A is under kShortestInYears.
std::string periodsText(const fitting::PeriodRange& r) {
  if (std::fabs(r.shortest) < kShortestInYears) return daysText(r.shortest) + " to " + daysText(r.longest) + " d";
  return text::formatFixed(r.shortest, 0, 2) + " to " + text::formatFixed(r.longest, 0, 2) + " y";
}

// What a refusal of the fit says.
std::string refusal(const std::string& path, const fitting::FitFailure& f, const std::optional<std::string>& period) {
  switch (f.why) {
    case fitting::FitFailure::kTooFewMeasures:
      return path + ": " + std::to_string(f.count) + (f.count == 1 ? " measure" : " measures") +
             " to fit; seven elements need at least " + std::to_string(fitting::kFewestMeasures);
    case fitting::FitFailure::kNoSpan:
      if (f.span > 0)
        return path + ": the measures span only " + timeText(f.span) + ", less than " +
               timeText(fitting::kShortestSpan) + ": too short a time to fit a period to";
      return path + ": every measure has the same epoch: they span no time to fit a period to";
    case fitting::FitFailure::kNoMotion:
      return path + ": every measure gives the same theta and rho: the companion shows no motion to fit an orbit to";
    case fitting::FitFailure::kBadPeriodRange:
      return "--period " + period.value_or("") + ": the periods must be finite, with 0 < MIN < MAX and MIN at least " +
             text::shortestText(core::kShortestPeriod) + " y";
    case fitting::FitFailure::kSearchTooWide:
      return "--period " + period.value_or("") + " asks for more than " + std::to_string(fitting::kMostGridPeriods) +
             " periods of the grid for measures over this span: narrow it";
    case fitting::FitFailure::kEccentricity:
      return path + ": the fit drives the eccentricity to " + text::formatFixed(f.eccentricity, 0, 4) + ", " +
             text::shortestText(fitting::kHighestEccentricity) + " or more: these measures fix no orbit" +
             (f.searched ? " with a period from " + periodsText(*f.searched) + " (another --period, a start"
                         : " from this start (another start, the search without one") +
             " or a longer arc may)";
    case fitting::FitFailure::kUndetermined: break;
  }
  return path + ": the measures do not fix all seven elements: the fit has no finite covariance";
}

// The warnings of a fitted orbit, each a sentence without "warning: ".
// χ²/ν beyond which measures with their own errors are not fitted as
// those errors say: for ν of 10 or more, far beyond chance.
constexpr double kPoorFit = 10;

std::vector<std::string> warningsOf(const fitting::FittedOrbit& o) {
  std::vector<std::string> w;
  if (o.periodBeyondSpan)
    w.push_back("the period " + timeText(o.elements.period) + " is longer than the measures' span " + timeText(o.span) +
                ": less than one revolution was seen, and P, e and a are poorly fixed");
  const bool outsideSearch =
      o.searched && !(o.elements.period >= o.searched->shortest && o.elements.period <= o.searched->longest);
  if (outsideSearch)
    w.push_back("the period " + timeText(o.elements.period) + " lies outside the range searched (" +
                periodsText(*o.searched) + "): the refinement took it there from the grid's best node");
  else if (o.periodAtSearchEdge && o.searched)
    w.push_back("the best period of the search lay at an end of the range searched (" +
                periodsText(*o.searched) + "); a wider --period may find a better orbit");
  if (o.unhandledFlags > 0)
    w.push_back(std::to_string(o.unhandledFlags) + " of the " + std::to_string(o.count) +
                " measures stand off the first orbit as flips or outliers, too many to be that: none was corrected "
                "or left out, and the orbit may be poor (another --period, or a start, may find a better one)");
  // With the measures' own errors, χ²/ν far above 1 says that the orbit
  // does not fit them as they claim to be known.
  if (!o.errorsScaled && o.reducedChiSquare > kPoorFit)
    w.push_back("\u03c7\u00b2/\u03bd = " + text::formatFixed(o.reducedChiSquare, 0, 1) +
                ": the orbit does not fit the measures within their sigma_theta and sigma_rho (a measure kept that "
                "should not be, or errors given too small)");
  if (o.faceOn)
    w.push_back("i = " + text::formatFixed(o.elements.inclination, 0, 2) + "\u00b0 is within " +
                text::shortestText(fitting::kFaceOnTolerance) +
                "\u00b0 (or twice its error) of a face-on orbit: \u03a9 and \u03c9 are fixed only as their " +
                (o.elements.inclination < 90 ? "sum" : "difference") + ", each alone poorly");
  if (o.edgeOn)
    w.push_back("i = " + text::formatFixed(o.elements.inclination, 0, 2) + "\u00b0 is within " +
                text::shortestText(fitting::kEdgeOnTolerance) +
                "\u00b0 (or twice its error) of an edge-on orbit: the companion moves to and fro along a line, \u03b8 takes "
                "two values only, and e, \u03c9 and T0 rest on \u03c1 alone");
  return w;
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
// measures file's name, with no place.
catalogue::OrbitValue fittedOrbit(const fitting::FittedOrbit& o, const Start& start, const std::string& measuresFile) {
  if (!start.star)
    return fitting::orbitValueOf(o, {std::filesystem::path(measuresFile).filename().string(), {}, {}, {}, {}, {}},
                                 std::nullopt);
  const catalogue::Orbit& s = *start.star;
  return fitting::orbitValueOf(o, {s.name, s.wds, s.ads, s.hd, s.hip, s.names}, catalogue::SkyPlace{s.ra, s.dec});
}

#ifdef VBORBIT_PICTURES
// x to two significant digits of its error.
std::string shown(double x, double error) {
  const int decimals = error > 0 ? std::clamp(1 - static_cast<int>(std::floor(std::log10(error))), 0, 12) : 12;
  return text::formatFixed(x, 0, decimals);
}

// The picture of the fitted orbit with the measures, as plot draws a
// catalogue's orbit (its default size for the format): ticks over one
// revolution from the first measure, the companion marked at the last; the
// catalogue's orbit of STAR (started from) beside it, with a legend: its
// bytes in the format path names, or what failed.
plot::Rendering drawFit(const catalogue::OrbitValue& orbit, const std::optional<catalogue::Orbit>& started,
                        const measures::MeasureFile& file, const std::string& measuresFile,
                        const fitting::FittedOrbit& o, const std::string& path) {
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
  // P and a to two significant digits of their errors, as the text form
  // gives them.
  star.request.title = {"orbit fitted to " + measuresFile + (orbit.identity.wds.empty() ? "" : ": " + starLine(orbit)),
                         pieces({{"P = ", shown(o.elements.period, o.errors[0]) + " y"},
                                 {"a = ", shown(o.elements.semiaxis, o.errors[3]) + "\u2033"},
                                 {"e = ", shown(o.elements.eccentricity, o.errors[2])},
                                 {"i = ", shown(o.elements.inclination, o.errors[4]) + "\u00b0"},
                                 {"\u03c7\u00b2/\u03bd = ", text::formatFixed(o.reducedChiSquare, 0, 3)}})};
  star.request.caption = pictureCaption(orbit, star, measuresFile, sky::Equinox::kOrbit, file.badRows.size());
  return plot::render(plot::layOutDrawn(star.request), *format);
}
#endif

// Why the run cannot write its files, said before the fit: an output that
// cannot be written, or one that is the measures, the catalogue, standard
// output or the other output. Empty when nothing stops it.
std::string filesProblem(const Fit& f, const Start& start) {
  std::vector<text::RunFile> written;
  if (f.catalogueRow) written.push_back({"--catalogue-row", *f.catalogueRow});
  if (f.plot) written.push_back({"--plot", *f.plot});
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
#endif
  std::optional<fitting::PeriodRange> periods;
  if (f.period && !(periods = periodRange(*f.period))) return kExitError;
  const auto reading = MeasuresReading::of(f.reading);
  if (!reading) return kExitError;
  const auto read = readMeasuresFile(f.measures, *reading, kMostFittedMeasures, "a fit takes", "fit");
  if (!read) return kExitError;
  const measures::MeasureFile& file = *read;
  const Start start = startOf(c, f);
  if (start.status != kExitMatched) return start.status;
  if (const std::string problem = filesProblem(f, start); !problem.empty()) return fail(problem);

  fitting::FitOptions options;
  options.periods = periods;
  options.start = start.elements;
  options.loss = lossKindOf(f.loss);
  options.robust.flips = f.flips == "leave-out" ? fitting::FlipHandling::kLeaveOut : fitting::FlipHandling::kCorrect;
  options.robust.outliers = f.outliers == "keep" ? fitting::OutlierHandling::kKeep : fitting::OutlierHandling::kLeaveOut;
  options.robust.clip = f.clip;
  options.threads = runThreads();
  const fitting::MeasuresFit fit = fitting::fitMeasures(file.measures, options);
  if (!fit.outcome.orbit) return fail(refusal(f.measures, *fit.outcome.failure, f.period));
  const fitting::FittedOrbit& o = *fit.outcome.orbit;
  const std::vector<std::string> warnings = warningsOf(o);
  for (const std::string& w : warnings) std::cerr << "vborbit: warning: " << w << '\n';

  // Every measure against the fitted orbit, its θ as the file gives it.
  const sky::StarEphemeris star{core::prepareOrbit(o.elements), sky::Equinox::kOrbit};
  const measures::ResidualReport residuals = measures::residualsOf(star, file, f.clip);
  if (residuals.problem) return fail(residualProblem(f.measures, *residuals.problem, star));
  // The row and the picture are made whole, then written together: all or
  // none.
  const catalogue::OrbitValue orbit = fittedOrbit(o, start, f.measures);
  std::vector<text::FileToWrite> files;
  const std::string row = f.catalogueRow ? catalogueRow(orbit) : std::string();
  if (f.catalogueRow) files.push_back({*f.catalogueRow, text::piecesOf(row)});
#ifdef VBORBIT_PICTURES
  plot::Rendering picture;
  if (f.plot) {
    picture = drawFit(orbit, start.star, file, f.measures, o, *f.plot);
    if (!picture.error.empty()) return fail(picture.error);
    files.push_back({*f.plot, text::piecesOf(picture.bytes)});
  }
#endif
  if (!files.empty())
    if (const std::string error = text::writeFilesTogether(files); !error.empty()) return fail(error);
  std::size_t leftOut = 0;
  for (const measures::Measure& m : file.measures) leftOut += m.used ? 0 : 1;
  writeFit(std::cout, formatOf(c.format),
           FitReport{f.measures, o, leftOut, options, fit.handled, start.named, warnings, file.columns, residuals});
  return finish();
}
#endif

}  // namespace vborbit
