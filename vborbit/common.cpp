/*
 * Turns what a user asked for, a star name or a record number, into one orbit ready to compute,
 * and gives the program's commands a common wording for their messages. openCatalogue finds the
 * table; chooseOrbit then checks the request, collects the matching orbits and settles on one;
 * readyStar goes on to prepare that star's ephemeris. Failures are reported on standard error
 * where they are met, and the caller gets an empty optional or an exit status, so it has to stop
 * but not report again. Texts quoted from the input pass through text::shown to keep messages
 * readable.
 */
#include "vborbit/common.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "catalogue/opening.h"
#include "catalogue/orbit_choice.h"
#include "catalogue/star.h"
#include "catalogue/star_list.h"
#include "core/elements.h"
#include "core/elements_text.h"
#include "core/solver.h"
#include "sky/epoch.h"
#include "sky/precession.h"
#include "text/input_file.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "vborbit/find_writer.h"

#ifndef VBORBIT_INSTALLED_CATALOGUE
// Used only when the build defines no path of its own; it is the last place installedSamples
// offers.
#define VBORBIT_INSTALLED_CATALOGUE "/usr/local/share/vbephem/dblstars.dbf"
#endif
#ifndef VBORBIT_SAMPLE_FROM_PROGRAM
// Relative to the folder of the running program: for /opt/x/bin/vborbit it leads to
// /opt/x/share/vbephem/dblstars.dbf.
#define VBORBIT_SAMPLE_FROM_PROGRAM "../share/vbephem/dblstars.dbf"
#endif

