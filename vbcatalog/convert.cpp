#include "vbcatalog/convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

#include "catalogue/names_table.h"
#include "text/file_write.h"
#include "text/input_file.h"
#include "text/output_files.h"
#include "vbcatalog/dbase_source.h"
#include "vbcatalog/dbase_writer.h"
#include "text/line_input.h"
#include "text/plain_text.h"
#include "vbcatalog/orbit_record.h"
#include "vbcatalog/row_spool.h"
#include "vbcatalog/source_formats.h"

#ifndef VBCATALOG_NAMES_FROM_PROGRAM
#define VBCATALOG_NAMES_FROM_PROGRAM "../share/vbephem/star-names.csv"
#endif
#ifndef VBCATALOG_INSTALLED_NAMES
#define VBCATALOG_INSTALLED_NAMES "/usr/local/share/vbephem/star-names.csv"
#endif
// The table in the source tree, read only by the program in the build folder.
#ifndef VBCATALOG_SOURCE_NAMES
#define VBCATALOG_SOURCE_NAMES "data/star-names.csv"
#endif
#ifndef VBCATALOG_BUILD_FOLDER
#define VBCATALOG_BUILD_FOLDER ""
#endif

namespace vbcatalog {
namespace {

using catalogue::kRecordsVbephemReaches;

// What a text source is not when a line is too long to be one.
constexpr const char* kNotOrbits = "no orbits file nor CSV file";

TableDate today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The schema's rows the table holds: all but those omitted when no record
// holds a text for them.
std::vector<std::size_t> writtenFields(const std::vector<TextExtent>& extents) {
  std::vector<std::size_t> written;
  for (std::size_t f = 0; f < catalogue::kFieldCount; ++f)
    if (!catalogue::kSchema[f].omittedWhenBlank || (f < extents.size() && extents[f].given)) written.push_back(f);
  return written;
}

// The table's fields: character fields as wide as their longest text (at
// least their least width), numeric fields with as many decimals as their
// longest fraction.
std::vector<TableField> tableFields(const std::vector<TextExtent>& extents, const std::vector<std::size_t>& written) {
  std::vector<TableField> fields;
  for (const std::size_t f : written) {
    const catalogue::FieldDefinition& definition = catalogue::kSchema[f];
    auto length = static_cast<std::size_t>(definition.width), decimals = static_cast<std::size_t>(definition.decimals);
    const TextExtent extent = f < extents.size() ? extents[f] : TextExtent{};
    if (definition.type == 'C') length = std::max(length, extent.longest);
    if (definition.type == 'N') decimals = std::max(decimals, extent.decimals);
    fields.push_back({std::string(definition.name), definition.type, static_cast<std::uint8_t>(length),
                      static_cast<std::uint8_t>(decimals)});
  }
  return fields;
}

// The records of the table, from the rows kept: of each, the schema's
// written fields and then the fields carried over.
TableRecords writtenRecords(RowSpool& rows, const std::vector<std::size_t>& written) {
  return [&rows, &written, row = std::vector<std::string>()](std::vector<std::string>& record) mutable {
    if (!rows.next(row)) return false;
    record.clear();
    for (const std::size_t f : written) record.push_back(std::move(row[f]));
    std::move(row.begin() + catalogue::kFieldCount, row.end(), std::back_inserter(record));
    return true;
  };
}

// The orbits taken so far, and how many were skipped and why.
struct Tally {
  // the schema's fields in its order, then those carried over from a table
  RowSpool rows;
  long incomplete = 0, unreadable = 0, refused = 0, notComputable = 0;
  // The table of star names a row's blank NAMES is filled from, and how
  // many rows have names.
  const catalogue::NamesTable* names = nullptr;
  std::size_t named = 0;

  void add(std::vector<std::string>&& row);

