#include "vborbit/resid_writer.h"

#include <algorithm>

#include "text/number_text.h"

namespace vborbit {
namespace {

// Decimals of the text form's columns.
constexpr int kRhoDecimals = 3;
constexpr int kThetaDecimals = 1;
constexpr int kThetaResidualDecimals = 2;

// The computed place and O − C in CSV and JSON, named with their units.
const char* const kResidualColumns[] = {"theta_calc_deg", "rho_calc_arcsec", "o_c_theta_deg", "o_c_rho_arcsec",
                                        "o_c_distance_arcsec"};
constexpr std::array<const char*, kResidualTextColumns> kResidualTextHead = {
    "epoch", "theta", "rho", "theta_calc", "rho_calc", "o_c_theta", "o_c_rho", "o_c_distance", "flag"};

// A measure's flag in words; empty where it has none.
const char* flagName(const measures::Flags& f) {
  if (f.unused) return "unused";
  if (f.flip) return "flip";
  if (f.outlier) return "outlier";
  return "";
}

// The cells of a measure's row in the text form: its epoch, θ and ρ as
// written, then the computed place and O − C.
std::array<std::string, kResidualTextColumns> residualCells(const measures::Columns& columns,
                                                             const measures::MeasureResidual& m) {
  const auto& f = m.measure.fields;
  return {f[columns.epoch],
          f[columns.theta],
          f[columns.rho],
          fixed(m.computed.theta, kThetaDecimals),
          fixed(m.computed.rho, kRhoDecimals),
          fixed(m.residual.theta, kThetaResidualDecimals),
          fixed(m.residual.rho, kRhoDecimals),
          fixed(m.residual.distance, kRhoDecimals),
          flagName(m.flags)};
}

// Cells right-aligned in their columns two blanks apart, trailing blanks
// cut; the last (the flag) left-aligned, and only where shown.
void writeRightAligned(Output& out, const std::array<std::string, kResidualTextColumns>& cells,
                       const ResidualWidths& widths, bool flagged) {
  std::string line;
  const std::size_t shown = flagged ? cells.size() : cells.size() - 1;
  for (std::size_t k = 0; k < shown; ++k)
    line += (k > 0 ? "  " : "") + padded(cells[k], widths[k], k + 1 < cells.size());
  line.erase(line.find_last_not_of(' ') + 1);
  out << line << '\n';
}

}  // namespace

ResidualWidths residualWidths() {
  ResidualWidths w{};
  for (std::size_t k = 0; k < w.size(); ++k) w[k] = textWidth(kResidualTextHead[k]);
  return w;
}

void widenResidualColumns(ResidualWidths& widths, const measures::Columns& columns, const measures::MeasureResidual& m) {
  const auto cells = residualCells(columns, m);
  for (std::size_t k = 0; k < cells.size(); ++k) widths[k] = std::max(widths[k], textWidth(cells[k]));
}

void residualColumnNames(ResidualStream& s) {
  switch (s.format) {
    case Format::kText: {
      std::array<std::string, kResidualTextColumns> head;
      for (std::size_t k = 0; k < head.size(); ++k) head[k] = kResidualTextHead[k];
      writeRightAligned(s.out, head, s.widths, s.flagged);
      break;
    }
    case Format::kCsv: {
      std::string header;
      for (const std::string& c : s.columns.names) header += csvField(c) + ',';
      for (const char* c : kResidualColumns) header += std::string(c) + ',';
      header += "flag";
      s.out << header << '\n';
      break;
    }
    case Format::kJson:
      break;
  }
}

void residualRow(ResidualStream& s, const measures::MeasureResidual& m) {
  switch (s.format) {
    case Format::kText:
      writeRightAligned(s.out, residualCells(s.columns, m), s.widths, s.flagged);
      break;
    case Format::kCsv:
      for (const std::string& f : m.measure.fields) s.out << csvField(f) << ',';
      s.out << text::shortestText(m.computed.theta) << ',' << text::shortestText(m.computed.rho) << ','
            << text::shortestText(m.residual.theta) << ',' << text::shortestText(m.residual.rho) << ','
            << text::shortestText(m.residual.distance) << ',' << flagName(m.flags) << '\n';
      break;
    case Format::kJson: {
      text::JsonWriter& json = *s.json;
      json.beginObject();
      json.member("line", m.measure.line);
      json.key("epoch");
      json.epoch(m.measure.epoch);
      // The row's fields in the order of "columns" (which may name a column twice).
      json.member("fields", m.measure.fields);
      json.member(kResidualColumns[0], m.computed.theta);
      json.member(kResidualColumns[1], m.computed.rho);
      json.member(kResidualColumns[2], m.residual.theta);
      json.member(kResidualColumns[3], m.residual.rho);
      json.member(kResidualColumns[4], m.residual.distance);
      json.member("flag", text::orNull(flagName(m.flags)));
      json.endObject();
      break;
    }
  }
}

void residualSummaries(ResidualStream& s, const measures::Summary& summary, const measures::Summary& unflagged) {
  if (s.format != Format::kText) return;
  writeSummaryText(s.out, summary);
  if (s.flagged) {
    s.out << "\nwithout the flagged measures (probable quadrant flips, outliers beyond " << text::shortestText(s.clip)
          << " times their error):";
    writeSummaryText(s.out, unflagged);
  }
}

void beginResiduals(ResidualStream& s, const Source& source, const std::string& measuresFile) {
  switch (s.format) {
    case Format::kText:
      writeStarHead(s.out, source.orbit, source.catalogue, source.equinox);
      residualColumnNames(s);
      break;
    case Format::kCsv:
      residualColumnNames(s);
      break;
    case Format::kJson: {
      s.json = &s.document.emplace(s.out);
      text::JsonWriter& json = *s.json;
      beginDocument(json, "resid");
      json.key("star");
      starJson(json, source.orbit);
      json.member("catalogue", source.catalogue);
      json.member("position_angles", equinoxName(source.equinox));
      json.member("measures_file", measuresFile);
      json.member("columns", s.columns.names);
      json.key("residuals");
      json.beginArray();
      break;
    }
  }
}

bool listsBadRows(const ResidualStream& s) { return s.format == Format::kJson; }

void beginBadRows(ResidualStream& s) {
  if (s.format != Format::kJson) return;
  s.json->endArray();
  s.json->key("bad_rows");
  s.json->beginArray();
}

void badRowEntry(ResidualStream& s, const measures::BadRow& b) {
  if (s.format != Format::kJson) return;
  s.json->beginObject();
  s.json->member("line", b.line);
  s.json->member("reason", b.reason);
  s.json->endObject();
}

void endResiduals(ResidualStream& s, const measures::Summary& summary, const measures::Summary& unflagged,
                  const std::function<void(text::JsonWriter&)>& more) {
  residualSummaries(s, summary, unflagged);
  if (s.format != Format::kJson) return;
  text::JsonWriter& json = *s.json;
  json.endArray();
  if (more) more(json);
  json.key("summary");
  summaryJson(json, summary);
  json.key("summary_unflagged");
  summaryJson(json, unflagged);
  json.member("clip", s.clip);
  json.endObject();
  json.endDocument();
}

}  // namespace vborbit