namespace vborbit {
namespace {

// The environment variable that names a catalogue.
constexpr const char* kCatalogueVariable = "VBORBIT_CATALOGUE";

// A record number wins over a star name; askedProblem refuses a request that holds both.
std::string whatWasAsked(const Common& c) {
  return c.record ? "record " + std::to_string(*c.record) : "\"" + text::shown(c.star) + "\"";
}

// The places the sample catalogue is installed at: beside this program, as
// installed under any prefix (VBORBIT_SAMPLE_FROM_PROGRAM from the folder of
// the running program), then where the build meant to install it.
std::vector<std::string> installedSamples() {
  std::vector<std::string> places;
  std::error_code error;
  // The error_code form does not throw: where /proc cannot be read, the place beside the program
  // is left out and the built-in path still stands.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) places.push_back((program.parent_path() / VBORBIT_SAMPLE_FROM_PROGRAM).string());
  places.push_back(VBORBIT_INSTALLED_CATALOGUE);
  return places;
}

}  // namespace

// Returns kExitError so that a caller can report and leave in one expression, as in "return
// fail(...)". The message needs no line end, and any file and line prefix has to be in it already.
int fail(const std::string& message) {
  // What the message quotes of the input is cut to a readable length where
  // it is put in (text::shown); here nothing of it reaches the terminal as
  // a control character.
  standardError() << "vborbit: " << text::printable(message) << '\n';
  return kExitError;
}

// The flush comes before the test because a full disk may show only when buffered output is
// written. The stream keeps its failed state, so an earlier failed write is caught here too.
int finish() {
  standardOutput().flush();
  if (!standardOutput()) return fail("standard output cannot be written");
  return kExitMatched;
}

// A name that is neither csv nor json gives plain text without complaint, so a misspelt one has to
// be caught before this call.
Format formatOf(const std::string& name) {
  if (name == "csv") return Format::kCsv;
  if (name == "json") return Format::kJson;
  return Format::kText;
}

sky::Equinox equinoxOf(const std::string& name) { return name == "orbit" ? sky::Equinox::kOrbit : sky::Equinox::kDate; }

std::optional<catalogue::Catalogue> openCatalogue(const Common& c) {
  const char* named = std::getenv(kCatalogueVariable);
  // An unset variable is passed as nullopt, which keeps it distinct from one set to an empty text.
  catalogue::Opened opened =
      catalogue::openCatalogue(c.catalogue, named != nullptr ? std::optional<std::string>(named) : std::nullopt,
                               installedSamples(), {"--catalogue", kCatalogueVariable});
  if (!opened.catalogue) fail(opened.error);
  return std::move(opened.catalogue);
}

std::string cutShortText(const catalogue::CutShort& cut) {
  return text::shown(cut.path) + " is cut short: it ends before the header or the records it declares";
}

// Nullopt means the table was cut short and that has been reported; an empty list means the read
// went well and nothing matched. Callers rely on the difference for their exit status.
std::optional<std::vector<catalogue::Orbit>> matchingOrbits(catalogue::Catalogue& catalogue, const Common& c) {
  const auto cutShort = [](const catalogue::CutShort& cut) {
    fail(cutShortText(cut));
    return std::nullopt;
  };
  if (!c.record) {
    catalogue::TableRead<std::vector<catalogue::Orbit>> found = catalogue.findOrbits(catalogue::classify(c.star));
    if (found.cutShort) return cutShort(*found.cutShort);
    return std::move(found.found);
  }
  catalogue::TableRead<std::optional<catalogue::Orbit>> read = catalogue.orbitAt(*c.record);
  if (read.cutShort) return cutShort(*read.cutShort);
  // A record number the catalogue does not have is an empty match, not a failed read.
  if (!read.found) return std::vector<catalogue::Orbit>{};
  return std::vector<catalogue::Orbit>{std::move(*read.found)};
}

// Returns the first problem with the request, or an empty text when it can be looked up. The
// parameter name is the word the message uses for the star argument, such as "STAR".
std::string askedProblem(const Common& c, const std::string& name) {
  if (c.record && !c.star.empty()) return "give " + name + " or --record, not both";
  if (!c.record && c.star.empty()) return "no " + name + " given: name one, or --record N";
  if (!c.record && catalogue::namesNoStar(c.star))
    return name + " \"" + text::shown(c.star) +
           "\" names no star: it holds only blanks and control characters; name one, or --record N";
  // An absent record compares unequal to 0, so only a record given as 0 is refused.
  if (c.record == 0u) return "--record counts records from 1";
  return {};
}

void sayRowSkipped(const std::string& path, const measures::BadRow& bad) {
  standardError() << text::shown(path) << ':' << bad.line << ": " << text::printable(bad.reason) << "; row skipped\n";
}

std::string noMeasureIn(const std::string& path) { return "no measure could be read from " + text::shown(path); }

std::string notFiniteAt(double t) { return sky::notFiniteText(t); }

std::string precessionFailsAt(const sky::StarEphemeris& star, double t) {
  return sky::precessionFailureText(star, t) + "; give --equinox orbit";
}

// Puts the measures file and line in front of the cause, as in "file:12: ...". A cause other than
// kPrecessionFails is worded as a value that is not finite, so a new kind of problem needs its own
// branch here.
std::string residualProblem(const std::string& measuresFile, const measures::ResidualProblem& problem,
                            const sky::StarEphemeris& star) {
  const std::string why = problem.why == measures::ResidualProblem::kPrecessionFails
                              ? precessionFailsAt(star, problem.epoch)
                              : notFiniteAt(problem.epoch);
  return text::shown(measuresFile) + ':' + std::to_string(problem.line) + ": " + why;
}

namespace {

// Where the numbers of a star catalogue a query names come from, for a
// query that found nothing.
std::string whereNumbersComeFrom(const Common& c) {
  // The texts below begin with "; " because noMatch appends them to its own sentence; a request by
  // record has no name to explain.
  if (c.record) return {};
  switch (catalogue::starCatalogueOf(catalogue::classify(c.star))) {
    case catalogue::StarCatalogue::kHr:
      return "; HR numbers are among the names vbcatalog adds from its table of star names (a catalogue made "
             "with --names none, or by a vbcatalog before them, holds none)";
    case catalogue::StarCatalogue::kGliese:
      return "; a GJ (Gliese) number finds only the pairs the catalogue names by one (in NAME or NAMES), and the "
             "names vbcatalog adds hold none: name the pair by its HIP, HD or ADS number, its WDS or discoverer "
             "designation or its star's name";
    case catalogue::StarCatalogue::kNone: break;
  }
  return {};
}

// x to three significant figures (20.5, 0.00983).
std::string threeFigures(double x) {
  // Written as !(x > 0) so that NaN is caught along with zero and negative numbers, for which the
  // logarithm below has no usable value.
  if (!(x > 0) || !std::isfinite(x)) return text::shortestText(x);
  // The power of ten sets the decimals: 20.5 has floor(log10) 1 and gets 1 decimal, 0.00983 has -3
  // and gets 5. For 1234 the result would be -1, so the clamp gives 0 and the whole number is
  // shown with all its digits.
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(x))), 0, 20);
  return text::formatFixed(x, 0, decimals);
}