  std::string skipped() const {
    std::string s = std::to_string(incomplete + unreadable + refused + notComputable) + " skipped (" +
                    std::to_string(incomplete) + " without all seven elements, " + std::to_string(unreadable) +
                    " unreadable";
    if (refused > 0) s += ", " + std::to_string(refused) + " that vbephem refuses";
    if (notComputable > 0) s += ", " + std::to_string(notComputable) + " that cannot be computed";
    return s + ")";
  }
};

// What is blank of the coordinates, said so; empty when neither is.
std::string blankCoordinates(const TableRecord& record) {
  const bool alpha = record[catalogue::field::ALPHA].empty(), delta = record[catalogue::field::DELTA].empty();
  if (alpha && delta) return "no coordinates; ALPHA and DELTA left blank (vbephem reads 0)";
  if (alpha) return "no right ascension; ALPHA left blank (vbephem reads 0)";
  if (delta) return "no declination; DELTA left blank (vbephem reads 0)";
  return {};
}

// Takes one line (or record) of the source into the tally, reporting on
// standard error what is skipped or left blank; where names the line, unit
// says "line" or "record"; extras are the texts of the fields carried over.
void take(const SourceLine& line, const std::string& where, const char* unit,
          const Conversion& c, Tally& tally, std::vector<std::string>&& extras = {}) {
  // The source's texts (a NAME, a field quoted in a reason) are shown with
  // their control characters escaped: an escape sequence in a NAME must not
  // reach the terminal.
  const auto say = [](const std::string& message) { std::cerr << text::controlsEscaped(message) << '\n'; };
  if (!line.error.empty()) {
    say(where + line.error + "; " + unit + " skipped");
    ++tally.unreadable;
    return;
  }
  const std::string& name = line.orbit.texts[catalogue::field::NAME];
  const std::string who = where + (name.empty() ? std::string() : name + ": ");
  switch (c.outcome) {
    case Conversion::kIncomplete:
      say(who + c.reason + "; orbit skipped");
      ++tally.incomplete;
      return;
    case Conversion::kRefusedByVbephem:
      say(who + c.reason + ", which vbephem refuses; orbit skipped");
      ++tally.refused;
      return;
    case Conversion::kNotComputable:
      say(who + "its places cannot all be computed: " + c.reason + "; orbit skipped");
      ++tally.notComputable;
      return;
    case Conversion::kUnreadable:
      say(who + c.reason + "; " + unit + " skipped");
      ++tally.unreadable;
      return;
    case Conversion::kWritten:
      break;
  }
  if (const std::string blank = blankCoordinates(c.record); !blank.empty()) say(who + blank);
  std::vector<std::string> row(c.record.texts.begin(), c.record.texts.end());
  std::move(extras.begin(), extras.end(), std::back_inserter(row));
  tally.add(std::move(row));
}

int failure(const std::string& message) {
  std::cerr << "vbcatalog: " << message << "; no table written\n";
  return kExitFailure;
}

// Reads a text source (the orbits file or CSV) line by line into the tally;
// returns why the source cannot be read, empty when it can.
std::string readText(const Options& options, Tally& tally) {
  std::ifstream file(options.input, std::ios::binary);
  if (!file) return options.input + ": " + std::strerror(errno);
  text::LineInput in(file, kNotOrbits);
  if (const std::string binary = text::binaryReason(in.head()); !binary.empty())
    return options.input + ": " + binary + ", no orbits file nor CSV file (a dBase table is read with --format dbf)";
  const Format format = options.format.empty() ? recogniseFormat(in.head())
                                 : options.format == "csv" ? Format::kCsv
                                                           : Format::kOrb6;
  const auto sink = [&](SourceLine&& line) {
    const std::string where = options.input + ":" + std::to_string(line.orbit.lineNumber) + ": ";
    const Conversion c = line.error.empty() ? convertOrbit(line.orbit) : Conversion{};
    take(line, where, "line", c, tally);
  };
  const std::string error = format == Format::kCsv ? readCsv(in, sink) : readOrb6(in, sink);
  if (error.empty() && file.bad()) return options.input + ": " + std::strerror(errno);
  return error.empty() ? error : options.input + ": " + error;
}

// Reads a catalogue table of another program record by record into the
// tally, its notes on standard error; returns why the table cannot be read,
// empty when it can.
std::string readTable(const Options& options, Tally& tally, DbaseLayout& layout) {
  std::ifstream file(options.input, std::ios::binary);
  if (!file) return options.input + ": " + std::strerror(errno);
  // The notes on the fields come first, once the header is read.
  bool noted = false;
  const auto note = [&] {
    for (const auto& line : layout.notes) std::cerr << "vbcatalog: " << options.input << ": " << line << "\n";
    noted = true;
  };
  const auto sink = [&](DbaseRecord&& record) {
    if (!noted) note();
    const std::string where = options.input + ": record " + std::to_string(record.orbit.lineNumber) + ": ";
    take({record.orbit, {}}, where, "record", copyOrbit(record.orbit), tally, std::move(record.extras));
  };
  const std::string error = readDbase(file, layout, sink);
  if (!error.empty()) return options.input + ": " + error;
  if (!noted) note();
  if (layout.deleted > 0)
    std::cerr << "vbcatalog: " << options.input << ": " << layout.deleted
              << (layout.deleted == 1 ? " record" : " records") << " marked deleted left out\n";
  return {};
}

// The places the table of star names is looked for when none is named:
// beside the program as installed under any prefix and where the build
// installs it; and, for the program in the build folder alone, in the
// source tree it was built from. An installed program reads only what was
// installed.
std::vector<std::string> namesPlaces() {
  std::vector<std::string> places;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) places.push_back((program.parent_path() / VBCATALOG_NAMES_FROM_PROGRAM).lexically_normal().string());
  std::vector<const char*> others{VBCATALOG_INSTALLED_NAMES};
  if (!error && std::filesystem::equivalent(program.parent_path(), VBCATALOG_BUILD_FOLDER, error))
    others.push_back(VBCATALOG_SOURCE_NAMES);
  for (const char* p : others)
    if (std::find(places.begin(), places.end(), p) == places.end()) places.emplace_back(p);
  return places;
}

// The table of star names the options name, read: none for --names none,
// and none (after a line saying so) when no default one is found. error is
// set when the one named cannot be read.
struct NamesTable {
  std::optional<catalogue::NamesTable> names;
  std::string path, error;
};
NamesTable namesTable(const Options& options) {
  NamesTable t;
  if (options.names == kNoNames) return t;
  std::vector<std::string> places = options.names ? std::vector<std::string>{*options.names} : namesPlaces();
  int openError = 0;
  for (const std::string& place : places) {
    text::InputFile in = text::InputFile::open(place);
    if (in.problem() == text::InputFile::kCannotOpen) {
      openError = in.systemError();
      continue;
    }
    if (in.problem() != text::InputFile::kNone) {
      t.error = place + " " + in.problemText() + ", no table of star names";
      return t;
    }
    catalogue::NamesTable names;
    if (const std::string why = names.read(in.stream()); !why.empty()) {
      t.error = place + ": " + why;
      return t;
    }
    t.names = std::move(names);
    t.path = place;
    return t;
  }
  if (options.names) {
    t.error = *options.names + ": " + std::strerror(openError);
  } else {
    std::string tried;
    for (const std::string& p : places) tried += (tried.empty() ? "" : ", ") + p;
    std::cerr << "vbcatalog: no table of star names (tried " << tried << "); the catalogue gets no NAMES\n";
  }
  return t;
}

// Gives a row whose NAMES its source left blank the names of its star, by
// HIP number or else HD number; whether the row has names.
bool addNames(std::vector<std::string>& row, const catalogue::NamesTable& names) {
  namespace f = catalogue::field;
  const auto width = static_cast<std::size_t>(f::NAMES.definition().maxWidth);
  std::string& text = row[f::NAMES.index];
  if (text.empty()) text = names.namesOf(row[f::HIP.index], row[f::HD.index], width);
  return !text.empty();
}

void Tally::add(std::vector<std::string>&& row) {
  if (names != nullptr && addNames(row, *names)) ++named;
  rows.add(row);
}

}  // namespace

