// vborbit's subcommands: what each takes from the command line, and the run
// of each, which returns the exit status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measures/residuals.h"

namespace vborbit {

constexpr int kExitMatched = 0;
constexpr int kExitNoMatch = 1;  // no orbit matches the star or query
constexpr int kExitError = 2;    // bad input, no catalogue, an ambiguous star
constexpr int kExitSomeFailed = 3;  // of several stars, some could not be computed; the others were

// What every subcommand takes.
struct Common {
  std::optional<std::string> catalogue;
  std::optional<std::uint32_t> record;
  std::string star;
  std::string format = "text";
  std::string equinox;
  // Where the star was named, put before what is said of it ("stars.txt:3:
  // "); empty for the command line.
  std::string where;
};

struct Ephem {
  std::vector<std::string> stars;        // the STARs of the command line
  std::optional<std::string> starsFile;  // --stars FILE: a STAR a line
  std::optional<std::string> elements;   // --elements P,T0,e,a,i,node,omega in place of a star
  std::optional<std::string> orbitFile;  // --orbit FIT.json: a fitted orbit in place of a star
  std::optional<std::string> from, to;
  std::optional<double> step;
  std::vector<std::string> at;
  bool errors = false;  // --errors: σρ and σθ at every epoch
  bool velocities = false;  // --rv: V_A and V_B of a fit with radial velocities (--orbit)
};

// How a subcommand reads its file of measures: --measures-format and
// --technique-errors.
struct MeasuresOptions {
  std::string format = "auto";                 // auto, csv, wds, int4, orbit or orbitize
  std::optional<std::string> techniqueErrors;  // a table replacing the standard one
};

struct Resid {
  std::string measures;
  MeasuresOptions reading;
  std::optional<std::string> orbitFile;  // --orbit FIT.json: the orbit of a fit in place of STAR
  std::optional<std::string> rv;         // --rv FILE: radial velocities beside those of MEASURES
  double clip = measures::kDefaultClip;  // --clip K
};

struct Fit {
  std::string measures;
  MeasuresOptions reading;
  std::optional<std::string> period;    // --period MIN:MAX, years
  std::optional<std::string> elements;  // --elements P,T0,e,a,i,node,omega: the start of the refinement
  std::optional<std::string> fix;       // --fix ELEMENTS: those held at the start's values (P,T0,e,...)
  std::string loss = "least-squares";   // --loss least-squares|huber|cauchy
  std::string flips = "correct";        // --flips correct|leave-out
  std::optional<std::string> outliers;  // --outliers leave-out|keep; none for leave-out within a fifth
  double clip = measures::kDefaultClip;  // --clip K
  std::optional<std::string> catalogueRow;  // --catalogue-row FILE
  std::optional<std::string> plot;          // --plot FILE
  std::optional<std::string> name;          // --name: the orbit's name in the picture and the catalogue row
  std::optional<std::string> title;         // --title: the picture's first line
  std::optional<std::string> rv;            // --rv FILE: radial velocities fitted beside the measures
  std::optional<std::string> parallax;      // --parallax P,SIGMA: a trigonometric parallax, mas
  std::optional<std::string> rvPlot;        // --rv-plot FILE: the velocity curve with the velocities
};

struct Plot {
  std::optional<std::string> output, measures, from, to;
  MeasuresOptions reading;
  std::vector<std::string> marks;
  std::optional<std::string> size;  // --size: pixels, points or a length; none for the format's default
  std::string ticks;                // --ticks years|dates|phase; empty for the default by period
  bool allOrbits = false;  // --all-orbits: every orbit of the pair
  std::string equinox = "date";
  std::optional<std::string> title;      // --title: the picture's first line
  std::optional<std::string> orbitFile;  // --orbit FILE: a fitted orbit (FIT.json) in place of STAR, or samples
  std::optional<std::string> sampledOrbits;  // --orbit SAMPLES.csv: the sampled orbits, as runPlot tells them
  std::optional<std::string> corner;         // --corner SAMPLES.csv: the samples' pair plot
};

struct Plan {
  std::optional<std::string> site;                // --site LAT,LON[,HEIGHT], else $VBORBIT_SITE
  std::optional<std::string> night, from, to;     // --night DATE, or --from and --to (UTC)
  std::optional<std::string> twilight;            // civil, nautical or astronomical (the default)
  std::optional<std::string> rho, dec;            // MIN:MAX
  std::optional<double> mag, deltaMag;
  std::optional<int> grade;
  double altitude = 0;                            // --altitude MIN, degrees
  std::optional<std::string> starsFile;
  std::string sort = "transit";
  bool allOrbits = false;
  std::optional<double> aperture;                 // --aperture MM: only the pairs it resolves
  bool wide = false;                              // --wide: every column of the text
  bool refraction = false;                        // --refraction: observed altitudes
};

// vborbit sample: posterior samples of the orbit of one's own measures.
struct Sampling {
  std::string measures;
  MeasuresOptions reading;
  std::string method = "auto";  // auto, thiele-innes or ensemble
  std::size_t samples = 10000;   // --samples N: the rows, and the effective samples sought
  std::optional<std::string> period, semiaxis;  // --period MIN:MAX (y), --semiaxis MIN:MAX (arcsec)
  double highestEccentricity = 0.99;            // --eccentricity-below E
  std::optional<std::string> parallax, mass;    // --parallax MAS,SIGMA, --mass MSUN,SIGMA
  std::uint64_t seed = 1;
  std::optional<unsigned> threads;
  std::size_t walkers = 64, steps = 20000;
  std::optional<std::string> output;  // --output FILE: the samples' CSV
  std::optional<std::string> rv;      // --rv FILE: radial velocities sampled beside the measures
};

int runFind(const Common& c);
int runEphem(const Common& c, const Ephem& e);
int runResid(const Common& c, const Resid& r);
int runPlot(const Common& c, const Plot& p);
int runFit(const Common& c, const Fit& f);
int runPlan(const Common& c, const Plan& p);
int runSample(const Common& c, const Sampling& s);

// Whether this program draws its pictures itself (vborbit-plot); vborbit
// hands its plot subcommand over to vborbit-plot with handPlotOver, which
// returns only when it cannot.
bool drawsPictures();
int handPlotOver(int argc, char** argv);

}  // namespace vborbit
