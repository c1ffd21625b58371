// vborbit: finds orbits in the catalogue, prints ephemerides for scripts and
// the residuals of one's own measures, in UTF-8, and draws the orbits. This file only reads the
// command line and prints; the work is the core library's.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/orbit_report.h"
#include "app/plain_text.h"
#include "catalogue/catalogue_location.h"
#include "catalogue/epoch.h"
#include "catalogue/measures.h"
#include "catalogue/plot_drawing.h"
#include "catalogue/star_ephemeris.h"
#include "catalogue/star_plot.h"
#include "catalogue/star_search.h"

#ifndef VBORBIT_VERSION
#define VBORBIT_VERSION "unknown"
#endif
#ifndef VBORBIT_INSTALLED_CATALOGUE
#define VBORBIT_INSTALLED_CATALOGUE "/usr/local/share/vbephem/dblstars.dbf"
#endif

namespace {

constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;  // no orbit matches the star or query
constexpr int kExitError = 2;    // bad input, no catalogue, an ambiguous star

const char* const kEpochHelp =
    "EPOCH is a decimal Besselian year from -100000 to 100000 (2026.5), an ISO date (2026-03-20, 0 h UTC), a UTC date and time "
    "(2026-03-20T22:30) or now; a date becomes the Besselian year B = 1900 + (JD - 2415020.31352) / "
    "365.242198781.\n";

const char* const kStarHelp =
    "STAR: ADS 5423, a WDS designation (06451-1643, 06451-1643AB), a discoverer designation in any case and "
    "spacing (STF 2272, stf2272AB), HD 48915, HIP 32349, or the beginning of a name (alpha cen); --record N "
    "takes record N.\n";

// What every subcommand takes.
struct Common {
  std::optional<std::string> catalogue;
  std::optional<std::uint32_t> record;
  std::string star;
  std::string format = "text";
  std::string equinox;
};

struct Ephem {
  std::optional<std::string> from, to;
  std::optional<double> step;
  std::vector<std::string> at;
};

struct Resid {
  std::string measures;
};

struct Plot {
  std::optional<std::string> output, measures, from, to;
  std::vector<std::string> marks;
  int size = plot::kDefaultSize;
  std::string equinox = "date";
};

int fail(const std::string& message) {
  std::cerr << "vborbit: " << message << '\n';
  return kExitError;
}

orbitReport::Format formatOf(const std::string& name) {
  if (name == "csv") return orbitReport::Format::kCsv;
  if (name == "json") return orbitReport::Format::kJson;
  return orbitReport::Format::kText;
}

catalogue::Equinox equinoxOf(const std::string& name) {
  return name == "date" ? catalogue::Equinox::kDate : catalogue::Equinox::kOrbit;
}

// Opens the catalogue; its path, or nothing after saying why not.
std::optional<std::string> openCatalogue(const Common& c) {
  const catalogue::Location where =
      catalogue::locateCatalogue(c.catalogue, std::getenv(catalogue::kCatalogueVariable), VBORBIT_INSTALLED_CATALOGUE);
  if (where.path.empty()) {
    fail(catalogue::notFoundLine(where));
    return std::nullopt;
  }
  if (const std::string error = catalogue::openCatalogue(where.path); !error.empty()) {
    fail(error);
    return std::nullopt;
  }
  return where.path;
}

// The orbits STAR (or --record) names.
std::vector<catalogue::Orbit> matchingOrbits(const Common& c) {
  if (!c.record) return catalogue::findOrbits(designation::classify(c.star));
  const auto orbit = catalogue::orbitAt(*c.record);
  if (!orbit) return {};
  return {*orbit};
}

std::string whatWasAsked(const Common& c) {
  return c.record ? "record " + std::to_string(*c.record) : "\"" + c.star + "\"";
}

int noMatch(const Common& c) {
  std::cerr << "vborbit: no orbit in the catalogue matches " << whatWasAsked(c) << '\n';
  return kExitNoMatch;
}

// The one orbit to compute, or the status to end with after saying why
// there is none.
struct Chosen {
  std::optional<catalogue::Orbit> orbit;
  int status = kExitMatched;
};

// Why STAR and --record together do not name one thing; empty when they do.
std::string askedProblem(const Common& c, const std::string& name) {
  if (c.record && !c.star.empty()) return "give " + name + " or --record, not both";
  if (!c.record && c.star.empty()) return "no " + name + " given: name one, or --record N";
  if (c.record == 0u) return "--record counts records from 1";
  return {};
}

Chosen chooseOrbit(const Common& c) {
  if (const std::string problem = askedProblem(c, "STAR"); !problem.empty()) return {std::nullopt, fail(problem)};
  const catalogue::Resolution r = catalogue::resolveStar(matchingOrbits(c));
  switch (r.outcome) {
    case catalogue::Resolution::kNone:
      return {std::nullopt, noMatch(c)};
    case catalogue::Resolution::kSeveralPairs:
      std::cerr << "vborbit: " << whatWasAsked(c) << " matches orbits of " << r.pairs
                << " pairs; name one more closely, or choose an orbit with --record N:\n";
      orbitReport::writeOrbitList(std::cerr, r.matches);
      return {std::nullopt, kExitError};
    case catalogue::Resolution::kBestOfPair: {
      const catalogue::Orbit& o = r.matches[r.chosen];
      std::cerr << "vborbit: " << r.matches.size() << " orbits of " << o.name << " match; using record " << o.record
                << " (grade " << (o.grade.empty() ? "none" : o.grade) << ", " << o.reference
                << "), the best-graded and latest; for one of the " << r.matches.size() - 1
                << " others give --record N in place of the star (vborbit find lists them)\n";
      return {o, kExitMatched};
    }
    case catalogue::Resolution::kOne:
      break;
  }
  return {r.matches[r.chosen], kExitMatched};
}

// The star ready to compute, or the status after saying why it cannot be.
struct Ready {
  std::optional<catalogue::Orbit> orbit;
  catalogue::StarEphemeris star;
  int status = kExitMatched;
};

Ready readyStar(const Common& c) {
  Chosen chosen = chooseOrbit(c);
  if (!chosen.orbit) return {std::nullopt, {}, chosen.status};
  const catalogue::PreparedStar p = catalogue::prepareStar(*chosen.orbit, equinoxOf(c.equinox));
  if (!p.error.empty())
    return {std::nullopt, {}, fail("record " + std::to_string(chosen.orbit->record) + " cannot be computed: " + p.error)};
  return {std::move(chosen.orbit), p.ephemeris, kExitMatched};
}

std::optional<double> readEpoch(const std::string& option, const std::string& text, long double now) {
  const epoch::Reading r = epoch::parseEpoch(text, now);
  if (r.ok()) return r.year;
  fail(option + " \"" + text + "\" " + r.error);
  return std::nullopt;
}

std::string sequenceProblem(epoch::SequenceError e) {
  switch (e) {
    case epoch::SequenceError::kStepNotPositive: return "--step must be greater than 0";
    case epoch::SequenceError::kLastBeforeFirst: return "--to is before --from";
    case epoch::SequenceError::kTooManyEpochs:
      return "the interval holds more than " + std::to_string(epoch::kMostEpochs) + " epochs";
    case epoch::SequenceError::kNone: break;
  }
  return {};
}

// The epochs to compute: those of --at, else the interval (by default this
// year to ten years on by one year). Nothing after saying what is wrong.
// The epochs of --at, or the interval's, computed one at a time.
struct Epochs {
  std::vector<double> at;
  epoch::Sequence interval;
  std::uint64_t count() const { return at.empty() ? interval.count : at.size(); }
  double operator[](std::uint64_t k) const { return at.empty() ? interval.at(k) : at[k]; }
};

std::optional<Epochs> ephemerisEpochs(const Ephem& e) {
  const long double now = epoch::julianDateNow();
  if (!e.at.empty()) {
    if (e.from || e.to || e.step) {
      fail("--at cannot be combined with --from, --to or --step");
      return std::nullopt;
    }
    Epochs epochs;
    for (const std::string& text : e.at) {
      const auto t = readEpoch("--at", text, now);
      if (!t) return std::nullopt;
      epochs.at.push_back(*t);
    }
    return epochs;
  }
  const std::optional<double> first = e.from ? readEpoch("--from", *e.from, now) : epoch::defaultFirstEpoch(now);
  if (!first) return std::nullopt;
  const std::optional<double> last = e.to ? readEpoch("--to", *e.to, now) : *first + epoch::kDefaultYears;
  if (!last) return std::nullopt;
  const epoch::SequenceResult s = epoch::makeSequence(*first, *last, e.step.value_or(1));
  if (s.error != epoch::SequenceError::kNone) {
    fail(sequenceProblem(s.error));
    return std::nullopt;
  }
  return Epochs{{}, s.sequence};
}

int finish() {
  std::cout.flush();
  if (!std::cout) return fail("standard output cannot be written");
  return kExitMatched;
}

int runFind(const Common& c) {
  if (const std::string problem = askedProblem(c, "QUERY"); !problem.empty()) return fail(problem);
  if (!openCatalogue(c)) return kExitError;
  const std::vector<catalogue::Orbit> orbits = matchingOrbits(c);
  if (orbits.empty()) return noMatch(c);
  orbitReport::writeOrbitList(std::cout, orbits);
  return finish();
}

// Why θ cannot be given for the equinox of date at the epochs: the ends of
// an interval bound the precession, each --at epoch is its own.
std::string epochsPrecessionProblem(const catalogue::StarEphemeris& star, const Epochs& epochs) {
  std::vector<double> bounds = epochs.at;
  if (bounds.empty()) bounds = {epochs.interval.at(0), epochs.interval.at(epochs.interval.count - 1)};
  for (const double t : bounds)
    if (std::string problem = catalogue::precessionProblem(star, t); !problem.empty()) return problem;
  return {};
}

int runEphem(const Common& c, const Ephem& e) {
  const auto epochs = ephemerisEpochs(e);
  if (!epochs) return kExitError;
  const auto path = openCatalogue(c);
  if (!path) return kExitError;
  const Ready ready = readyStar(c);
  if (!ready.orbit) return ready.status;
  if (const std::string problem = epochsPrecessionProblem(ready.star, *epochs); !problem.empty()) return fail(problem);
  orbitReport::EphemerisStream s{std::cout, formatOf(c.format)};
  orbitReport::beginEphemeris(s, {*ready.orbit, *path, ready.star.equinox});
  for (std::uint64_t k = 0; k < epochs->count() && std::cout; ++k) {  // a failed write: finish() says so
    const EphemerisPoint p = catalogue::positionAt(ready.star, (*epochs)[k]);
    if (const std::string problem = catalogue::positionProblem(p); !problem.empty()) {
      std::cout.flush();
      return fail(problem);
    }
    orbitReport::ephemerisPoint(s, p);
  }
  orbitReport::endEphemeris(s);
  return finish();
}

std::string noMeasure(const std::string& path) { return "no measure could be read from " + path; }

int runResid(const Common& c, const Resid& r) {
  if (r.measures.empty()) {
    // The one operand was taken for STAR; a file of that name is more likely MEASURES without a STAR.
    if (!c.record && std::ifstream(c.star)) return fail("no STAR given before MEASURES " + c.star + ": name one, or --record N");
    return fail("no MEASURES file given");
  }
  std::ifstream in(r.measures, std::ios::binary);
  if (!in) return fail(r.measures + " cannot be read");
  const measures::MeasureFile file = measures::readMeasures(in);
  if (!file.error.empty()) return fail(r.measures + ": " + file.error);
  for (const measures::BadRow& b : file.badRows)
    std::cerr << r.measures << ':' << b.line << ": " << b.reason << "; row skipped\n";
  if (file.measures.empty()) return fail(noMeasure(r.measures));
  const auto path = openCatalogue(c);
  if (!path) return kExitError;
  const Ready ready = readyStar(c);
  if (!ready.orbit) return ready.status;
  const orbitReport::ResidualReport report = orbitReport::residualReport(ready.star, file, r.measures);
  if (!report.problem.empty()) return fail(report.problem);
  orbitReport::writeResiduals(std::cout, formatOf(c.format), {*ready.orbit, *path, ready.star.equinox}, report);
  return finish();
}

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
    fail(noMeasure(path));
    return std::nullopt;
  }
  return file;
}

