// vbcatalog: builds the catalogue table dblstars.dbf that vbephem reads, from
// the Sixth Orbit Catalog's orbits file or from a CSV file of orbits.
#include <cstdio>
#include <algorithm>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/file_write.h"
#include "tools/dbase_writer.h"
#include "tools/orbit_record.h"
#include "tools/source_formats.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;  // nothing could be converted, or the table could not be written
constexpr int kExitUsage = 2;    // the command line is wrong

constexpr std::size_t kReachableRecords = 65535;  // vbephem numbers records in 16 bits

constexpr const char* kHelp = R"(Usage: vbcatalog [--format orb6|csv] INPUT [OUTPUT]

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
        hhmmss.ss and +ddmmss.s; RADEC holds both as hhmmss.ss+ddmmss.s.
Without --format, a file whose first line names a NAME column is CSV.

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
number and the reason; an orbit without all seven elements is skipped. A
summary line tells how many orbits were written and how many skipped, and
why. vbephem reaches only the first 65535 records of a table.

The table is written under a temporary name in OUTPUT's folder and renamed
into place when complete: a failed run leaves an existing table untouched.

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
std::vector<std::size_t> writtenFields(const std::vector<catalog::TableRecord>& records) {
  std::vector<std::size_t> written;
  for (std::size_t f = 0; f < catalogue::kFieldCount; ++f) {
    const auto given = [f](const catalog::TableRecord& r) { return !r.texts[f].empty(); };
    if (!catalogue::kSchema[f].omittedWhenBlank || std::any_of(records.begin(), records.end(), given))
      written.push_back(f);
  }
  return written;
}

// The table's fields: character fields as wide as their longest text (at
// least their least width), numeric fields with as many decimals as their
// longest fraction.
std::vector<catalog::TableField> tableFields(const std::vector<catalog::TableRecord>& records,
                                             const std::vector<std::size_t>& written) {
  std::vector<catalog::TableField> fields;
  for (const std::size_t f : written) {
    const catalogue::FieldSpec& spec = catalogue::kSchema[f];
    auto length = static_cast<std::size_t>(spec.width), decimals = static_cast<std::size_t>(spec.decimals);
    for (const auto& record : records) {
      const std::string& text = record.texts[f];
      if (spec.type == 'C' && text.size() > length) length = text.size();
      const auto point = text.find('.');
      if (spec.type == 'N' && point != std::string::npos && text.size() - point - 1 > decimals)
        decimals = text.size() - point - 1;
    }
    fields.push_back({std::string(spec.name), spec.type, static_cast<std::uint8_t>(length),
                      static_cast<std::uint8_t>(decimals)});
  }
  return fields;
}

int convert(const Options& options) {
  std::ifstream file(options.input, std::ios::binary);
  if (!file) {
    std::perror(("vbcatalog: " + options.input).c_str());
    return kExitFailure;
  }
  std::ostringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  const catalog::Format format = options.format.empty() ? catalog::recogniseFormat(text)
                                 : options.format == "csv" ? catalog::Format::kCsv
                                                           : catalog::Format::kOrb6;
  std::istringstream in(text);
  const catalog::Source source = format == catalog::Format::kCsv ? catalog::readCsv(in) : catalog::readOrb6(in);
  if (!source.error.empty()) {
    std::cerr << "vbcatalog: " << options.input << ": " << source.error << "; no table written\n";
    return kExitFailure;
  }

  std::vector<catalog::TableRecord> records;
  long incomplete = 0, unreadable = 0;
  for (const auto& line : source.lines) {
    const std::string where = options.input + ":" + std::to_string(line.orbit.lineNumber) + ": ";
    if (!line.error.empty()) {
      std::cerr << where << line.error << "; line skipped\n";
      ++unreadable;
      continue;
    }
    catalog::Conversion c = catalog::convertOrbit(line.orbit);
    const std::string& name = line.orbit.texts[catalogue::field::NAME];
    const std::string who = name.empty() ? std::string() : name + ": ";
    if (c.outcome == catalog::Conversion::kIncomplete) {
      std::cerr << where << who << c.reason << "; orbit skipped\n";
      ++incomplete;
    } else if (c.outcome == catalog::Conversion::kUnreadable) {
      std::cerr << where << who << c.reason << "; line skipped\n";
      ++unreadable;
    } else {
      if (c.record[catalogue::field::ALPHA].empty() || c.record[catalogue::field::DELTA].empty())
        std::cerr << where << who << "no coordinates; ALPHA and DELTA left blank (vbephem reads 0)\n";
      records.push_back(std::move(c.record));
    }
  }
  const std::string skipped = std::to_string(incomplete + unreadable) + " skipped (" +
                              std::to_string(incomplete) + " without all seven elements, " +
                              std::to_string(unreadable) + " unreadable)";
  if (records.empty()) {
    std::cerr << "vbcatalog: no orbit could be read from " << options.input << ", " << skipped
              << "; no table written\n";
    return kExitFailure;
  }
  if (records.size() > kReachableRecords)
    std::cerr << "vbcatalog: warning: " << records.size() << " records; vbephem reaches only the first "
              << kReachableRecords << "\n";

  const std::vector<std::size_t> written = writtenFields(records);
  const std::vector<catalog::TableField> fields = tableFields(records, written);
  std::vector<std::vector<std::string>> rows;
  rows.reserve(records.size());
  for (auto& record : records) {
    std::vector<std::string>& row = rows.emplace_back();
    for (const std::size_t f : written) row.push_back(std::move(record.texts[f]));
  }
  const std::string bytes = catalog::tableBytes(fields, rows, today());
  const std::string error = files::writeFileAtomically(options.output, bytes);
  if (!error.empty()) {
    std::cerr << "vbcatalog: " << error << "; no table written\n";
    return kExitFailure;
  }
  std::cerr << "vbcatalog: " << records.size() << " orbits written to " << options.output << ", " << skipped
            << "\n";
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
      if (arg == "--format" && k + 1 >= argc) return usageError("--format needs orb6 or csv");
      options.format = arg == "--format" ? argv[++k] : arg.substr(9);
      if (options.format != "orb6" && options.format != "csv")
        return usageError("unknown format '" + options.format + "' (orb6 or csv)");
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
