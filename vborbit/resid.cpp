// vborbit resid STAR MEASURES: O − C of one's own measures, read, computed
// and written a measure at a time, so that memory stays bounded however
// many there are: the file is read once for its rows that hold no measure,
// once for the residuals' problems, summary and column widths, and once
// for the rows written (and, in JSON, once more for the bad rows).
#include <fstream>
#include <iostream>

#include "measures/measures.h"
#include "measures/residuals.h"
#include "vborbit/common.h"
#include "vborbit/measures_file.h"

namespace vborbit {
namespace {

// Says every row that holds no measure; the number of measures, or nothing
// after saying why the file cannot be read.
std::optional<std::size_t> countMeasures(MeasuresFile& file, const std::string& path) {
  measures::MeasureReader reader(file.fromTheStart());
  if (!reader.error().empty()) {
    fail(path + ": " + reader.error());
    return std::nullopt;
  }
  std::size_t count = 0;
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd;) {
    if (row == measures::MeasureReader::kBadRow)
      std::cerr << path << ':' << bad.line << ": " << bad.reason << "; row skipped\n";
    else
      ++count;
  }
  if (!reader.error().empty()) {
    fail(path + ": " + reader.error());
    return std::nullopt;
  }
  return count;
}

// What the residuals come to before any is written.
struct Survey {
  measures::Summary summary;
  ResidualWidths widths = residualWidths();
  std::optional<measures::ResidualProblem> problem;
};

Survey survey(MeasuresFile& file, const sky::StarEphemeris& star, bool widths) {
  measures::MeasureReader reader(file.fromTheStart());
  measures::RunningSummary summary;
  Survey s;
  std::optional<measures::ResidualProblem> notFinite;
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd;) {
    if (row != measures::MeasureReader::kMeasure) continue;
    const measures::MeasureResidual r = measures::residualOf(star, m);
    // The first measure the precession fails at is named before the first
    // place that is no finite number.
    if (const auto why = measures::problemOf(star, m, r.computed)) {
      if (*why == measures::ResidualProblem::kPrecessionFails && !s.problem) s.problem = {*why, m.line, m.epoch};
      if (*why == measures::ResidualProblem::kPlaceNotFinite && !notFinite) notFinite = {*why, m.line, m.epoch};
      continue;
    }
    summary.add(r.residual);
    if (widths) widenResidualColumns(s.widths, reader.columns(), r);
  }
  if (!s.problem) s.problem = notFinite;
  s.summary = summary.summary();
  return s;
}

void writeRows(MeasuresFile& file, const sky::StarEphemeris& star, ResidualStream& s) {
  measures::MeasureReader reader(file.fromTheStart());
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd && s.out;)
    if (row == measures::MeasureReader::kMeasure) residualRow(s, measures::residualOf(star, m));
}

void writeBadRows(MeasuresFile& file, ResidualStream& s) {
  measures::MeasureReader reader(file.fromTheStart());
  measures::Measure m;
  measures::BadRow bad;
  for (measures::MeasureReader::Row row; (row = reader.next(m, bad)) != measures::MeasureReader::kEnd && s.out;)
    if (row == measures::MeasureReader::kBadRow) badRowEntry(s, bad);
}

}  // namespace

int runResid(const Common& c, const Resid& r) {
  if (r.measures.empty()) {
    // The one operand was taken for STAR; a file of that name is more likely MEASURES without a STAR.
    if (!c.record && std::ifstream(c.star)) return fail("no STAR given before MEASURES " + c.star + ": name one, or --record N");
    return fail("no MEASURES file given");
  }
  auto file = MeasuresFile::open(r.measures);
  if (!file) return kExitError;
  const auto count = countMeasures(*file, r.measures);
  if (!count) return kExitError;
  if (*count == 0) return fail(noMeasureIn(r.measures));
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Ready ready = readyStar(*catalogue, c);
  if (!ready.orbit) return ready.status;
  const Format format = formatOf(c.format);
  const Survey s = survey(*file, ready.star, format == Format::kText);
  if (s.problem) return fail(residualProblem(r.measures, *s.problem, ready.star));

  const Source source{*ready.orbit, catalogue->path(), ready.star.equinox};
  const measures::Columns columns = measures::MeasureReader(file->fromTheStart()).columns();
  ResidualStream out{std::cout, format, source, r.measures, columns, s.widths};
  beginResiduals(out);
  writeRows(*file, ready.star, out);
  if (listsBadRows(out)) {
    beginBadRows(out);
    writeBadRows(*file, out);
  }
  endResiduals(out, s.summary);
  return finish();
}

}  // namespace vborbit
