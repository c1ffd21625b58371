// vbcatalog: builds the catalogue table dblstars.dbf that vbephem reads, from
// the Sixth Orbit Catalog's orbits file or from a CSV file of orbits.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_write.h"
#include "tools/dbase_source.h"
#include "tools/dbase_writer.h"
#include "tools/line_input.h"
#include "tools/orbit_record.h"
#include "tools/source_formats.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // nothing could be converted, or the table could not be written
constexpr int kExitUsage = 2;    // the command line is wrong

constexpr std::size_t kReachableRecords = 65535;  // vbephem numbers records in 16 bits

constexpr const char* kHelp = R"(Usage: vbcatalog [--format orb6|csv|dbf] INPUT [OUTPUT]

Builds the catalogue of orbits that vbephem reads, a dBase III table,
from INPUT and writes it to OUTPUT (dblstars.dbf when not given).

INPUT is either
  orb6  the orbits file of the Sixth Catalog of Orbits of Visual Binary Stars
        as published (orb6orbits.txt): header lines are passed over, every
        value is read from its own fixed columns; or
  csv   a CSV file whose first row names the fields: ADS, NAME, ALPHA, DELTA
        (or RADEC), PERIOD_Y, PERIAS_T, ECCEN, SEMIAX, INCLIN, NODE, LNGPER,
        and optionally WDS, P_UNIT, T_UNIT, A_UNIT, EQUINOX, GRADE, REF, HD, HIP
        (HD and HIP are left out of a table that has none of them).
        Other columns are ignored. ALPHA and DELTA are J2000 degrees, or
        hhmmss.ss and +ddmmss.s; RADEC holds both as hhmmss.ss+ddmmss.s;
  dbf   a catalogue table written by another dBase program (dBase III/IV,
        FoxPro): the same fields, in the table's units, by name in any
        letter case, numbers aligned either way; other fields are carried
        over where they fit, memo fields left out.
Without --format, a file whose first line names a NAME column is CSV, any
other text the orbits file.

Units are converted as the Sixth Orbit Catalog codes them:
  period     y years, d days, h hours, m minutes, c centuries,
             k thousands of years                      -> years
  axis       a arcseconds, m mas, u microarcseconds, M arcminutes
                                                       -> arcseconds
  periastron y (Besselian) year, d Julian date - 2400000,
             m modified Julian date                    -> Besselian year
             B = 1900 + (JD - 2415020.31352) / 365.242198781
A blank unit code is years, arcseconds and years.

Every line that cannot be read is reported on standard error with its line
number and the reason; an orbit without all seven elements, or one vbephem
refuses (P = 0, e < 0, e >= 1), is skipped. A summary line tells how many
orbits were written and how many skipped, and why. vbephem reaches only the
first 65535 records of a table. Binary data (a NUL byte, or control
characters in the first 4096 bytes) and a line longer than 65536 bytes end
the run at once.

The table is written under a temporary name in OUTPUT's folder and renamed
into place when complete, with the permissions of the table it replaces: a
failed or interrupted run leaves an existing table untouched. OUTPUT may not
be INPUT (by any name).

Exit status: 0 when the table was written; 1 when no orbit could be read
from INPUT or the table could not be written; 2 for a wrong command line.
)";

struct Options {
  std::string input, output = "dblstars.dbf", format;
};

int usageError(const std::string& message) {
  std::cerr << "vbcatalog: " << message << "\nTry 'vbcatalog --help'.\n";
  return kExitUsage;
}

catalog::TableDate today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The schema's rows the table holds: all but those omitted when no record
// holds a text for them.
std::vector<std::size_t> writtenFields(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> written;
  for (std::size_t f = 0; f < catalogue::kFieldCount; ++f) {
    const auto given = [f](const std::vector<std::string>& row) { return !row[f].empty(); };
    if (!catalogue::kSchema[f].omittedWhenBlank || std::any_of(rows.begin(), rows.end(), given))
      written.push_back(f);
  }
  return written;
}

// Keeps of each row the schema's written fields and the fields carried over.
void keepWritten(std::vector<std::vector<std::string>>& rows, const std::vector<std::size_t>& written) {
  for (auto& row : rows) {
    std::vector<std::string> kept;
    kept.reserve(written.size() + row.size() - catalogue::kFieldCount);
    for (const std::size_t f : written) kept.push_back(std::move(row[f]));
    std::move(row.begin() + catalogue::kFieldCount, row.end(), std::back_inserter(kept));
    row = std::move(kept);
  }
}

