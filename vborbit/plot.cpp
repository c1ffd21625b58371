// vborbit plot STAR: a picture of the apparent orbit as SVG, PNG or PDF.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef VBORBIT_PLOT_FROM_PROGRAM
#define VBORBIT_PLOT_FROM_PROGRAM "../libexec/vbephem/vborbit-plot"
#endif
#ifndef VBORBIT_INSTALLED_PLOT
#define VBORBIT_INSTALLED_PLOT "/usr/local/libexec/vbephem/vborbit-plot"
#endif
#ifdef VBORBIT_PICTURES
#include "plot/drawing.h"
#endif
#include "plot/star_plot.h"
#include "text/output_files.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/sampled_ephemeris.h"
#include "vborbit/fit_file.h"
#include "vborbit/measures_file.h"
#include "vborbit/picture_texts.h"
#include "vborbit/samples_plot.h"

namespace vborbit {

#ifndef VBORBIT_PICTURES
namespace {

const char* const kNoPictures =
    "this vborbit draws no pictures: vborbit-plot draws them, which is built where cairo is installed (Debian: "
    "libcairo2-dev)";

}  // namespace

bool drawsPictures() { return false; }
int runPlot(const Common&, const Plot&) { return fail(kNoPictures); }

// The plot subcommand is vborbit-plot's: beside this program (as built),
// where the programs are installed under any prefix (VBORBIT_PLOT_FROM_PROGRAM
// from this program's folder), or where the build installs it. It is run in
// this process's place, with the same command line; where it cannot be,
// the message says which places were looked at and what was found there.
int handPlotOver(int, char** argv) {
  std::vector<std::string> places;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back((program.parent_path() / "vborbit-plot").string());
    places.push_back((program.parent_path() / VBORBIT_PLOT_FROM_PROGRAM).lexically_normal().string());
  }
  places.emplace_back(VBORBIT_INSTALLED_PLOT);
  std::string found;  // what stands at the first place that holds something, where it cannot be run
  for (const std::string& place : places) {
    struct stat st {};
    if (::stat(place.c_str(), &st) != 0) continue;
    if (!S_ISREG(st.st_mode)) {
      if (found.empty()) found = text::shown(place) + " is no program but a folder or a device";
    } else if (::access(place.c_str(), X_OK) != 0) {
      if (found.empty()) found = text::shown(place) + " may not be run (" + std::strerror(errno) + ")";
    } else {
      ::execv(place.c_str(), argv);
      return fail("vborbit-plot cannot be run: " + text::shown(place) + ": " + std::strerror(errno));
    }
  }
  if (!found.empty()) return fail("vborbit-plot, which draws vborbit's pictures, cannot be run: " + found);
  std::string tried;
  for (const std::string& place : places) tried += (tried.empty() ? "" : ", ") + text::shown(place);
  return fail("vborbit-plot, which draws vborbit's pictures, is not installed (looked for at " + tried +
              "); it is built where cairo is installed (Debian: libcairo2-dev)");
}
#else
bool drawsPictures() { return true; }
int handPlotOver(int, char**) { return kExitError; }  // not called: this program draws its pictures itself