// The epochs of --from, --to and --mark into the options; false after
// saying which cannot be read.
bool plotEpochs(const Plot& p, long double now, catalogue::PlotOptions& o) {
  if (p.from && !(o.from = readEpoch("--from", *p.from, now))) return false;
  if (p.to && !(o.to = readEpoch("--to", *p.to, now))) return false;
  for (const std::string& text : p.marks) {
    const auto t = readEpoch("--mark", text, now);
    if (!t) return false;
    o.marks.push_back(*t);
  }
  return true;
}

int runPlot(const Common& c, const Plot& p) {
  if (p.output && !plot::formatOf(*p.output))
    return fail("cannot tell the format of " + *p.output + ": its name must end in .svg, .png or .pdf");
  const long double now = epoch::julianDateNow();
  catalogue::PlotOptions options;
  options.now = epoch::besselianYear(now);
  options.size = p.size;
  options.measuresEquinox = equinoxOf(p.equinox);
  if (!plotEpochs(p, now, options)) return kExitError;
  std::optional<measures::MeasureFile> file;
  if (p.measures) {
    if (!(file = plotMeasures(*p.measures))) return kExitError;
    options.measures = &*file;
    options.measuresName = *p.measures;
  }
  if (!openCatalogue(c)) return kExitError;
  const Chosen chosen = chooseOrbit(c);
  if (!chosen.orbit) return chosen.status;
  if (!chosen.orbit->problem.empty())
    return fail("record " + std::to_string(chosen.orbit->record) + " cannot be drawn: " + chosen.orbit->problem);
  const catalogue::StarPlot star = catalogue::starPlot(*chosen.orbit, options);
  if (!star.error.empty()) return fail(star.error);
  // The star as classify reads it, without the blanks around it.
  const std::string named = c.record ? "record " + std::to_string(*c.record) : std::string(text::trimmed(c.star));
  const std::string path = p.output.value_or(plot::defaultFileName(named));
  if (const std::string error = plot::writePicture(plot::layOut(star.request), path); !error.empty()) return fail(error);
  std::cout << path << '\n';
  return finish();
}