// The table's fields: character fields as wide as their longest text (at
// least their least width), numeric fields with as many decimals as their
// longest fraction.
std::vector<catalog::TableField> tableFields(const std::vector<std::vector<std::string>>& rows,
                                             const std::vector<std::size_t>& written) {
  std::vector<catalog::TableField> fields;
  for (const std::size_t f : written) {
    const catalogue::FieldDefinition& definition = catalogue::kSchema[f];
    auto length = static_cast<std::size_t>(definition.width), decimals = static_cast<std::size_t>(definition.decimals);
    for (const auto& row : rows) {
      const std::string& text = row[f];
      if (definition.type == 'C' && text.size() > length) length = text.size();
      const auto point = text.find('.');
      if (definition.type == 'N' && point != std::string::npos && text.size() - point - 1 > decimals)
        decimals = text.size() - point - 1;
    }
    fields.push_back({std::string(definition.name), definition.type, static_cast<std::uint8_t>(length),
                      static_cast<std::uint8_t>(decimals)});
  }
  return fields;
}

// The orbits taken so far, and how many were skipped and why.
struct Tally {
  // the schema's fields in its order, then those carried over from a table
  std::vector<std::vector<std::string>> rows;
  long incomplete = 0, unreadable = 0, refused = 0;

  std::string skipped() const {
    std::string s = std::to_string(incomplete + unreadable + refused) + " skipped (" +
                    std::to_string(incomplete) + " without all seven elements, " + std::to_string(unreadable) +
                    " unreadable";
    if (refused > 0) s += ", " + std::to_string(refused) + " that vbephem refuses";
    return s + ")";
  }
};

// What is blank of the coordinates, said so; empty when neither is.
std::string blankCoordinates(const catalog::TableRecord& record) {
  const bool alpha = record[catalogue::field::ALPHA].empty(), delta = record[catalogue::field::DELTA].empty();
  if (alpha && delta) return "no coordinates; ALPHA and DELTA left blank (vbephem reads 0)";
  if (alpha) return "no right ascension; ALPHA left blank (vbephem reads 0)";
  if (delta) return "no declination; DELTA left blank (vbephem reads 0)";
  return {};
}

// Takes one line (or record) of the source into the tally, reporting on
// standard error what is skipped or left blank; where names the line, unit
// says "line" or "record"; extras are the texts of the fields carried over.
void take(const catalog::SourceLine& line, const std::string& where, const char* unit,
          const catalog::Conversion& c, Tally& tally, std::vector<std::string>&& extras = {}) {
  if (!line.error.empty()) {
    std::cerr << where << line.error << "; " << unit << " skipped\n";
    ++tally.unreadable;
    return;
  }
  const std::string& name = line.orbit.texts[catalogue::field::NAME];
  const std::string who = where + (name.empty() ? std::string() : name + ": ");
  switch (c.outcome) {
    case catalog::Conversion::kIncomplete:
      std::cerr << who << c.reason << "; orbit skipped\n";
      ++tally.incomplete;
      return;
    case catalog::Conversion::kRefusedByVbephem:
      std::cerr << who << c.reason << ", which vbephem refuses; orbit skipped\n";
      ++tally.refused;
      return;
    case catalog::Conversion::kUnreadable:
      std::cerr << who << c.reason << "; " << unit << " skipped\n";
      ++tally.unreadable;
      return;
    case catalog::Conversion::kWritten:
      break;
  }
  if (const std::string blank = blankCoordinates(c.record); !blank.empty()) std::cerr << who << blank << "\n";
  tally.rows.emplace_back(c.record.texts.begin(), c.record.texts.end());
  std::move(extras.begin(), extras.end(), std::back_inserter(tally.rows.back()));
}

int failure(const std::string& message) {
  std::cerr << "vbcatalog: " << message << "; no table written\n";
  return kExitFailure;
}

// INPUT and OUTPUT name the same file (by device and inode, so also through
// a link or another path): writing would replace the source by the table.
bool sameFile(const std::string& input, const std::string& output) {
  struct stat in {}, out {};
  return stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
         in.st_ino == out.st_ino;
}