// What the orbit of a subsystem is of, in words: "the orbit of A's close
// pair Aa,Ab (P 20.5 d, a 0.00983")".
std::string subsystemWords(const catalogue::Orbit& o) {
  const std::string components = catalogue::writtenComponents(o);
  const std::string host = catalogue::closePairHost(o.components);
  // The wording without a host is reached only by a visual orbit; the other kinds have their own
  // text for an empty host.
  const std::string pair = host.empty() ? "the pair " + components : host + "'s close pair " + components;
  std::string what;
  switch (catalogue::orbitKind(o.grade)) {
    case catalogue::OrbitKind::kInterferometric:
      what = "an interferometric orbit of " + (host.empty() ? std::string("a close subsystem") : pair);
      break;
    case catalogue::OrbitKind::kPhotocentre:
      what = "an astrometric orbit of the photocentre" + (host.empty() ? std::string() : " of " + pair);
      break;
    case catalogue::OrbitKind::kVisual: what = "the orbit of " + pair; break;
    case catalogue::OrbitKind::kOther:
      what = host.empty() ? "an orbit not graded as a visual one" : "the orbit of " + pair;
      break;
  }
  const double period = o.elements.period;
  // Periods under a year are given in days: 0.0561 years is about 20.49 days and reads "20.5 d",
  // while exactly 1 stays "1.00 y".
  const std::string p = period < 1 ? threeFigures(static_cast<double>(period * sky::kTropicalYearDays)) + " d"
                                   : threeFigures(period) + " y";
  return what + " (P " + p + ", a " + threeFigures(o.elements.semiaxis) + "\")";
}

std::string gradeText(const catalogue::Orbit& o) { return o.grade.empty() ? "none" : o.grade; }

}  // namespace

// Returns kExitNoMatch and not fail's kExitError, so a script can tell a star that is not there
// from a request that went wrong.
int noMatch(const Common& c) {
  standardError() << "vborbit: " << c.where << "no orbit in the catalogue matches " << whatWasAsked(c)
            << whereNumbersComeFrom(c) << '\n';
  return kExitNoMatch;
}

// Gives the chosen orbit with kExitMatched, or no orbit with the status to exit with, the reason
// having been reported. everyOrbitShown silences only the note on choosing among several orbits of
// one pair; the subsystem notice and the note on a whole system are still written.
Chosen chooseOrbit(catalogue::Catalogue& catalogue, const Common& c, bool everyOrbitShown) {
  if (const std::string problem = askedProblem(c, "STAR"); !problem.empty())
    return {std::nullopt, fail(c.where + problem)};
  const catalogue::Query query = c.record ? catalogue::Query{} : catalogue::classify(c.star);
  // A record number points at one exact orbit, so it counts as naming components.
  const bool componentsNamed = c.record || catalogue::namesComponents(query);
  std::optional<std::vector<catalogue::Orbit>> matches = matchingOrbits(catalogue, c);
  // The third value marks a table cut short, which readyStar hands on, so that a caller can tell
  // it from other errors.
  if (!matches) return {std::nullopt, kExitError, true};
  // The matches move into r, and the references to orbits taken below point into it; the orbit
  // returned is a copy.
  const catalogue::Resolution r = catalogue::resolveStar(std::move(*matches), componentsNamed);
  const bool subsystem = !c.record && catalogue::reachesOnlySubsystem(r, query);
  // A name of the system that reaches only a close pair within it.
  const auto saySubsystem = [&](const catalogue::Orbit& o) {
    if (!subsystem) return;
    standardError() << "vborbit: " << c.where << whatWasAsked(c) << " names only record " << o.record << " (" << o.name
              << ", grade " << gradeText(o) << ", " << o.reference << "), " << subsystemWords(o)
              << ", not the visual pair\n";
  };
  switch (r.outcome) {
    case catalogue::Resolution::kNone:
      return {std::nullopt, noMatch(c)};
    // No orbit is picked among different pairs: the candidates are listed and the request counts
    // as an error.
    case catalogue::Resolution::kSeveralPairs:
      standardError() << "vborbit: " << c.where << whatWasAsked(c) << " matches orbits of " << r.pairs
                << " pairs; name one more closely, or choose an orbit with --record N:\n";
      writeOrbitList(standardError(), r.matches);
      return {std::nullopt, kExitError};
    case catalogue::Resolution::kBestOfPair: {
      const catalogue::Orbit& o = r.matches[r.chosen];
      saySubsystem(o);
      // Comes after saySubsystem, so the warning that this is not the visual pair is given even
      // when the note on the choice is not.
      if (everyOrbitShown) return {o, kExitMatched};
      standardError() << "vborbit: " << c.where << r.matches.size() << " orbits of " << o.name << " match; using record " << o.record
                << " (grade " << (o.grade.empty() ? "none" : o.grade) << ", " << o.reference
                << "), the best-graded and latest; for "
                << (r.matches.size() == 2 ? std::string("the other")
                                          : "one of the " + std::to_string(r.matches.size() - 1) + " others")
                << " give --record N in place of the star (vborbit find lists them)\n";
      return {o, kExitMatched};
    }
    case catalogue::Resolution::kBestOfSystem: {
      const catalogue::Orbit& o = r.matches[r.chosen];
      std::string others;
      for (const catalogue::Orbit& other : r.matches)
        if (other.record != o.record)
          others += (others.empty() ? "" : ", ") + ("record " + std::to_string(other.record) + " (" + other.name +
                                                    ", grade " + (other.grade.empty() ? "none" : other.grade) + ")");
      // One message line is begun here, continued by either branch and ended only after the list
      // of others.
      standardError() << "vborbit: " << c.where << whatWasAsked(c);
      if (subsystem)
        standardError() << " names no orbit of the visual pair of " << o.wds << ": of the orbits of " << r.pairs
                  << " pairs it matches, using record " << o.record << " (" << o.name << ", grade " << gradeText(o)
                  << ", " << o.reference << "), " << subsystemWords(o) << ", not the visual pair";
      else
        standardError() << " matches orbits of " << r.pairs << " pairs of " << o.wds << "; using record " << o.record << " ("
                  << o.name << ", grade " << gradeText(o) << ", " << o.reference
                  << "), the visual orbit of its first pair";
      standardError() << "; the others: " << others
                << "; for one of them give --record N in place of the star, or name its components\n";
      return {o, kExitMatched};
    }
    case catalogue::Resolution::kOne:
      saySubsystem(r.matches[r.chosen]);
      break;
  }
  return {r.matches[r.chosen], kExitMatched};
}

