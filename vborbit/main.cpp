// vborbit: finds orbits in the catalogue, prints ephemerides for scripts and
// the residuals of one's own measures, in UTF-8, and draws the orbits. This
// file only reads the command line and hands each subcommand to its own
// file.

// CLI11 includes <iostream>, and with GCC 12 every source file that does so
// makes the program construct the eight standard streams, and the locale
// with them, before main: 44,000 instructions and a dozen pages that a run
// of find or ephem would pay for streams it never uses, as vborbit writes
// through vborbit/output.h. Here the header is taken as included, its
// streams only declared: CLI11 names them as defaults of functions that
// vborbit calls with streams of its own.
#include <istream>
#include <ostream>
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_IOSTREAM)
#define _GLIBCXX_IOSTREAM 1
namespace std {
extern istream cin;
extern ostream cout, cerr, clog;
}  // namespace std
#endif
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "measures/measures.h"
#include "text/number_reading.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/subcommands.h"

#ifndef VBORBIT_VERSION
#define VBORBIT_VERSION "unknown"
#endif
#ifndef VBORBIT_INSTALLED_CATALOGUE
#define VBORBIT_INSTALLED_CATALOGUE "/usr/local/share/vbephem/dblstars.dbf"
#endif

namespace {

using namespace vborbit;

const char* const kEpochHelp =
    "EPOCH is a decimal Besselian year from -100000 to 100000 (2026.5), an ISO date (2026-03-20, 0 h UTC), a UTC date and time "
    "(2026-03-20T22:30) or now; a date becomes the Besselian year B = 1900 + (JD - 2415020.31352) / "
    "365.242198781.\n";

const char* const kStatusHelp =
    "Exit status: 0 done, 1 nothing matched, 2 bad input, no catalogue or a star that names several pairs, "
    "3 of several stars some could not be computed (each said on standard error; the others were).\n";

const char* const kStarHelp =
    "STAR: ADS 5423 (ADS11046AB with components), a WDS designation (06451-1643, 06451-1643AB, WDS 18055+0230, "
    "J18055+0230, WDS J18055+0230AB), a discoverer designation in any case and spacing (STF 2272, stf2272AB, or "
    "with the symbols of the literature and their spellings: \u03a3 2272, Sigma 1670, Struve 2272, O\u03a3 215 "
    "with a Latin O or a Greek \u039f, O.\u03a3. 215, OSigma 215, \u03b2 101, h 4539), HD 48915, HIP 32349 "
    "(HIP 88601 AB), HR 6752, GJ 876 or Gl 876, a star's name (gam Vir, Gamma Virginis, \u03b3 Vir, 70 Oph, "
    "Porrima, alpha Cen AB), or the beginning of a designation; --record N takes record N.\n";

// A record number as the catalogue's listings write it: decimal digits.
const CLI::Validator decimalDigits(
    [](const std::string& s) {
      if (s.empty()) return std::string("N is a record number in decimal digits");
      return text::allDigits(s) ? std::string() : "N is a record number in decimal digits, not " + s;
    },
    "");

// --clip K: a decimal number above 0 (nan, inf and 0x10 are none).
const CLI::Validator clipFactor(
    [](const std::string& s) {
      const auto r = text::parseReal(s);
      if (r.ok() && r.value > 0) return std::string();
      return "K is a number above 0 (an outlier's O-C exceeds K times its error), not \"" + text::shown(s) + "\"";
    },
    "");

// CLI11's message for a command line it refuses, each of its lines as
// vborbit's own messages quote what they were given: printable, and cut
// where it quotes a long argument.
std::string commandLineFailure(const CLI::App* app, const CLI::Error& e) {
  constexpr std::size_t kLongestLine = 2 * text::kShownBytes;
  std::string message;
  for (const std::string& line : text::splitOn(CLI::FailureMessage::simple(app, e), '\n'))
    if (!line.empty()) message += text::shown(line, kLongestLine) + '\n';
  return message;
}

void addFormat(CLI::App* sub, Common& c, const std::string& help) {
  sub->add_option("--format", c.format, help)->check(CLI::IsMember({"text", "csv", "json"}));
}

// The options every subcommand shares; STAR is named name on the command
// line (ephem takes its STARs itself).
void addCommon(CLI::App* sub, Common& c, const std::string& name, const std::string& defaultEquinox) {
  if (!name.empty())
    sub->add_option(name, c.star, name == "QUERY" ? "what to look for (as STAR below)" : "the star")->type_name("");
  sub->add_option("--record", c.record, "the orbit of record N of the catalogue")
      ->check(decimalDigits)  // else 0x2 and 0b10 would be record 2
      ->type_name("N");
  sub->add_option("--catalogue", c.catalogue,
                  "the catalogue table; else $VBORBIT_CATALOGUE, else ./dblstars.dbf, else the sample installed "
                  "with vborbit (share/vbephem/dblstars.dbf under the prefix it is installed under, then "
                  VBORBIT_INSTALLED_CATALOGUE ")")
      ->type_name("PATH");
  if (defaultEquinox.empty()) return;
  // Left empty unless given: the equinox of date then, but for the seven
  // elements of --elements, which say nothing of the star's place.
  sub->add_option("--equinox", c.equinox,
                  "position angles for the equinox of the date of each epoch, as one measures them (the IAU 2006 "
                  "precession, through ERFA, from the orbit's EQUINOX, 2000 where blank), or of the orbit's "
                  "elements (as vbephem gives them); default " +
                      defaultEquinox)
      ->check(CLI::IsMember({"orbit", "date"}));
  addFormat(sub, c, "text (aligned columns), csv or json; default text");
}

const char* const kMeasuresHelp =
    "a file of measures: CSV with a header naming epoch (or date, year, jd, mjd), theta (or pa, deg) and rho (or "
    "sep, arcsec), perhaps sigma_theta (pa_err), sigma_rho (sep_err), err, weight, use and rv, parted by commas, "
    "semicolons or tabs; WDS observation records; INT4 lines; an ORBIT input file; an orbitize! table";

// How a subcommand reads its file of measures.
void addMeasuresOptions(CLI::App* sub, MeasuresOptions& m) {
  std::vector<std::string> formats;
  for (const auto f : {measures::MeasuresFormat::kAuto, measures::MeasuresFormat::kCsv, measures::MeasuresFormat::kWds,
                       measures::MeasuresFormat::kInt4, measures::MeasuresFormat::kOrbit,
                       measures::MeasuresFormat::kOrbitize})
    formats.emplace_back(measures::formatName(f));
  sub->add_option("--measures-format", m.format,
                  "the measures file's format: auto (told by its content), csv, wds, int4, orbit or orbitize; "
                  "default auto")
      ->check(CLI::IsMember(formats));
  sub->add_option("--technique-errors", m.techniqueErrors,
                  "the errors assumed for WDS records by their technique code, from FILE (CSV: code, sigma_rho in "
                  "arcsec, perhaps sigma_theta in deg) in place of the standard table")
      ->type_name("FILE");
}

// What the subcommands read from the command line, and the run the one
// asked for makes.
struct Subcommands {
  Common find, ephem, resid, plot, fit, plan, sample;
  Ephem ephemeris;
  Resid residuals;
  Plot picture;
  Fit fitting;
  Plan planning;
  Sampling sampling;
  std::function<int()> run;
};

// Each subcommand is added whole only when it is the one asked for (whole);
// else by its name and what it does, which the help of vborbit lists: so a
// run builds the command line of one subcommand, not of all.
void addFind(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* find = app.add_subcommand("find", "list every orbit that matches QUERY");
  if (!whole) return;
  addCommon(find, s.find, "QUERY", "");
  addFormat(find, s.find, "text (aligned columns), csv or json; default text");
  find->footer(kStarHelp);
  find->callback([&s] { s.run = [&s] { return runFind(s.find); }; });
}

void addEphem(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* eph = app.add_subcommand("ephem", "the ephemeris of STAR: separation and position angle at epochs");
  if (!whole) return;
  Ephem& ephem = s.ephemeris;
  eph->add_option("STAR", ephem.stars, "the star; several stars give one table, a row a star and epoch")
      ->type_name("");
  addCommon(eph, s.ephem, "", "date");
  eph->add_option("--stars", ephem.starsFile, "the stars of FILE too, one a line (# comments, blank lines ignored)")
      ->type_name("FILE");
  eph->add_option("--elements", ephem.elements,
                  "the orbit of the seven elements P (y), T0 (year), e, a (arcsec), i, node, omega (deg), parted by "
                  "commas, in place of STAR: no catalogue is read; position angles for the elements' equinox "
                  "(--equinox orbit)")
      ->type_name("P,T0,e,a,i,NODE,OMEGA");
  eph->add_option("--orbit", ephem.orbitFile,
                  "the orbit fitted in FILE (the JSON of vborbit fit --format json) in place of STAR; position "
                  "angles for the equinox of the measures; with --errors, the errors from the fit's covariance; or "
                  "the orbits sampled in FILE (the CSV of vborbit sample): each epoch's median with its 68 % and 95 % "
                  "intervals")
      ->type_name("FILE");
  eph->add_option("--from", ephem.from, "first epoch; default the start of this year")->type_name("EPOCH");
  eph->add_option("--to", ephem.to, "last epoch; default ten years after the first")->type_name("EPOCH");
  eph->add_option("--step", ephem.step, "years between epochs (first + k * step); default 1")->type_name("YEARS");
  eph->add_option("--at", ephem.at, "a single epoch, in place of the interval (repeatable)")->type_name("EPOCH");
  eph->add_flag("--rv", ephem.velocities,
                "the radial velocities V_A and V_B (km/s, positive receding) at every epoch, of an orbit fitted with "
                "velocities (--orbit)");
  eph->add_flag("--errors", ephem.errors,
                "sigma_rho and sigma_theta at every epoch, from the catalogue's published errors of the elements "
                "(taken as independent) or the covariance of --orbit");
  eph->footer(std::string(kStarHelp) + kEpochHelp + kStatusHelp);
  eph->callback([&s] { s.run = [&s] { return runEphem(s.ephem, s.ephemeris); }; });
}

void addResid(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* res = app.add_subcommand("resid", "O-C of one's own measures of STAR");
  if (!whole) return;
  addCommon(res, s.resid, "STAR", "date");
  res->add_option("MEASURES", s.residuals.measures, std::string(kMeasuresHelp) + "; other columns are passed through")
      ->type_name("");
  addMeasuresOptions(res, s.residuals.reading);
  res->add_option("--orbit", s.residuals.orbitFile,
                  "the orbit fitted in FILE (the JSON of vborbit fit --format json) in place of STAR; with a fit of "
                  "radial velocities, the O-C of the velocities of MEASURES and --rv too")
      ->type_name("FILE");
  res->add_option("--rv", s.residuals.rv, "radial velocities to compare with the orbit of --orbit, beside those of MEASURES")
      ->type_name("FILE");
  res->add_option("--clip", s.residuals.clip,
                  "flag as an outlier a measure whose O-C exceeds K times its error (its sigma_theta or sigma_rho, "
                  "else the RMS of the others); default 5")
      ->check(clipFactor)
      ->type_name("K");
  res->footer(std::string(kStarHelp) + kEpochHelp);
  res->callback([&s] {
    // With --record in place of STAR, the one operand is MEASURES.
    if ((s.resid.record || s.residuals.orbitFile) && s.residuals.measures.empty())
      std::swap(s.resid.star, s.residuals.measures);
    s.run = [&s] { return runResid(s.resid, s.residuals); };
  });
}

void addFit(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* fit = app.add_subcommand("fit", "the seven elements of an orbit fitted to one's own measures, with their errors");
  if (!whole) return;
  Fit& f = s.fitting;
  fit->add_option("MEASURES", f.measures, kMeasuresHelp)->type_name("");
  addMeasuresOptions(fit, f.reading);
  addCommon(fit, s.fit, "STAR", "");
  fit->get_option("STAR")->description(
      "the catalogue's orbit of the star (found as ephem finds it) as the start of the refinement, in place of the "
      "grid");
  fit->add_option("--elements", f.elements,
                  "the seven elements P (y), T0 (year), e, a (arcsec), i, node, omega (deg), parted by commas, as "
                  "the start of the refinement, in place of the grid")
      ->type_name("P,T0,e,a,i,NODE,OMEGA");
  fit->add_option("--fix", f.fix,
                  "hold these elements at the start's values (of STAR or --elements) and fit the others, e.g. "
                  "P,T0,e,a to correct a published orbit from a short arc; names P, T0, e, a, i, node, omega")
      ->type_name("ELEMENTS");
  fit->add_option("--period", f.period,
                  "the shortest and longest periods to search, in years; default from the measures' sampling "
                  "(2.5 times the median interval between their epochs) to four times their span")
      ->type_name("MIN:MAX");
  fit->add_option("--loss", f.loss,
                  "the loss of each measure's residual: least-squares, or huber or cauchy, which weigh residuals "
                  "beyond 2 sigma less; default least-squares")
      ->check(CLI::IsMember({"least-squares", "huber", "cauchy"}));
  fit->add_option("--flips", f.flips,
                  "what to do with probable quadrant flips (as resid flags them): correct (theta + 180) or leave-out; "
                  "default correct")
      ->check(CLI::IsMember({"correct", "leave-out"}));
  fit->add_option("--outliers", f.outliers,
                  "what to do with outliers beyond --clip: leave-out or keep; default leave-out where they are at "
                  "most a fifth of the measures (more are fitted with Cauchy's loss instead); leave-out given leaves "
                  "them out however many")
      ->check(CLI::IsMember({"leave-out", "keep"}));
  fit->add_option("--clip", f.clip,
                  "an outlier's O-C exceeds K times its error (its sigma_theta or sigma_rho, else the RMS of the "
                  "others), as resid flags it; default 5")
      ->check(clipFactor)
      ->type_name("K");
  fit->add_option("--catalogue-row", f.catalogueRow,
                  "write the fitted orbit to FILE as a CSV row with its header, which vbcatalog --format csv reads")
      ->type_name("FILE");
  fit->add_option("--plot", f.plot, "draw the fitted orbit and the measures to FILE (.svg, .png or .pdf)")
      ->type_name("FILE");
  fit->add_option("--name", f.name,
                  "the orbit's name: the picture's title and the catalogue row's NAME; default STAR's, else the "
                  "measures file's name")
      ->type_name("NAME");
  fit->add_option("--title", f.title, "the picture's first line, in place of the one made of the name")
      ->type_name("TEXT");
  fit->add_option("--rv", f.rv,
                  "radial velocities to fit with the measures (CSV with epoch or jd, rv, rv_err, component A or B, "
                  "instrument; an ORBIT or orbitize! file): K1, K2, gamma, the node in 0-360, masses and the "
                  "orbital parallax. Velocity rows of MEASURES are fitted too; MEASURES of velocities alone give a "
                  "spectroscopic orbit")
      ->type_name("FILE");
  fit->add_option("--parallax", f.parallax,
                  "a trigonometric parallax and its error in mas (54.2,0.8), for the masses from it beside those "
                  "from the orbital parallax")
      ->type_name("P,SIGMA");
  fit->add_option("--rv-plot", f.rvPlot,
                  "draw the fitted velocity curves of A and B against phase with the velocities to FILE (.svg, .png "
                  "or .pdf)")
      ->type_name("FILE");
  addFormat(fit, s.fit, "text (the elements, the fit and the correlations), csv or json (with the covariance); "
                        "default text");
  fit->footer(
      "Without STAR or --elements no starting orbit is needed: a grid of about 10^5 nodes over periods, "
      "eccentricities and times of periastron, the Thiele-Innes constants solved at each node, then "
      "Levenberg-Marquardt on all seven elements. Exit status: 0 done, 1 STAR matches no orbit, 2 bad input or "
      "measures that fix no orbit.\n");
  fit->callback([&s] { s.run = [&s] { return runFit(s.fit, s.fitting); }; });
}

void addPlot(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* pl = app.add_subcommand("plot", "a picture of the apparent orbit of STAR, as SVG, PNG or PDF");
  if (!whole) return;
  Plot& plotting = s.picture;
  addCommon(pl, s.plot, "STAR", "");
  pl->add_option("-o,--output", plotting.output, "the picture's file, ending in .svg, .png or .pdf; default STAR.svg")
      ->type_name("FILE");
  pl->add_option("--measures", plotting.measures,
                 "measures to draw with their O-C lines: a file of measures as vborbit resid reads it")
      ->type_name("FILE");
  addMeasuresOptions(pl, plotting.reading);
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
  pl->add_option("--size", plotting.size,
                 "the picture's width: whole pixels for a PNG (default 800); points or a length for a PDF or an SVG "
                 "(241, 241pt, 8.5cm, 85mm, 3.35in; default 8.5cm, a journal's column)")
      ->type_name("SIZE");
  pl->add_option("--ticks", plotting.ticks,
                 "the ticks' labels: years, dates (UTC) or phase from periastron; default years for a period of a "
                 "year or more, dates down to 10 days, phase below")
      ->check(CLI::IsMember({"years", "dates", "phase"}));
  pl->add_flag("--all-orbits", plotting.allOrbits,
               "every orbit of the pair in the catalogue, each in a style of its own with a legend (grade, reference); "
               "the ticks, marks and measures are the chosen orbit's");
  pl->add_option("--title", plotting.title, "the picture's first line, in place of the star's designations")
      ->type_name("TEXT");
  pl->add_option("--orbit", plotting.orbitFile,
                 "in place of STAR, the orbit a fit wrote (vborbit fit --format json), or 100 of the orbits sampled "
                 "in FILE (the CSV of vborbit sample), with --measures")
      ->type_name("FILE");
  pl->add_option("--corner", plotting.corner,
                 "in place of STAR, the pair plot of P, e, a, i, node, omega and T0 of the samples in FILE")
      ->type_name("FILE");
  pl->footer(std::string(kStarHelp) + kEpochHelp);
  pl->callback([&s] { s.run = [&s] { return runPlot(s.plot, s.picture); }; });
}

// Whether a command line of fit names --plot or --rv-plot (--plot FILE or --plot=FILE),
// before a "--" that ends the options.
bool asksForPlot(int argc, char** argv) {
  for (int k = 2; k < argc; ++k) {
    const std::string_view a = argv[k];
    if (a == "--") return false;
    if (a == "--plot" || a.starts_with("--plot=") || a == "--rv-plot" || a.starts_with("--rv-plot=")) return true;
  }
  return false;
}

void addPlan(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* pl = app.add_subcommand("plan", "the pairs a night at a site shows: when each stands highest, where, and "
                                            "its separation and position angle then");
  if (!whole) return;
  Plan& p = s.planning;
  pl->add_option("--site", p.site,
                 "the site: latitude and longitude in degrees (north and east positive, west negative) and the "
                 "height in metres, 0 where left out; default $VBORBIT_SITE")
      ->type_name("LAT,LON[,HEIGHT]");
  pl->add_option("--night", p.night,
                 "the local night that begins on DATE (from the site's local mean noon to the next): its dark part; "
                 "default tonight: the local night under way at the site, else the next")
      ->type_name("DATE");
  pl->add_option("--twilight", p.twilight,
                 "the dark part begins and ends with civil (Sun 6 deg below the horizon), nautical (12) or "
                 "astronomical (18) twilight; default astronomical")
      ->check(CLI::IsMember({"civil", "nautical", "astronomical"}));
  pl->add_option("--from", p.from, "in place of a night, the interval from this UTC time (2026-12-25T18:00)")
      ->type_name("DATETIME");
  pl->add_option("--to", p.to, "to this UTC time, at most 31 days later")->type_name("DATETIME");
  pl->add_option("--rho", p.rho, "separations at the best time, in arcsec (either end may be left out)")
      ->type_name("MIN:MAX");
  pl->add_option("--mag", p.mag, "both V magnitudes at most MAX")->type_name("MAX");
  pl->add_option("--delta-mag", p.deltaMag, "the difference of the V magnitudes at most MAX")->type_name("MAX");
  pl->add_option("--grade", p.grade, "orbits of grade at most MAX (1 definitive to 5; 8, 9 others)")
      ->check(CLI::Range(1, 9))
      ->type_name("MAX");
  pl->add_option("--altitude", p.altitude, "the altitude at the best time at least MIN degrees; default 0")
      ->check(CLI::Range(-90.0, 90.0))
      ->type_name("MIN");
  pl->add_option("--dec", p.dec, "J2000 declinations, in degrees (either end may be left out)")->type_name("MIN:MAX");
  pl->add_option("--stars", p.starsFile, "the stars of FILE, one a line, in place of the whole catalogue")
      ->type_name("FILE");
  pl->add_flag("--all-orbits", p.allOrbits, "every orbit of a pair, not only its best-graded, latest one");
  pl->add_option("--aperture", p.aperture,
                 "only the pairs a telescope of MM millimetres resolves: rho at least 116/MM arcsec (Dawes' limit) "
                 "times 2^(dV/2), doubled for every two magnitudes of difference")
      ->type_name("MM");
  pl->add_flag("--refraction", p.refraction,
               "altitudes as observed, through ERFA's model of refraction (the standard pressure of the site's "
               "height, 10 deg C, 50% humidity)");
  pl->add_flag("--wide", p.wide, "every column in the text form (azimuth, WDS, rates, grade, reference), not only "
                                 "those that fit 100 columns");
  pl->add_option("--sort", p.sort,
                 "by best time (transit, the default), right ascension, separation, V1 or window (the first to set "
                 "first)")
      ->check(CLI::IsMember({"transit", "ra", "rho", "mag", "window"}));
  pl->add_option("--catalogue", s.plan.catalogue, "the catalogue table, as for find")->type_name("PATH");
  addFormat(pl, s.plan, "text (a head and aligned columns), csv or json; default text");
  pl->footer(
      "Altitudes are geometric unless --refraction, UT1 is taken as UTC and proper motion is left out. Exit status: 0 "
      "done, 1 no darkness, no pair passes or a site that is no place on Earth, 2 bad input or no catalogue, 3 of "
      "--stars some could not be computed.\n");
  pl->callback([&s] { s.run = [&s] { return runPlan(s.plan, s.planning); }; });
}

// The options of sample (but for the measures' reading and the format,
// which the subcommands share) into s.
void addSampleOptions(CLI::App* sub, Sampling& s) {
  sub->add_option("MEASURES", s.measures, "the file of measures (as fit reads it)")->type_name("");
  sub->add_option("--method", s.method,
                  "thiele-innes (P, e, T0 from their priors, the Thiele-Innes constants from their Gaussian, importance "
                  "weights: for arcs short of a revolution), ensemble (the affine-invariant ensemble MCMC from the "
                  "grid's best orbits: for longer arcs) or auto, which chooses by the arc the fit sees; default auto")
      ->check(CLI::IsMember({"auto", "thiele-innes", "ensemble"}));
  sub->add_option("--samples", s.samples, "the samples given, and the effective samples sought; default 10000")
      ->check(CLI::Range(std::size_t{1}, std::size_t{10'000'000}))
      ->type_name("N");
  sub->add_option("--period", s.period,
                  "P log-uniform from MIN to MAX years; default a third of the measures' span to 20 times it")
      ->type_name("MIN:MAX");
  sub->add_option("--semiaxis", s.semiaxis, "a log-uniform from MIN to MAX arcsec; default log-uniform over all a")
      ->type_name("MIN:MAX");
  sub->add_option("--eccentricity-below", s.highestEccentricity, "e uniform from 0 below E (at most 0.99); default 0.99")
      ->type_name("E");
  sub->add_option("--parallax", s.parallax,
                  "a Gaussian prior of the parallax, in mas: the samples' total masses are given (mass_msun)")
      ->type_name("MAS,SIGMA");
  sub->add_option("--mass", s.mass,
                  "a Gaussian prior of the total mass, in solar masses, in place of a's prior (with --parallax): "
                  "a and P bounded together by a^3/P^2 = M parallax^3")
      ->type_name("MSUN,SIGMA");
  sub->add_option("--seed", s.seed, "the seed of the random numbers; the same seed gives the same samples for any "
                                    "--threads; default 1")
      ->type_name("N");
  sub->add_option("--threads", s.threads, "the threads the draws or walkers are shared among; default those this "
                                          "process may run on, at most 4")
      ->check(CLI::Range(1u, 256u))
      ->type_name("N");
  sub->add_option("--walkers", s.walkers, "ensemble: the walkers; default 64")
      ->check(CLI::Range(std::size_t{16}, std::size_t{4096}))
      ->type_name("N");
  sub->add_option("--steps", s.steps,
                  "ensemble: the steps at most (half of them the burn-in); the chain ends before where it is 50 "
                  "autocorrelation times long and gives N effective samples; default 20000")
      ->check(CLI::Range(std::size_t{100}, std::size_t{1'000'000}))
      ->type_name("N");
  sub->add_option("-o,--output", s.output, "write the samples to FILE as CSV, one orbit a row")->type_name("FILE");
  sub->add_option("--rv", s.rv,
                  "radial velocities (as fit --rv reads them), beside those of MEASURES: K1, K2, gamma and the "
                  "instruments' offsets sampled with the elements by the ensemble, the node in 0-360")
      ->type_name("FILE");
}

void addSample(CLI::App& app, Subcommands& s, bool whole) {
  CLI::App* sm = app.add_subcommand("sample", "posterior samples of the orbit of one's own measures, and their summary");
  if (!whole) return;
  addSampleOptions(sm, s.sampling);
  addCommon(sm, s.sample, "STAR", "");
  addMeasuresOptions(sm, s.sampling.reading);
  addFormat(sm, s.sample,
            "text or json (the summary: medians, 68 % and 95 % intervals, the orbit of greatest likelihood), or csv "
            "(the samples); default text");
  sm->footer(
      "The likelihood is the fit's, of the measures' sigma_theta and sigma_rho; STAR's orbit in the catalogue, where "
      "given, is a start of the ensemble's walkers. Exit status: 0 done (a warning says where the samples fall short "
      "of converging), 1 STAR matches no orbit, 2 bad input or measures that fix no orbit.\n");
  sm->callback([&s] { s.run = [&s] { return runSample(s.sample, s.sampling); }; });
}

// Whether the command line parser takes word as an operand (a STAR) in
// every place, never as an option, an option's value or a mark: a word that
// is not empty, does not begin with '-' and is not "++", which ends a
// subcommand's words. Subcommands' names are operands after the subcommand.
bool plainOperand(std::string_view word) { return !word.empty() && word[0] != '-' && word != "++"; }

// The run of a command line that names stars alone, find QUERY or ephem
// STAR..., read here as the parser would read it, without building the
// parser: that would cost more than such a run's own work, and would set up
// the C++ locale, which nothing else of the run needs. Empty for any other
// command line.
std::optional<int> runOfStarsAlone(int argc, char** argv) {
  if (argc < 3 || !std::all_of(argv + 2, argv + argc, plainOperand)) return std::nullopt;
  const std::string_view subcommand = argv[1];
  if (subcommand == "find" && argc == 3) {
    Common c;
    c.star = argv[2];
    return runFind(c);
  }
  if (subcommand == "ephem") {
    Ephem e;
    e.stars.assign(argv + 2, argv + argc);
    return runEphem(Common{}, e);
  }
  return std::nullopt;
}

int run(int argc, char** argv) {
  if (const std::optional<int> status = runOfStarsAlone(argc, argv)) return *status;
  // The pictures are drawn by vborbit-plot, which alone links the drawing
  // library: every other subcommand starts without loading it.
  if (!drawsPictures() && argc > 1 && std::string_view(argv[1]) == "plot") return handPlotOver(argc, argv);
  // So is a fit asked to draw its orbit: vborbit-plot makes the whole run.
  if (!drawsPictures() && argc > 1 && std::string_view(argv[1]) == "fit" && asksForPlot(argc, argv))
    return handPlotOver(argc, argv);
  CLI::App app{"vborbit: orbits of visual double stars from the catalogue, their ephemerides, the residuals "
               "of one's own measures, in UTF-8, and pictures of the orbits.",
               "vborbit"};
  // The version is written by the flag itself, not through the exception
  // CLI11 throws for it: in a static program the first exception thrown
  // sorts the unwind tables of the whole program, which costs more than
  // three runs of find.
  app.add_flag_callback(
         "--version",
         [] {
           standardOutput() << "vborbit " VBORBIT_VERSION "\n";
           std::exit(finish());
         },
         "Display program version information and exit")
      ->configurable(false);
  app.require_subcommand(1);
  app.footer(std::string(kStarHelp) + kEpochHelp + kStatusHelp);
  app.failure_message(commandLineFailure);  // before the subcommands, which take it from here

  // The subcommand asked for alone, whole; all five by their names when
  // none is asked for (for the help of vborbit and its message).
  Subcommands s;
  const std::string_view asked = argc > 1 ? argv[1] : "";
  const struct {
    std::string_view name;
    void (*add)(CLI::App&, Subcommands&, bool);
  } subcommands[] = {{"find", addFind}, {"ephem", addEphem}, {"resid", addResid}, {"plot", addPlot}, {"fit", addFit},
                     {"plan", addPlan}, {"sample", addSample}};
  const bool known = std::any_of(std::begin(subcommands), std::end(subcommands),
                                 [&](const auto& sub) { return sub.name == asked; });
  for (const auto& sub : subcommands)
    if (!known || sub.name == asked) sub.add(app, s, sub.name == asked);

  if (argc > 1 && argv[1][0] != '-') {
    try {
      app.get_subcommand(argv[1]);
    } catch (const CLI::OptionNotFound&) {
      return fail("there is no subcommand " + text::shown(argv[1]) + " (vborbit --help lists them)");
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The help and the version are output like any other: a failed write
    // of them is an error.
    std::ostringstream help, message;
    const int status = app.exit(e, help, message);
    standardOutput() << help.view();
    standardError() << message.view();
    if (status == 0) return finish();
    return kExitError;
  }
  // The run's output is flushed by now; the process ends here without
  // tearing the command line's objects down, which would cost more than a
  // short run's own work.
  std::exit(s.run());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Whatever a run holds is given back as the exception leaves it.
    return fail("out of memory: the run needs more than the memory this process may have");
  }
}