namespace {

// The most measures a picture draws: more are refused, so that a picture's
// memory and its file stay bounded.
constexpr std::size_t kMostPlottedMeasures = 100000;

// The measures to draw, read whole: nothing after saying what is wrong;
// each row that holds no measure is said and skipped, as resid does.
std::optional<measures::MeasureFile> plotMeasures(const std::string& path, const MeasuresOptions& options) {
  const auto reading = MeasuresReading::of(options);
  if (!reading) return std::nullopt;
  return readMeasuresFile(path, *reading, kMostPlottedMeasures, "a picture draws", "plot");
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

// The legend of a catalogue orbit among several: its grade, its reference
// and its record.
plot::TickStyle tickStyleOf(const std::string& name) {
  if (name == "dates") return plot::TickStyle::kDates;
  if (name == "phase") return plot::TickStyle::kPhase;
  return plot::TickStyle::kYears;
}

// The pair's other orbits beside the chosen one, in the catalogue's order:
// those its WDS designation (else its name) finds, of its pair, however
// the chosen one was asked for (--record too); false after saying why one
// cannot be drawn.
bool addOtherOrbits(catalogue::Catalogue& catalogue, const Common& c, const catalogue::Orbit& chosen,
                    const plot::PlotOptions& options, plot::StarPlot& star) {
  const std::string pair = catalogue::pairKey(chosen.wds, chosen.name);
  Common byPair = c;
  byPair.record.reset();
  byPair.star = chosen.wds.empty() ? chosen.name : chosen.wds;
  const std::optional<std::vector<catalogue::Orbit>> matches = matchingOrbits(catalogue, byPair);
  if (!matches) return false;
  for (const catalogue::Orbit& o : *matches) {
    if (o.record == chosen.record || catalogue::pairKey(o.wds, o.name) != pair) continue;
    const catalogue::OrbitValue other = catalogue::orbitValueOf(o);
    const std::string problem =
        other.problem.empty() ? plot::addOrbit(star, other, options, pictureLegend(other)) : other.problem;
    if (!problem.empty()) {
      fail("record " + std::to_string(o.record) + " cannot be drawn: " + problem);
      return false;
    }
  }
  return true;
}

// Why the picture cannot be written to path, said before it is drawn: a
// place that cannot be written, or the measures, the catalogue (or the
// orbit file) or standard output by another name. Empty when nothing stops it.
std::string pictureFileProblem(const std::string& path, const Plot& p, const std::string& source,
                               const char* sourceName) {
  std::vector<text::RunFile> read{{sourceName, source}};
  if (p.measures) read.push_back({"--measures", *p.measures});
  return text::outputsProblem(read, {{"the picture", path}, {"standard output", "", STDOUT_FILENO}});
}

// The name of a file without its folder and its ending: "sirius" of
// "/home/me/measures/sirius.csv".
std::string fileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The orbit of a fit's JSON as an orbit value: named by the measures it
// was fitted to (the file's name, without its folder), with no place, its
// elements referred to the equinox of the measures.
catalogue::OrbitValue fittedValue(const fitting::FittedOrbitFile& fit) {
  catalogue::OrbitValue v;
  v.identity.name = "orbit fitted to " + std::filesystem::path(fit.measures).filename().string();
  v.reference = "fit";
  v.elements = fit.elements;
  v.uncertainties = fit.errors;
  v.covariance = fit.covariance;
  v.texts.equinox = "of the measures";
  return v;
}

// The picture drawn and written to path, its name said; the status.
int drawPicture(plot::StarPlot& star, const catalogue::OrbitValue& value, const Plot& p,
                const plot::PlotOptions& options, std::size_t badRows, const std::string& path) {
  star.request.title = pictureTitle(value, p.title);
  star.request.caption = pictureCaption(value, star, options.measuresEquinox, badRows);
  if (const std::string error = plot::writePicture(plot::layOutDrawn(star.request), path); !error.empty())
    return fail(error);
  standardOutput() << path << '\n';
  return finish();
}

// plot --orbit FIT.json: the fitted orbit, with the measures of --measures,
// their position angles taken as they are, as the fit took them (it knows
// no place in the sky to turn them by).
int plotFittedOrbit(const Common& c, const Plot& p, plot::PlotOptions options,
                    const std::optional<measures::MeasureFile>& file) {
  options.measuresEquinox = sky::Equinox::kOrbit;
  if (!c.star.empty() || c.record || p.allOrbits)
    return fail("--orbit takes the place of STAR, --record and --all-orbits: give one of them");
  const std::optional<fitting::FittedOrbitFile> fit = readFitFile(*p.orbitFile);
  if (!fit) return kExitError;
  const std::string path = p.output.value_or(plot::defaultFileName(fileStem(*p.orbitFile)));
  if (const std::string problem = pictureFileProblem(path, p, *p.orbitFile, "--orbit"); !problem.empty())
    return fail(problem);
  const catalogue::OrbitValue value = fittedValue(*fit);
  plot::StarPlot star = plot::starPlot(value, options, "");
  if (star.range.backwards) return fail("--to is before --from");
  if (!star.starProblem.empty()) return fail("the orbit of --orbit cannot be drawn: " + star.starProblem);
  if (star.markNotFinite) return fail(notFiniteAt(*star.markNotFinite));
  if (star.measuresProblem) return fail(residualProblem(*p.measures, *star.measuresProblem, star.star));
  return drawPicture(star, value, p, options, file ? file->badRows.size() : 0, path);
}

}  // namespace

int runPlot(const Common& c, const Plot& p) {
  // One --orbit for both files, told apart by their heads as ephem tells them.
  if (p.orbitFile && isSamplesFile(*p.orbitFile)) {
    Plot sampled = p;
    sampled.sampledOrbits = std::move(sampled.orbitFile);
    sampled.orbitFile.reset();
    return runSamplesPlot(c, sampled);
  }
  if (p.sampledOrbits || p.corner) return runSamplesPlot(c, p);
  if (p.output)
    if (const std::string problem = plot::formatProblem(*p.output); !problem.empty()) return fail(problem);
  const plot::Format format = p.output ? *plot::formatOf(*p.output) : plot::Format::kSvg;
  const plot::SizeReading size = plot::readSize(p.size, format);
  if (!size.error.empty()) return fail("--size \"" + *p.size + "\": " + size.error);
  const long double now = sky::julianDateNow();
  plot::PlotOptions options;
  options.now = sky::besselianYear(now);
  options.width = size.width;
  if (!p.ticks.empty()) options.ticks = tickStyleOf(p.ticks);
  options.measuresEquinox = equinoxOf(p.equinox);
  if (!plotEpochs(p, now, options)) return kExitError;
  std::optional<measures::MeasureFile> file;
  if (p.measures) {
    if (!(file = plotMeasures(*p.measures, p.reading))) return kExitError;
    options.measures = &*file;
  }
  if (p.orbitFile) return plotFittedOrbit(c, p, options, file);
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Chosen chosen = chooseOrbit(*catalogue, c, p.allOrbits);
  if (!chosen.orbit) return chosen.status;
  const catalogue::Orbit& orbit = *chosen.orbit;
  if (!orbit.problem.empty())
    return fail("record " + std::to_string(orbit.record) + " cannot be drawn: " + orbit.problem);
  // The star as classify reads it, without the blanks around it.
  const std::string named = c.record ? "record " + std::to_string(*c.record) : std::string(text::trimmed(c.star));
  const std::string path = p.output.value_or(plot::defaultFileName(named));
  if (const std::string problem = pictureFileProblem(path, p, catalogue->path(), "the catalogue"); !problem.empty())
    return fail(problem);
  const catalogue::OrbitValue value = catalogue::orbitValueOf(orbit);
  plot::StarPlot star = plot::starPlot(value, options, pictureLegend(value));
  if (star.range.backwards) return fail("--to is before --from");
  if (!star.starProblem.empty())
    return fail("record " + std::to_string(orbit.record) + " cannot be drawn: " + star.starProblem);
  if (star.markNotFinite) return fail(notFiniteAt(*star.markNotFinite));
  if (star.measuresProblem) return fail(residualProblem(*p.measures, *star.measuresProblem, star.star));
  if (p.allOrbits && !addOtherOrbits(*catalogue, c, orbit, options, star)) return kExitError;
  if (const std::size_t more = star.request.orbitsLeftOut; more > 0)
    standardError() << "vborbit: warning: " << more << (more == 1 ? " orbit" : " orbits") << " of the pair not drawn: a "
              << "picture draws " << plot::kMostOrbits << ", the chosen one and the best others by grade and then by "
              << "the date of their reference\n";
  return drawPicture(star, value, p, options, file ? file->badRows.size() : 0, path);
}
#endif

}  // namespace vborbit
