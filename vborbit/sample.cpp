// vborbit sample MEASURES [STAR]: posterior samples of the seven elements
// of the orbit of one's own measures (fitting/sampling.h), from priors the
// command line chooses; the samples as CSV (to --output, or to standard
// output with --format csv) and their summary as text or JSON; the
// convergence said, with a warning where it falls short; a progress line
// on standard error, where it is a terminal, for runs over a second.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "text/file_write.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/output_files.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/measures_file.h"
#ifdef VBEPHEM_WITH_FIT
#include "fitting/messages.h"
#include "fitting/problem.h"
#include "fitting/sample_summary.h"
#include "fitting/samples_file.h"
#include "fitting/sampling.h"
#include "vborbit/fit_velocities.h"
#include "vborbit/sample_writer.h"
#endif

namespace vborbit {

#ifndef VBEPHEM_WITH_FIT
int runSample(const Common&, const Sampling&) {
  return fail("this vborbit was built without Eigen (Debian: libeigen3-dev): it samples no orbits");
}
#else
namespace {

constexpr std::size_t kMostSampledMeasures = 100000;

// MIN:MAX of option, or nothing after saying why it is none.
std::optional<fitting::PeriodRange> rangeOption(const std::string& option, const std::string& text,
                                                const char* unit) {
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    const auto low = text::parseReal(std::string_view(text).substr(0, colon));
    const auto high = text::parseReal(std::string_view(text).substr(colon + 1));
    if (low.ok() && high.ok() && low.value > 0 && low.value < high.value && std::isfinite(high.value))
      return fitting::PeriodRange{low.value, high.value};
  }
  fail(option + " takes MIN:MAX in " + unit + ", 0 < MIN < MAX, not " + text::shown(text));
  return std::nullopt;
}

// VALUE,SIGMA of option, each above 0, or nothing after saying why not.
std::optional<fitting::GaussianValue> gaussianOption(const std::string& option, const std::string& text,
                                                     const char* unit) {
  const std::size_t comma = text.find(',');
  if (comma != std::string::npos) {
    const auto value = text::parseReal(std::string_view(text).substr(0, comma));
    const auto sigma = text::parseReal(std::string_view(text).substr(comma + 1));
    if (value.ok() && sigma.ok() && value.value > 0 && sigma.value > 0)
      return fitting::GaussianValue{value.value, sigma.value};
  }
  fail(option + " takes VALUE,SIGMA in " + unit + ", both above 0, not " + text::shown(text));
  return std::nullopt;
}

// The priors of the command line; nothing after saying what is wrong.
std::optional<fitting::Priors> priorsOf(const Sampling& s) {
  fitting::Priors p;
  if (s.period) {
    const auto r = rangeOption("--period", *s.period, "years");
    if (!r) return std::nullopt;
    if (r->shortest < core::kShortestPeriod) {
      fail("--period " + text::shown(*s.period) + ": MIN must be at least " + text::shortestText(core::kShortestPeriod) +
           " y");
      return std::nullopt;
    }
    p.periods = *r;
  }
  if (s.semiaxis && !(p.semiaxes = rangeOption("--semiaxis", *s.semiaxis, "arcsec"))) return std::nullopt;
  if (!(s.highestEccentricity > 0 && s.highestEccentricity <= fitting::kHighestEccentricity)) {
    fail("--eccentricity-below takes a number above 0 and at most 0.99, not " + text::shortestText(s.highestEccentricity));
    return std::nullopt;
  }
  p.highestEccentricity = s.highestEccentricity;
  if (s.parallax && !(p.parallax = gaussianOption("--parallax", *s.parallax, "mas"))) return std::nullopt;
  if (s.mass && !(p.mass = gaussianOption("--mass", *s.mass, "solar masses"))) return std::nullopt;
  if (p.mass && !p.parallax) {
    fail("--mass bounds a only through a parallax: give --parallax too");
    return std::nullopt;
  }
  return p;
}

// A line on standard error, where it is a terminal, once the run has
// taken a second, as the share done changes.
class Progress {
 public:
  void operator()(double share) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (!terminal_ || elapsed < 1) return;
    const int percent = static_cast<int>(std::floor(std::clamp(share, 0.0, 1.0) * 100));
    if (percent == shown_) return;
    shown_ = percent;
    standardError() << "\rvborbit: sampling: " << percent << " % in " << text::formatFixed(elapsed, 0, 0) << " s";
    standardError().flush();
  }
  ~Progress() {
    if (shown_ >= 0) {
      standardError() << "\r\033[K";
      standardError().flush();
    }
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool terminal_ = isatty(STDERR_FILENO) == 1;
  int shown_ = -1;
};

std::optional<fitting::SampleMethod> methodOf(const std::string& name) {
  if (name == "thiele-innes") return fitting::SampleMethod::kThieleInnes;
  if (name == "ensemble") return fitting::SampleMethod::kEnsemble;
  return std::nullopt;
}

}  // namespace