// Reads a text source (the orbits file or CSV) line by line into the tally;
// returns why the source cannot be read, empty when it can.
std::string readText(const Options& options, Tally& tally) {
  std::ifstream file(options.input, std::ios::binary);
  if (!file) return options.input + ": " + std::strerror(errno);
  catalog::LineInput in(file);
  if (const std::string binary = catalog::binaryReason(in.head()); !binary.empty())
    return options.input + ": " + binary + ", no orbits file nor CSV file (a dBase table is read with --format dbf)";
  const catalog::Format format = options.format.empty() ? catalog::recogniseFormat(in.head())
                                 : options.format == "csv" ? catalog::Format::kCsv
                                                           : catalog::Format::kOrb6;
  const auto sink = [&](catalog::SourceLine&& line) {
    const std::string where = options.input + ":" + std::to_string(line.orbit.lineNumber) + ": ";
    const catalog::Conversion c = line.error.empty() ? catalog::convertOrbit(line.orbit) : catalog::Conversion{};
    take(line, where, "line", c, tally);
  };
  const std::string error = format == catalog::Format::kCsv ? catalog::readCsv(in, sink) : catalog::readOrb6(in, sink);
  if (error.empty() && file.bad()) return options.input + ": " + std::strerror(errno);
  return error.empty() ? error : options.input + ": " + error;
}

// Reads a catalogue table of another program record by record into the
// tally, its notes on standard error; returns why the table cannot be read,
// empty when it can.
std::string readTable(const Options& options, Tally& tally, catalog::DbaseLayout& layout) {
  std::ifstream file(options.input, std::ios::binary);
  if (!file) return options.input + ": " + std::strerror(errno);
  // The notes on the fields come first, once the header is read.
  bool noted = false;
  const auto note = [&] {
    for (const auto& line : layout.notes) std::cerr << "vbcatalog: " << options.input << ": " << line << "\n";
    noted = true;
  };
  const auto sink = [&](catalog::DbaseRecord&& record) {
    if (!noted) note();
    const std::string where = options.input + ": record " + std::to_string(record.orbit.lineNumber) + ": ";
    take({record.orbit, {}}, where, "record", catalog::copyOrbit(record.orbit), tally, std::move(record.extras));
  };
  const std::string error = catalog::readDbase(file, layout, sink);
  if (!error.empty()) return options.input + ": " + error;
  if (!noted) note();
  if (layout.deleted > 0)
    std::cerr << "vbcatalog: " << options.input << ": " << layout.deleted
              << (layout.deleted == 1 ? " record" : " records") << " marked deleted left out\n";
  return {};
}

int convert(const Options& options) {
  struct stat input {};
  if (stat(options.input.c_str(), &input) == 0 && S_ISDIR(input.st_mode))
    return failure(options.input + " is a folder");
  if (sameFile(options.input, options.output))
    return failure(options.input + " and " + options.output + " are the same file");
  Tally tally;
  catalog::DbaseLayout layout;
  const std::string error =
      options.format == "dbf" ? readTable(options, tally, layout) : readText(options, tally);
  if (!error.empty()) return failure(error);
  if (tally.rows.empty())
    return failure("no orbit could be read from " + options.input + ", " + tally.skipped());
  if (tally.rows.size() > kReachableRecords)
    std::cerr << "vbcatalog: warning: " << tally.rows.size() << " records; vbephem reaches only the first "
              << kReachableRecords << "\n";

  const std::vector<std::size_t> written = writtenFields(tally.rows);
  std::vector<catalog::TableField> fields = tableFields(tally.rows, written);
  fields.insert(fields.end(), layout.extras.begin(), layout.extras.end());
  if (written.size() < catalogue::kFieldCount) keepWritten(tally.rows, written);
  const std::string failed =
      files::writeFileAtomically(options.output, catalog::tablePieces(fields, tally.rows, today()));
  if (!failed.empty()) return failure(failed);
  std::cerr << "vbcatalog: " << tally.rows.size() << " orbits written to " << options.output << ", "
            << tally.skipped() << "\n";
  return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> operands;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return kExitSuccess;
    }
    if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
      if (arg == "--format" && k + 1 >= argc) return usageError("--format needs orb6, csv or dbf");
      options.format = arg == "--format" ? argv[++k] : arg.substr(9);
      if (options.format != "orb6" && options.format != "csv" && options.format != "dbf")
        return usageError("unknown format '" + options.format + "' (orb6, csv or dbf)");
    } else if (arg == "--") {
      for (++k; k < argc; ++k) operands.emplace_back(argv[k]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usageError("unknown option '" + arg + "'");
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty()) return usageError("no INPUT given");
  if (operands.size() > 2) return usageError("too many arguments");
  options.input = operands[0];
  if (operands.size() == 2) options.output = operands[1];
  return convert(options);
}
