// vborbit resid STAR MEASURES: O − C of one's own measures, read, computed
// and written a measure at a time, so that memory stays bounded however
// many there are: the file is read once for its rows that hold no measure,
// once for the residuals' problems and what the flags are judged by, once
// for the summaries and column widths, and once for the rows written (and,
// in JSON, once more for the bad rows).
#include <fstream>

#include "measures/measures.h"
#include "measures/residuals.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/ephem_writer.h"
#include "vborbit/fit_file.h"
#include "vborbit/fit_velocities.h"
#include "vborbit/fit_velocity_writer.h"
#include "vborbit/measures_file.h"
#include "vborbit/resid_writer.h"

namespace vborbit {
namespace {

// Says every row that holds no measure, and what the file's notes say; the
// number of measures, or nothing after saying why the file cannot be read.
std::optional<std::size_t> countMeasures(MeasuresFile& file, const std::string& path, bool comparesVelocities) {
  measures::MeasureReader& reader = file.readFromTheStart();
  if (!reader.error().empty()) {
    fail(path + ": " + reader.error());
    return std::nullopt;
  }
  std::size_t count = 0;
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd;) {
    if (row == measures::MeasureReader::kBadRow)
      sayRowSkipped(path, bad);
    else
      ++count;
  }
  if (!reader.error().empty()) {
    fail(path + ": " + reader.error());
    return std::nullopt;
  }
  sayWhatWasRead(path, reader.notes(), comparesVelocities ? 0 : reader.velocityCount(), "resid");
  return count;
}

// What the residuals come to before any is written.
struct Survey {
  measures::Summary summary, unflagged;
  ResidualWidths widths = residualWidths();
  bool flagged = false;
  std::optional<measures::ResidualProblem> problem;
};

// The residuals' problems, and the flags' sums.
std::optional<measures::ResidualProblem> judge(MeasuresFile& file, const sky::StarEphemeris& star,
                                               measures::Flagging& flagging) {
  measures::MeasureReader& reader = file.readFromTheStart();
  std::optional<measures::ResidualProblem> precession, notFinite;
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd;) {
    if (row != measures::MeasureReader::kMeasure) continue;
    const measures::MeasureResidual r = measures::residualOf(star, m);
    // The first measure the precession fails at is named before the first
    // place that is no finite number.
    if (const auto why = measures::problemOf(star, m, r.computed)) {
      if (*why == measures::ResidualProblem::kPrecessionFails && !precession) precession = {*why, m.line, m.epoch};
      if (*why == measures::ResidualProblem::kPlaceNotFinite && !notFinite) notFinite = {*why, m.line, m.epoch};
      continue;
    }
    flagging.add(r);
  }
  return precession ? precession : notFinite;
}

// Each measure with its residual and flags.
template <typename Take>
void eachResidual(MeasuresFile& file, const sky::StarEphemeris& star, const measures::Flagging& flagging, Take take) {
  measures::MeasureReader& reader = file.readFromTheStart();
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd;) {
    if (row != measures::MeasureReader::kMeasure) continue;
    measures::MeasureResidual r = measures::residualOf(star, m);
    r.flags = flagging.flagsOf(r);
    if (!take(reader.columns(), r)) return;
  }
}

Survey survey(MeasuresFile& file, const sky::StarEphemeris& star, const measures::Flagging& flagging, bool widths) {
  measures::RunningSummary summary, unflagged;
  Survey s;
  eachResidual(file, star, flagging, [&](const measures::Columns& columns, const measures::MeasureResidual& r) {
    s.flagged = s.flagged || r.flags.any();
    if (widths) widenResidualColumns(s.widths, columns, r);
    if (r.flags.unused) return true;
    summary.add(r.residual);
    if (!r.flags.any()) unflagged.add(r.residual);
    return true;
  });
  s.summary = summary.summary();
  s.unflagged = unflagged.summary();
  return s;
}

void writeRows(MeasuresFile& file, const sky::StarEphemeris& star, const measures::Flagging& flagging,
               ResidualStream& s) {
  eachResidual(file, star, flagging, [&](const measures::Columns&, const measures::MeasureResidual& r) {
    residualRow(s, r);
    return static_cast<bool>(s.out);
  });
}

// The radial velocities of the file, kept (they are few beside measures).
std::vector<measures::Velocity> velocitiesOf(MeasuresFile& file, const MeasuresReading& reading) {
  measures::ReadOptions options = reading.options();
  options.keepVelocities = true;
  measures::MeasureReader reader(file.fromTheStart(), options);
  measures::Measure m;
  measures::BadRow bad;
  while (reader.next(m, bad) != measures::MeasureReader::kEnd) {
  }
  return std::move(reader.velocities());
}

// The head of the residuals against a fitted orbit, in the text form.
void writeFittedHead(Output& out, const std::string& fitFile, const fitting::FittedOrbitFile& fit) {
  out << "O\u2212C against the orbit fitted in " << text::printable(fitFile)
      << (fit.measures.empty() ? "" : " to " + text::printable(fit.measures)) << '\n'
      << fittedElementsLine(fit.elements, fit.errors) << "\nposition angles for the equinox of the measures\n\n";
}