int runSample(const Common& c, const Sampling& s) {
  if (s.measures.empty()) return fail("no MEASURES file given");
  const auto priors = priorsOf(s);
  if (!priors) return kExitError;
  const auto reading = MeasuresReading::of(s.reading);
  if (!reading) return kExitError;
  if (s.output) {
    const std::string problem = text::outputsProblem({{"the measures file", s.measures}},
                                                     {{"--output", *s.output}, {"standard output", "", STDOUT_FILENO}});
    if (!problem.empty()) return fail(problem);
  }
  const auto read = readMeasuresFile(s.measures, *reading, kMostSampledMeasures, "a sampler takes", "sample");
  if (!read) return kExitError;
  // Radial velocities: the file's own rows and those of --rv.
  std::vector<measures::Velocity> velocities = read->velocities;
  if (s.rv) {
    const auto more = readVelocityFile(*s.rv, *reading);
    if (!more) return kExitError;
    velocities.insert(velocities.end(), more->begin(), more->end());
  }
  leaveOutTooFewVelocities(s.measures, velocities, "sampled");
  fitting::SamplerOptions options;
  if (!c.star.empty() || c.record) {
    // The catalogue's orbit of STAR, a start of the ensemble's walkers.
    auto catalogue = openCatalogue(c);
    if (!catalogue) return kExitError;
    const Chosen chosen = chooseOrbit(*catalogue, c);
    if (!chosen.orbit) return chosen.status;
    if (!chosen.orbit->problem.empty())
      return fail("record " + std::to_string(chosen.orbit->record) + " cannot be a start: " + chosen.orbit->problem);
    options.start = chosen.orbit->elements;
  }
  options.priors = *priors;
  options.samples = s.samples;
  options.seed = s.seed;
  options.threads = s.threads.value_or(runThreads());
  options.walkers = s.walkers;
  options.steps = s.steps;
  Progress progress;
  options.progress = [&progress](double share) { progress(share); };
  const fitting::SampleRun run = fitting::sampleMeasures(read->measures, methodOf(s.method), options, velocities);
  options.progress = nullptr;
  if (run.failure) return fail(fitting::sampleRefusalText(s.measures, *run.failure, "--"));
  std::size_t used = 0;
  for (const measures::Measure& m : read->measures) used += m.used ? 1 : 0;
  const fitting::Priors& said = run.priors;
  const std::vector<std::string> warnings = fitting::sampleWarningsOf(run, s.samples, "--");
  for (const std::string& w : warnings) standardError() << "vborbit: warning: " << w << '\n';
  if (s.output) {
    std::ostringstream csv;
    fitting::writeSamples(csv, run.samples, run.velocityKeys);
    if (const std::string error = text::writeFilesTogether({{*s.output, text::piecesOf(csv.str())}}); !error.empty())
      return fail(error);
  }
  if (c.format == "csv") {
    std::ostringstream samples;
    fitting::writeSamples(samples, run.samples, run.velocityKeys);
    standardOutput() << samples.view();
    return finish();
  }
  const fitting::SampleSummary summary = fitting::summaryOf(run.samples);
  writeSampleSummary(standardOutput(), formatOf(c.format),
                     SampleReport{s.measures, run, summary, said, s.seed, used, velocities.size(), warnings});
  return finish();
}
#endif

}  // namespace vborbit