int convert(const Options& options) {
  struct stat input {};
  if (stat(options.input.c_str(), &input) == 0 && S_ISDIR(input.st_mode))
    return failure(options.input + " is a folder");
  const NamesTable names = namesTable(options);
  if (!names.error.empty()) return failure(names.error);
  // OUTPUT may be neither of the files read (writing would replace a source
  // by the table), and must be one that can be written, before the work.
  std::vector<text::RunFile> read{{"", options.input}};
  if (names.names) read.push_back({options.names ? "--names" : "the table of star names", names.path});
  if (const std::string problem = text::outputsProblem(read, {{"", options.output}}); !problem.empty())
    return failure(problem);
  // The rows are kept aside as they are read, the table's layout taken from
  // all of them, and the table written from what was kept.
  Tally tally;
  if (names.names) tally.names = &*names.names;
  DbaseLayout layout;
  const std::string error =
      options.format == "dbf" ? readTable(options, tally, layout) : readText(options, tally);
  if (!error.empty()) return failure(error);
  if (!tally.rows.rewind()) return failure(tally.rows.problem());
  if (tally.rows.count() == 0)
    return failure("no orbit could be read from " + options.input + ", " + tally.skipped());
  if (tally.rows.count() > kRecordsVbephemReaches)
    std::cerr << "vbcatalog: warning: " << tally.rows.count() << " records; vbephem reaches only the first "
              << kRecordsVbephemReaches << "\n";

  const std::vector<std::size_t> written = writtenFields(tally.rows.extents());
  std::vector<TableField> fields = tableFields(tally.rows.extents(), written);
  fields.insert(fields.end(), layout.extras.begin(), layout.extras.end());
  const std::string failed = text::writeFileAtomically(
      options.output, tablePieces(fields, static_cast<std::uint32_t>(tally.rows.count()),
                                  writtenRecords(tally.rows, written), today()));
  if (!failed.empty()) return failure(failed);
  std::cerr << "vbcatalog: " << tally.rows.count() << " orbits written to " << options.output << ", "
            << tally.skipped() << "\n";
  if (tally.named > 0)
    std::cerr << "vbcatalog: " << tally.named << " of them with names from " << names.path << "\n";
  return kExitSuccess;
}

}  // namespace vbcatalog