Ready readyStar(catalogue::Catalogue& catalogue, const Common& c) {
  Chosen chosen = chooseOrbit(catalogue, c);
  if (!chosen.orbit) return {std::nullopt, {}, chosen.status, chosen.cutShort};
  // The star is prepared while chosen still holds the orbit; the orbit is moved out only in the
  // last return.
  const catalogue::PreparedStar p = catalogue::prepareStar(*chosen.orbit, equinoxOf(c.equinox));
  if (!p.error.empty())
    return {std::nullopt, {},
            fail(c.where + "record " + std::to_string(chosen.orbit->record) + " cannot be computed: " + p.error)};
  return {std::move(chosen.orbit), p.ephemeris, kExitMatched};
}

std::string noStarIn(const std::string& path) { return "no star in " + text::shown(path); }

// Nullopt means the file could not be used and that was reported. A readable file without stars
// that gives no error yields an empty list, which is left to the caller.
std::optional<std::vector<Asked>> starsInFile(const std::string& path) {
  const std::string named = text::shown(path);
  text::InputFile file = text::InputFile::open(path);
  if (file.problem() != text::InputFile::kNone) {
    const bool opened = file.problem() != text::InputFile::kCannotOpen;
    fail(named + " " + file.problemText() + (opened ? ", no list of stars" : ""));
    return std::nullopt;
  }
  catalogue::StarList list = catalogue::readStarList(file.stream());
  if (!list.error.empty()) {
    fail(named + ": " + list.error);
    return std::nullopt;
  }
  std::vector<Asked> asked;
  asked.reserve(list.stars.size());
  // Each star carries its own message prefix, such as "stars.txt:3: ", so that a later complaint
  // about it points at its line.
  for (catalogue::ListedStar& s : list.stars)
    asked.push_back({std::move(s.star), named + ':' + std::to_string(s.line) + ": "});
  return asked;
}

// Nullopt means the text was refused and the message, led by the option's name, has been written.
std::optional<double> readEpoch(const std::string& option, const std::string& text, long double now) {
  const sky::EpochReading r = sky::parseEpoch(text, now);
  if (r.ok()) return r.year;
  fail(option + " \"" + text::shown(text) + "\" " + r.error);
  return std::nullopt;
}

// Each kind of problem writes its own message and then falls out to the shared nullopt; a new kind
// without a case would end there silently.
std::optional<core::OrbitalElements> elementsOption(const std::string& given) {
  const core::ElementsReading r = core::parseElements(given);
  switch (r.problem) {
    case core::ElementsReading::kNone: return r.elements;
    case core::ElementsReading::kNotSeven:
      fail("--elements \"" + text::shown(given) +
           "\" is not the seven elements P,T0,e,a,i,node,omega parted by commas");
      break;
    case core::ElementsReading::kNoNumber:
      fail("--elements: " + std::string(core::kElements[r.piece].name) + " \"" + text::shown(r.pieceText) +
           "\" is no number");
      break;
    case core::ElementsReading::kCannotBeComputed: fail("--elements cannot be computed: " + r.why); break;
  }
  return std::nullopt;
}

// Counts the processors this process may run on, not those of the machine: bound to 2 of 16, it
// starts from 2. The fixed-size set can be too small on very large machines; the call then fails
// and the library's count is used.
unsigned runThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cpus = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when it cannot tell, so the lower bound keeps at least one
  // thread.
  return std::clamp(static_cast<unsigned>(cpus), 1u, kMostRunThreads);
}

}  // namespace vborbit
