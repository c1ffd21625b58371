// What vborbit resid prints, and the O − C of every measure that a fit
// gives: the residuals of a file of measures written a measure at a time,
// as aligned text under the star's head (O − C of θ to 2 decimals, of ρ to
// 3) with the summaries after, as CSV (each row's own fields, then the
// computed place, O − C and the flag) or as JSON.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include "vborbit/output.h"
#include <string>

#include "measures/measures.h"
#include "measures/residuals.h"
#include "text/json_writer.h"
#include "vborbit/writing.h"

namespace vborbit {

// The text form's columns are as wide as their widest cell:
// widenResidualColumns, given every row before the first is written, finds
// their widths.
constexpr std::size_t kResidualTextColumns = 9;  // the last, the flag, shown where some measure has one
using ResidualWidths = std::array<std::size_t, kResidualTextColumns>;
ResidualWidths residualWidths();  // those of the column names
void widenResidualColumns(ResidualWidths& widths, const measures::Columns& columns, const measures::MeasureResidual& m);

// The rows of measures in a format: those of the file's columns, in the
// text form as wide as widths, the flag column where some measure is
// flagged; in JSON into the array json has open.
struct ResidualStream {
  ResidualStream(Output& o, Format f, const measures::Columns& c, const ResidualWidths& w, bool isFlagged,
                 double clipFactor)
      : out(o), format(f), columns(c), widths(w), flagged(isFlagged), clip(clipFactor) {}
  Output& out;
  Format format;
  const measures::Columns& columns;
  ResidualWidths widths;
  bool flagged = false;  // some measure has a flag: the text form shows the flag column
  double clip = measures::kDefaultClip;
  text::JsonWriter* json = nullptr;
  std::optional<text::JsonWriter> document;  // resid's own JSON, which json writes
};

// The line of the columns' names: the text form's, or CSV's header.
void residualColumnNames(ResidualStream& s);
void residualRow(ResidualStream& s, const measures::MeasureResidual& m);
// The text form's summaries, of every used measure and, where some are
// flagged, of those without flags.
void residualSummaries(ResidualStream& s, const measures::Summary& summary, const measures::Summary& unflagged);

// resid's residuals of the measures of measuresFile against the star of
// source: beginResiduals, residualRow for every measure, then, where
// listsBadRows says the format lists them, beginBadRows and badRowEntry
// for every bad row, then endResiduals with the summaries.
void beginResiduals(ResidualStream& s, const Source& source, const std::string& measuresFile);
bool listsBadRows(const ResidualStream& s);
void beginBadRows(ResidualStream& s);
void badRowEntry(ResidualStream& s, const measures::BadRow& b);
// In JSON, more writes further members after the rows (or the bad rows).
void endResiduals(ResidualStream& s, const measures::Summary& summary, const measures::Summary& unflagged,
                  const std::function<void(text::JsonWriter&)>& more = {});

}  // namespace vborbit
