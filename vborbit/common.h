// What vborbit's subcommands share: their messages and statuses, the
// catalogue they open, the orbit a star names and the epochs they read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "measures/residuals.h"
#include "sky/star_position.h"
#include "vborbit/writing.h"
#include "vborbit/subcommands.h"

namespace vborbit {

// "vborbit: message" on standard error; returns kExitError.
int fail(const std::string& message);

// Flushes standard output; kExitMatched, or kExitError after saying that
// it cannot be written.
int finish();

Format formatOf(const std::string& name);
// The equinox --equinox names: the orbit's for "orbit", else (date, or
// not given) the equinox of date.
sky::Equinox equinoxOf(const std::string& name);

// The catalogue --catalogue, $VBORBIT_CATALOGUE or the default places name,
// opened; nothing after saying why it cannot be.
std::optional<catalogue::Catalogue> openCatalogue(const Common& c);

// Why the catalogue cannot be read on: it is cut short.
std::string cutShortText(const catalogue::CutShort& cut);

// The orbits STAR (or --record) names; nothing after saying that the
// catalogue is cut short.
std::optional<std::vector<catalogue::Orbit>> matchingOrbits(catalogue::Catalogue& catalogue, const Common& c);

// Why STAR (named name on the command line) and --record together do not
// name one thing; empty when they do.
std::string askedProblem(const Common& c, const std::string& name);

// Says on standard error that a row of the file of measures at path holds
// no measure and is skipped, and why.
void sayRowSkipped(const std::string& path, const measures::BadRow& bad);

// Why a file of measures gives nothing to compare.
std::string noMeasureIn(const std::string& path);

// Why the place at epoch t cannot be given: it is no finite number.
std::string notFiniteAt(double t);

// Why θ of the star at epoch t cannot be given for the equinox of date.
std::string precessionFailsAt(const sky::StarEphemeris& star, double t);

// "FILE:LINE: why" for the measure of measuresFile that has no residual
// against the star.
std::string residualProblem(const std::string& measuresFile, const measures::ResidualProblem& problem,
                            const sky::StarEphemeris& star);

// Says that nothing matches what was asked; returns kExitNoMatch.
int noMatch(const Common& c);

// The one orbit to compute, or the status to end with after saying why
// there is none.
struct Chosen {
  std::optional<catalogue::Orbit> orbit;
  int status = kExitMatched;
  bool cutShort = false;  // the catalogue is cut short: no other star can be read either
};

// Where a star matches several orbits of one pair, a line on standard error
// says which is used, unless everyOrbitShown (plot --all-orbits draws them
// all).
Chosen chooseOrbit(catalogue::Catalogue& catalogue, const Common& c, bool everyOrbitShown = false);

// The star ready to compute, or the status after saying why it cannot be.
struct Ready {
  std::optional<catalogue::Orbit> orbit;
  sky::StarEphemeris star;
  int status = kExitMatched;
  bool cutShort = false;  // as Chosen's
};
Ready readyStar(catalogue::Catalogue& catalogue, const Common& c);

// A star asked for, with what names it in messages ("stars.txt:3: ").
struct Asked {
  std::string star, where;
};
// The stars of a file, a star a line (blanks around it taken off, lines
// beginning with # and blank lines passed over), perhaps none; nothing
// after saying that the file cannot be read.
std::optional<std::vector<Asked>> starsInFile(const std::string& path);
// Why a file of stars gives none.
std::string noStarIn(const std::string& path);

// The epoch text of option, or nothing after saying why it is none.
std::optional<double> readEpoch(const std::string& option, const std::string& text, long double now);

// The threads a fit or a sampler shares its work among: those this
// process may run on, from its affinity (taskset), at most kMostRunThreads.
constexpr unsigned kMostRunThreads = 4;
unsigned runThreads();

// The seven elements of --elements, P,T0,e,a,i,node,omega (ephem's orbit,
// fit's start); nothing after saying what is wrong with them.
std::optional<core::OrbitalElements> elementsOption(const std::string& given);

}  // namespace vborbit
