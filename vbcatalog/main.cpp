// vbcatalog: builds the catalogue table dblstars.dbf that vbephem reads, from
// the Sixth Orbit Catalog's orbits file, from a CSV file of orbits or from a
// table of another dBase program. This file only reads the command line.
#include <CLI/CLI.hpp>
#include <iostream>
#include <new>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "vbcatalog/convert.h"

namespace {

using namespace vbcatalog;

constexpr const char* kHelp = R"(Usage: vbcatalog [--format orb6|csv|dbf] [--names FILE|none] INPUT [OUTPUT]

Builds the catalogue of orbits that vbephem reads, a dBase III table,
from INPUT and writes it to OUTPUT (dblstars.dbf when not given).

INPUT is either
  orb6  the orbits file of the Sixth Catalog of Orbits of Visual Binary Stars
        as published (orb6orbits.txt): header lines are passed over, every
        value is read from its own fixed columns; or
  csv   a CSV file whose first row names the fields: ADS, NAME, ALPHA, DELTA
        (or RADEC), PERIOD_Y, PERIAS_T, ECCEN, SEMIAX, INCLIN, NODE, LNGPER,
        and optionally WDS, P_UNIT, T_UNIT, A_UNIT, EQUINOX, GRADE, REF, HD, HIP,
        NAMES, V1, V1_FLAGS, V2, V2_FLAGS, P_ERR, T_ERR, E_ERR, A_ERR, I_ERR,
        NODE_ERR, LNGPER_ERR, NODE_FLAG, LAST_OBS, NOTE_FLAG (each from HD on
        left out of a table that has none of them; errors in their
        elements' units).
        Other columns are ignored. ALPHA and DELTA are J2000 degrees, or
        hhmmss.ss and +ddmmss.s; RADEC holds both as hhmmss.ss+ddmmss.s;
  dbf   a catalogue table written by another dBase program (dBase III/IV,
        FoxPro): the same fields, in the table's units, by name in any
        letter case, numbers aligned either way; other fields are carried
        over where they fit, memo fields left out.
Without --format, a file whose first line names a NAME column is CSV, any
other text the orbits file.

Each orbit whose source gives it no NAMES gets the other names of its star
from a table of star names, by its HIP number (its HD number where HIP is
blank): Bayer and Flamsteed designations and proper names ("gam Vir;29
Vir;Porrima") and HR numbers, by which vborbit finds it as observers
name it: beside those, vborbit reads the discoverer's symbols and their
spellings (Struve 2272, Sigma 1670, OSigma 215, or in Greek letters),
WDS and J prefixes (WDS J18055+0230AB), GJ and Gl numbers that
the orbits file names, and components after ADS, HD and HIP numbers. The table is FILE given with
--names (CSV: hip, hd, name), else star-names.csv installed with the
programs (from Stellarium's star lists, under the GNU GPL, version 2 or
later: see star-names.txt beside it); --names none adds no names.

Units are converted as the Sixth Orbit Catalog codes them:
  period     y years, d days, h hours, m minutes, c centuries,
             k thousands of years                      -> years
  axis       a arcseconds, m mas, u microarcseconds, M arcminutes
                                                       -> arcseconds
  periastron y (Besselian) year, d Julian date - 2400000,
             m modified Julian date                    -> Besselian year
             B = 1900 + (JD - 2415020.31352) / 365.242198781
A blank unit code is years, arcseconds and years. A value the orbits file
gives in days, hours, minutes or as a Julian date keeps 17 significant
digits of the exact quotient (fewer where 20 characters cannot hold them);
a CSV file's keep the source's decimals and two more. Errors are converted
as their elements are.

Every line that cannot be read is reported on standard error with its line
number and the reason; an orbit without all seven elements, one vbephem
refuses (P = 0, e < 0, e >= 1) or one whose places cannot all be finite
(|P| below 0.000001 y, |T0| or |a| above 1000000) is skipped. A summary
line tells how many orbits were written and how many skipped, and why.
vbephem reaches only the first 65535 records of a table. Binary data (a NUL
byte, or control characters in the first 4096 bytes) and a line longer than
65536 bytes end the run at once.

The table is written as a new file in OUTPUT's folder and renamed into
place when complete (through a symbolic link, onto the file it leads to),
with the permissions of the table it replaces: a failed or interrupted run
leaves an existing table untouched. A named pipe or a character device
(/dev/stdout) is written into, never replaced; a folder, a block device or
a socket is refused. OUTPUT may be neither INPUT nor the table of names (by
any name); what is wrong with OUTPUT is found before INPUT is read.

Exit status: 0 when the table was written; 1 when no orbit could be read
from INPUT or the table could not be written; 2 for a wrong command line.
)";

int usageError(const std::string& message) {
  std::cerr << "vbcatalog: " << message << "\nTry 'vbcatalog --help'.\n";
  return kExitUsage;
}

bool knownFormat(const std::string& f) { return f == "orb6" || f == "csv" || f == "dbf"; }

// The first argument before "--" that begins with prefix, or nothing.
std::optional<std::string> argumentBeginning(int argc, char** argv, std::string_view prefix) {
  for (int k = 1; k < argc && std::string_view(argv[k]) != "--"; ++k)
    if (std::string_view(argv[k]).starts_with(prefix)) return argv[k];
  return std::nullopt;
}

}  // namespace

// Out of memory anywhere ends the run with a message, as a failed write
// does: the table is written whole or not at all.
int main(int argc, char** argv) try {
  Options options;
  std::vector<std::string> formats;
  CLI::App app{"vbcatalog", "vbcatalog"};
  app.set_help_flag();  // the help text is the program's own, kHelp
  bool help = false;
  app.add_flag("-h,--help", help)->disable_flag_override();  // --help=0 is no way to turn it off
  app.add_option("--format", formats)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  std::vector<std::string> names;
  app.add_option("--names", names)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("INPUT", options.input);
  app.add_option("OUTPUT", options.output);
  // What the options and operands above do not take is looked at below, so
  // that every refusal says what is wrong in the program's own words.
  app.allow_extras();
  // An empty --format= would take the next argument for its value.
  if (argumentBeginning(argc, argv, "--format=") == "--format=") return usageError("unknown format '' (orb6, csv or dbf)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    if (const auto given = argumentBeginning(argc, argv, "--help=")) return usageError("unknown option '" + *given + "'");
    if (std::string_view(e.what()).starts_with("--names")) return usageError("--names needs a FILE, or none");
    return usageError("--format needs orb6, csv or dbf");
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  }
  if (help) {
    // Output like any other: a failed write of it is an error.
    std::cout << kHelp << std::flush;
    if (std::cout) return kExitSuccess;
    std::cerr << "vbcatalog: standard output cannot be written\n";
    return kExitFailure;
  }
  // What is left: options it does not know, then operands beyond OUTPUT;
  // after "--" everything is an operand.
  bool operandsOnly = false;
  std::size_t operands = 0;
  for (const std::string& extra : app.remaining()) {
    if (extra == "--" && !operandsOnly) {
      operandsOnly = true;
    } else if (!operandsOnly && extra.size() > 1 && extra[0] == '-') {
      return usageError("unknown option '" + extra + "'");
    } else {
      ++operands;
    }
  }
  // Every --format given must be one, and the last counts.
  for (const std::string& f : formats)
    if (!knownFormat(f)) return usageError("unknown format '" + f + "' (orb6, csv or dbf)");
  if (!formats.empty()) options.format = formats.back();
  if (!names.empty()) options.names = names.back();
  if (app.count("INPUT") == 0) return usageError("no INPUT given");
  if (operands > 0) return usageError("too many arguments");
  return convert(options);
} catch (const std::bad_alloc&) {
  std::cerr << "vbcatalog: out of memory: the run needs more than the memory this process may have; no table written\n";
  return kExitFailure;
}