void writeBadRows(MeasuresFile& file, ResidualStream& s) {
  measures::MeasureReader& reader = file.readFromTheStart();
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd && s.out;)
    if (row == measures::MeasureReader::kBadRow) badRowEntry(s, bad);
}

// resid --orbit FIT.json MEASURES: the measures' O − C against the fitted
// orbit (position angles for the equinox of the measures), then, where the
// fit has velocities, that of every velocity of MEASURES and of --rv.
int residualsAgainstFit(const Common& c, const Resid& r, const MeasuresReading& reading, MeasuresFile& file) {
  if (!c.star.empty() || c.record) return fail("--orbit takes the place of STAR and --record: give one of them");
  const std::optional<fitting::FittedOrbitFile> fit = readFitFile(*r.orbitFile);
  if (!fit) return kExitError;
  if (r.rv && !fit->velocities)
    return fail(text::shown(*r.orbitFile) + " is the orbit of a fit without radial velocities: --rv needs one fitted "
                "with them (vborbit fit --rv)");
  const auto count = countMeasures(file, r.measures, fit->velocities.has_value());
  if (!count) return kExitError;
  std::vector<measures::Velocity> velocities;
  if (fit->velocities) velocities = velocitiesOf(file, reading);
  if (r.rv) {
    const auto more = readVelocityFile(*r.rv, reading);
    if (!more) return kExitError;
    velocities.insert(velocities.end(), more->begin(), more->end());
  }
  if (*count == 0 && velocities.empty()) return fail(noMeasureIn(r.measures));
  const sky::StarEphemeris star{core::prepareOrbit(fit->elements), sky::Equinox::kOrbit};
  const Format format = formatOf(c.format);
  measures::Flagging flagging(r.clip);
  if (const auto problem = judge(file, star, flagging)) return fail(residualProblem(r.measures, *problem, star));
  const Survey s = survey(file, star, flagging, format == Format::kText);
  const measures::Columns columns = file.readFromTheStart().columns();
  ResidualStream out(standardOutput(), format, columns, s.widths, s.flagged, r.clip);
  if (format == Format::kText) {
    writeFittedHead(standardOutput(), *r.orbitFile, *fit);
    residualColumnNames(out);
  } else if (format == Format::kCsv) {
    residualColumnNames(out);
  } else {
    text::JsonWriter& json = *(out.json = &out.document.emplace(standardOutput()));
    beginDocument(json, "resid");
    json.member("orbit_file", *r.orbitFile);
    json.member("position_angles", "orbit");
    json.member("measures_file", r.measures);
    json.member("columns", columns.names);
    json.key("residuals");
    json.beginArray();
  }
  writeRows(file, star, flagging, out);
  if (listsBadRows(out)) {
    beginBadRows(out);
    writeBadRows(file, out);
  }
  const std::vector<fitting::VelocityResidual> rows =
      fit->velocities ? fitting::velocityResiduals(fit->elements, *fit->velocities, velocities)
                      : std::vector<fitting::VelocityResidual>{};
  endResiduals(out, s.summary, s.unflagged, [&](text::JsonWriter& json) {
    if (fit->velocities) velocityResidualsJson(json, rows);
  });
  if (format == Format::kText && fit->velocities) {
    standardOutput() << "\nO\u2212C of every velocity against the fitted orbit:\n";
    writeVelocityResidualsText(standardOutput(), rows);
  }
  if (format == Format::kCsv && fit->velocities) writeVelocityResidualsCsv(standardOutput(), rows);
  return finish();
}

}  // namespace

int runResid(const Common& c, const Resid& r) {
  if (r.measures.empty()) {
    // The one operand was taken for STAR; a file of that name is more likely MEASURES without a STAR.
    if (!c.record && std::ifstream(c.star)) return fail("no STAR given before MEASURES " + c.star + ": name one, or --record N");
    return fail("no MEASURES file given");
  }
  const auto reading = MeasuresReading::of(r.reading);
  if (!reading) return kExitError;
  auto file = MeasuresFile::open(r.measures, *reading);
  if (!file) return kExitError;
  if (r.orbitFile) return residualsAgainstFit(c, r, *reading, *file);
  if (r.rv) return fail("--rv compares velocities with an orbit fitted with them: give --orbit FIT.json");
  const auto count = countMeasures(*file, r.measures, false);
  if (!count) return kExitError;
  if (*count == 0) return fail(noMeasureIn(r.measures));
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Ready ready = readyStar(*catalogue, c);
  if (!ready.orbit) return ready.status;
  const Format format = formatOf(c.format);
  measures::Flagging flagging(r.clip);
  if (const auto problem = judge(*file, ready.star, flagging)) return fail(residualProblem(r.measures, *problem, ready.star));
  const Survey s = survey(*file, ready.star, flagging, format == Format::kText);

  const Source source{*ready.orbit, catalogue->path(), ready.star.equinox};
  const measures::Columns columns = file->readFromTheStart().columns();
  ResidualStream out(standardOutput(), format, columns, s.widths, s.flagged, r.clip);
  beginResiduals(out, source, r.measures);
  writeRows(*file, ready.star, flagging, out);
  if (listsBadRows(out)) {
    beginBadRows(out);
    writeBadRows(*file, out);
  }
  endResiduals(out, s.summary, s.unflagged);
  return finish();
}

}  // namespace vborbit
