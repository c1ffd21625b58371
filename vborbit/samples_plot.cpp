/*
 * Draws the samples of an orbit, either as orbits on the sky or as a pair plot of their elements,
 * and writes the picture to one file. runSamplesPlot settles the options, the picture's format and
 * size and the clash of file names before it reads any samples. It then checks every orbit, has
 * the plot library render the picture in memory, and writes it only if the drawing succeeded. A
 * build without pictures has a version that just refuses.
 */
#include "vborbit/samples_plot.h"

#include <cmath>
#include <filesystem>

#include "text/file_write.h"
#include "text/input_file.h"
#include "text/output_files.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/measures_file.h"
#ifdef VBORBIT_PICTURES
#include "fitting/samples_file.h"
#include "plot/samples_drawing.h"
#endif

namespace vborbit {

#ifndef VBORBIT_PICTURES
int runSamplesPlot(const Common&, const Plot&) { return fail("this vborbit draws no pictures"); }
#else
namespace {

constexpr std::size_t kMostSamples = 100000;
constexpr std::size_t kMostPlottedMeasures = 100000;

}  // namespace

int runSamplesPlot(const Common& c, const Plot& p) {
  // Past these three checks exactly one picture is asked for, provided the caller has set
  // sampledOrbits or corner: with neither, the path below would dereference an empty optional.
  if (p.sampledOrbits && p.corner) return fail("--orbit and --corner are two pictures: give one");
  if (!c.star.empty() || c.record) return fail("--orbit and --corner take the place of STAR: give one of them");
  if (p.corner && p.measures) return fail("--measures are drawn with --orbit, not in the pair plot of --corner");
  const std::string& path = p.corner ? *p.corner : *p.sampledOrbits;
  const std::string option = p.corner ? "--corner" : "--orbit";
  const std::string output = p.output.value_or(p.corner ? "corner.svg" : "samples.svg");
  // formatProblem must come before formatOf, whose result is dereferenced without a test.
  if (const std::string problem = plot::formatProblem(output); !problem.empty()) return fail(problem);
  const plot::Format format = *plot::formatOf(output);
  const plot::SizeReading size = plot::readSize(p.size, format);
  // The message dereferences p.size, so it counts on readSize finding no error where no size was
  // given.
  if (!size.error.empty()) return fail("--size \"" + *p.size + "\": " + size.error);
  std::vector<text::RunFile> read{{option, path}};
  if (p.measures) read.push_back({"--measures", *p.measures});
  // Checked before the inputs are opened, so that a picture named like the samples or the measures
  // is refused while nothing has been written.
  if (const std::string problem = text::outputsProblem(read, {{"--output", output}}); !problem.empty())
    return fail(problem);
  text::InputFile file = text::InputFile::open(path);
  if (file.problem() != text::InputFile::kNone) return fail(option + " " + text::shown(path) + " " + file.problemText());
  const fitting::SamplesRead samples = fitting::readSamples(file.stream(), kMostSamples);
  if (!samples.problem.empty()) return fail(option + " " + text::shown(path) + ": " + samples.problem);
  std::vector<core::OrbitalElements> orbits;
  for (const fitting::Sample& s : samples.samples) {
    if (const std::string problem = core::elementsProblemText(s.elements); !problem.empty())
      return fail(option + " " + text::shown(path) + " holds an orbit that cannot be computed: " + problem);
    orbits.push_back(s.elements);
  }
  // The caption carries the file's name without its directories: runs/a.csv is said as a.csv.
  const std::string name = std::filesystem::path(path).filename().string();
  plot::Rendering picture;
  if (p.corner) {
    picture = plot::drawPairPlot(orbits, "the " + std::to_string(orbits.size()) + " samples of " + name, format,
                                 size.width);
  } else {
    std::vector<plot::SkyPlace> places;
    if (p.measures) {
      const auto reading = MeasuresReading::of(p.reading);
      if (!reading) return kExitError;
      const auto m = readMeasuresFile(*p.measures, *reading, kMostPlottedMeasures, "a picture draws", "plot");
      if (!m) return kExitError;
      constexpr double kRadian = 3.14159265358979323846 / 180;
      // Position angle runs from north through east, so the first coordinate points north and the
      // second east: rho 2 at theta 90 gives about (0, 2). Measures marked as not used are left
      // out of the picture.
      for (const measures::Measure& x : m->measures)
        if (x.used) places.push_back({x.rho * std::cos(x.theta * kRadian), x.rho * std::sin(x.theta * kRadian)});
    }
    // The caption must give the orbits drawn, not those read: the drawing gets them all, and
    // kDrawnOrbits caps the number said.
    const std::size_t drawn = std::min(orbits.size(), plot::kDrawnOrbits);
    picture = plot::drawSampledOrbits(orbits, places, std::to_string(drawn) + " orbits sampled in " + name, format,
                                      size.width);
  }
  // Tested before the write, so a failed drawing does not replace an earlier picture.
  if (!picture.error.empty()) return fail(picture.error);
  if (const std::string error = text::writeFilesTogether({{output, text::piecesOf(picture.bytes)}}); !error.empty())
    return fail(error);
  return finish();
}
#endif

}  // namespace vborbit