// A record number as the catalogue's listings write it: decimal digits.
const CLI::Validator decimalDigits(
    [](const std::string& s) {
      if (s.empty()) return std::string("N is a record number in decimal digits");
      return text::allDigits(s) ? std::string() : "N is a record number in decimal digits, not " + s;
    },
    "");

// The options every subcommand shares; STAR is named name on the command line.
void addCommon(CLI::App* sub, Common& c, const std::string& name, const std::string& defaultEquinox) {
  sub->add_option(name, c.star, name == "QUERY" ? "what to look for (as STAR below)" : "the star")->type_name("");
  sub->add_option("--record", c.record, "the orbit of record N of the catalogue")
      ->check(decimalDigits)  // else 0x2 and 0b10 would be record 2
      ->type_name("N");
  sub->add_option("--catalogue", c.catalogue,
                  "the catalogue table; else $VBORBIT_CATALOGUE, else ./dblstars.dbf, else the installed sample "
                  "(" VBORBIT_INSTALLED_CATALOGUE ")")
      ->type_name("PATH");
  if (defaultEquinox.empty()) return;
  c.equinox = defaultEquinox;
  sub->add_option("--equinox", c.equinox,
                  "position angles for the equinox of the orbit's elements, or of the date of each epoch "
                  "(precessed: 0.00557 deg * sin RA * sec Dec * (t - equinox), EQUINOX 2000 where blank); default " +
                      defaultEquinox)
      ->check(CLI::IsMember({"orbit", "date"}));
  sub->add_option("--format", c.format, "text (aligned columns), csv or json; default text")
      ->check(CLI::IsMember({"text", "csv", "json"}));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vborbit: orbits of visual double stars from the catalogue, their ephemerides, the residuals "
               "of one's own measures, in UTF-8, and pictures of the orbits.",
               "vborbit"};
  app.set_version_flag("--version", "vborbit " VBORBIT_VERSION);
  app.require_subcommand(1);
  app.footer(std::string(kStarHelp) + kEpochHelp +
             "Exit status: 0 done, 1 nothing matched, 2 bad input, no catalogue or a star that names several pairs.\n");

  Common findOptions, ephemOptions, residOptions;
  Ephem ephem;
  Resid resid;
  std::function<int()> run;

  CLI::App* find = app.add_subcommand("find", "list every orbit that matches QUERY");
  addCommon(find, findOptions, "QUERY", "");
  find->footer(kStarHelp);
  find->callback([&] { run = [&] { return runFind(findOptions); }; });

  CLI::App* eph = app.add_subcommand("ephem", "the ephemeris of STAR: separation and position angle at epochs");
  addCommon(eph, ephemOptions, "STAR", "orbit");
  eph->add_option("--from", ephem.from, "first epoch; default the start of this year")->type_name("EPOCH");
  eph->add_option("--to", ephem.to, "last epoch; default ten years after the first")->type_name("EPOCH");
  eph->add_option("--step", ephem.step, "years between epochs (first + k * step); default 1")->type_name("YEARS");
  eph->add_option("--at", ephem.at, "a single epoch, in place of the interval (repeatable)")->type_name("EPOCH");
  eph->footer(std::string(kStarHelp) + kEpochHelp);
  eph->callback([&] { run = [&] { return runEphem(ephemOptions, ephem); }; });

  CLI::App* res = app.add_subcommand("resid", "O-C of one's own measures of STAR");
  addCommon(res, residOptions, "STAR", "date");
  res->add_option("MEASURES", resid.measures,
                  "CSV file with a header naming epoch, theta (deg) and rho (arcsec); other columns are passed "
                  "through, # lines are ignored")
      ->type_name("");
  res->footer(std::string(kStarHelp) + kEpochHelp);
  res->callback([&] {
    // With --record in place of STAR, the one operand is MEASURES.
    if (residOptions.record && resid.measures.empty()) std::swap(residOptions.star, resid.measures);
    run = [&] { return runResid(residOptions, resid); };
  });

  Common plotOptions;
  Plot plotting;
  CLI::App* pl = app.add_subcommand("plot", "a picture of the apparent orbit of STAR, as SVG, PNG or PDF");
  addCommon(pl, plotOptions, "STAR", "");
  pl->add_option("-o,--output", plotting.output, "the picture's file, ending in .svg, .png or .pdf; default STAR.svg")
      ->type_name("FILE");
  pl->add_option("--measures", plotting.measures,
                 "measures to draw with their O-C lines: the CSV file vborbit resid reads")
      ->type_name("FILE");
  pl->add_option("--equinox", plotting.equinox,
                 "the equinox of the measures' position angles: date (turned to the orbit's equinox) or orbit; "
                 "default date")
      ->check(CLI::IsMember({"orbit", "date"}));
  pl->add_option("--from", plotting.from, "first epoch of the tick marks; default half a period before now")
      ->type_name("EPOCH");
  pl->add_option("--to", plotting.to, "last epoch of the tick marks; default one period after the first")
      ->type_name("EPOCH");
  pl->add_option("--mark", plotting.marks, "an epoch at which to mark the companion (repeatable); default now")
      ->allow_extra_args(false)  // one epoch each time, so that STAR may follow
      ->type_name("EPOCH");
  pl->add_option("--size", plotting.size, "the picture's width and height in pixels (points in a PDF); default 800")
      ->check(CLI::Range(plot::kLeastSize, plot::kLargestSize))
      ->type_name("PIXELS");
  pl->footer(std::string(kStarHelp) + kEpochHelp);
  pl->callback([&] { run = [&] { return runPlot(plotOptions, plotting); }; });

  if (argc > 1 && argv[1][0] != '-') {
    try {
      app.get_subcommand(argv[1]);
    } catch (const CLI::OptionNotFound&) {
      return fail(std::string("there is no subcommand ") + argv[1] + " (vborbit --help lists them)");
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? 0 : kExitError;
  }
  try {
    return run();
  } catch (const catalogue::CatalogueReadError& e) {
    return fail(e.what());
  }
}
