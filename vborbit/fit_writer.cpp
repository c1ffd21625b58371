#include "vborbit/fit_writer.h"

#include <utility>

#include "catalogue/schema.h"
#include "core/elements.h"
#include "fitting/loss.h"
#include "fitting/problem.h"
#include "fitting/orbit_file.h"
#include "text/csv_row.h"
#include "text/json_writer.h"
#include "text/number_text.h"
#include "vborbit/resid_writer.h"

namespace vborbit {
namespace {

const char* const kNodeAmbiguity =
    "\u03a9 is given from 0 to 180\u00b0: the measures alone cannot tell the ascending node from the descending "
    "one, and \u03a9 + 180\u00b0 with \u03c9 + 180\u00b0 fits them as well";

std::string errorsText(const fitting::FittedOrbit& o) {
  return o.errorsScaled ? "errors from the weights, scaled by \u03c7\u00b2/\u03bd (not every measure gives "
                          "sigma_theta and sigma_rho)"
                        : "errors from the measures' sigma_theta and sigma_rho";
}

std::string velocityErrorsText(const fitting::FittedOrbit& o) {
  return o.errorsScaled ? "errors scaled by \u03c7\u00b2/\u03bd (not every measure gives sigma_theta and sigma_rho, or "
                          "not every velocity its rv_err)"
                        : "errors from the measures' sigma_theta and sigma_rho and the velocities' rv_err";
}

std::string lossText(fitting::LossKind loss) {
  const std::string turn = ", squares up to " + text::shortestText(fitting::kLossScale) + "\u03c3";
  switch (loss) {
    case fitting::LossKind::kHuber: return "Huber's" + turn;
    case fitting::LossKind::kCauchy: return "Cauchy's" + turn;
    case fitting::LossKind::kLeastSquares: break;
  }
  return "least squares";
}

const char* handledKey(fitting::Handled::What what) {
  switch (what) {
    case fitting::Handled::kFlipCorrected: return "flips_corrected";
    case fitting::Handled::kFlipLeftOut: return "flips_left_out";
    case fitting::Handled::kOutlierLeftOut: break;
  }
  return "outliers_left_out";
}

const char* flipsKey(const fitting::FitOptions& o) {
  return o.robust.flips == fitting::FlipHandling::kCorrect ? "correct" : "leave-out";
}
const char* outliersKey(const fitting::FitOptions& o) {
  return o.robust.outliers == fitting::OutlierHandling::kKeep ? "keep" : "leave-out";
}

// "lines 12, 30" of the handled measures of one kind; "none".
std::string handledLines(const FitReport& r, fitting::Handled::What what) {
  std::vector<std::string> lines;
  for (const fitting::Handled& h : r.handled)
    if (h.what == what) lines.push_back(std::to_string(h.line));
  if (lines.empty()) return "none";
  std::string s = lines.size() == 1 ? "line " : "lines ";
  for (std::size_t k = 0; k < lines.size(); ++k) s += (k > 0 ? ", " : "") + lines[k];
  return s;
}

// What was done with the flagged measures, as the text form's head says it.
std::string handlingText(const FitReport& r) {
  const bool correct = r.options.robust.flips == fitting::FlipHandling::kCorrect;
  std::string s = correct ? "probable quadrant flips corrected (\u03b8 + 180\u00b0): " +
                                handledLines(r, fitting::Handled::kFlipCorrected)
                          : "probable quadrant flips left out: " + handledLines(r, fitting::Handled::kFlipLeftOut);
  s += "\noutliers beyond " + text::shortestText(r.options.robust.clip) + " times their error ";
  if (r.options.robust.outliers == fitting::OutlierHandling::kKeep) return s + "kept (--outliers keep)";
  return s + "left out: " + handledLines(r, fitting::Handled::kOutlierLeftOut);
}

// The symbols of the elements the fit held at the start's values, parted
// by commas; empty where none was.
std::string fixedKeys(const fitting::FittedOrbit& o) {
  std::string s;
  for (std::size_t k = 0; k < core::kElementCount; ++k)
    if (o.fixed[k]) s += (s.empty() ? "" : ";") + std::string(core::kElements[k].key);
  return s;
}
std::string fixedText(const fitting::FittedOrbit& o) {
  std::string s;
  for (std::size_t k = 0; k < core::kElementCount; ++k)
    if (o.fixed[k]) s += (s.empty() ? "" : ", ") + std::string(core::kElements[k].symbol);
  return s;
}

// Every measure's O − C against the fitted orbit as resid writes it; in
// JSON into the array json has open.
void writeFitResiduals(Output& out, Format format, const FitReport& r, text::JsonWriter* json = nullptr) {
  bool flagged = false;
  ResidualWidths widths = residualWidths();
  for (const measures::MeasureResidual& m : r.residuals.rows) {
    flagged = flagged || m.flags.any();
    widenResidualColumns(widths, r.columns, m);
  }
  ResidualStream s(out, format, r.columns, widths, flagged, r.options.robust.clip);
  s.json = json;
  residualColumnNames(s);
  for (const measures::MeasureResidual& m : r.residuals.rows) residualRow(s, m);
  residualSummaries(s, r.residuals.summary, r.residuals.unflagged);
}

void writeFitText(Output& out, const FitReport& r) {
  const fitting::FittedOrbit& o = r.orbit;
  out << "orbit fitted to " << r.measuresFile << ": " << o.count << " measures";
  if (r.leftOut > 0) out << " (" << r.leftOut << " left out by their use column)";
  out << ", over " << text::formatFixed(o.span, 0, 2) << " y";
  if (o.searched)
    out << "; periods searched " << text::formatFixed(o.searched->shortest, 0, 2) << " to "
        << text::formatFixed(o.searched->longest, 0, 2) << " y";
  if (o.nodes > 0) out << ", " << o.nodes << " nodes of the grid";
  out << '\n';
  if (!r.start.empty()) out << "refined from " << r.start << '\n';
  if (const std::string held = fixedText(o); !held.empty()) out << "held at the start's values: " << held << '\n';
  out << "loss: " << lossText(o.loss) << '\n' << handlingText(r) << '\n';
  for (const std::string& w : r.warnings) out << "warning: " << w << '\n';
  out << '\n';
  const core::ElementValues values = core::valuesOf(o.elements);
  // Velocities alone fix no a, i or Ω.
  const bool spectroscopic = r.velocities && r.velocities->orbit.spectroscopic;
  for (std::size_t k = 0; k < core::kElementCount; ++k) {
    const core::ElementDefinition& d = core::kElements[k];
    if (spectroscopic && (k == 3 || k == 4 || k == 5)) {
      if (k == 3) out << "a, i, \u03a9 not fitted: velocities alone fix none of them\n";
      continue;
    }
    out << padded(d.symbol, 3, false) << "= ";
    if (o.fixed[k]) {
      out << text::shortestText(values[k]) << d.mark << " (held)\n";
      continue;
    }
    const int decimals = significantDecimals(o.errors[k], 0, 2, kMostErrorDecimals);
    out << text::formatFixed(values[k], 0, decimals) << " \u00b1 " << text::formatFixed(o.errors[k], 0, decimals)
        << d.mark << '\n';
  }
  // χ² to three significant digits at least: without σ it is a sum of
  // squares in arcseconds², which may be small.
  out << "\n\u03c7\u00b2 = " << text::formatFixed(o.chiSquare, 0, significantDecimals(o.chiSquare, 2, 3, kMostErrorDecimals))
      << "   N = " << o.count;
  if (r.velocities)
    out << "   \u03bd = 2N + velocities \u2212 parameters = " << o.freedom;
  else
    out << "   \u03bd = 2N \u2212 " << core::kElementCount - fitting::fixedCount(o.fixed) << " = " << o.freedom;
  out << "   \u03c7\u00b2/\u03bd = "
      << text::formatFixed(o.reducedChiSquare, 0, significantDecimals(o.reducedChiSquare, 3, 3, kMostErrorDecimals))
      << '\n';
  if (!spectroscopic)
    out << "O\u2212C RMS: \u03b8 " << text::formatFixed(o.rmsTheta, 0, 3) << "\u00b0, \u03c1 "
        << text::formatFixed(o.rmsRho, 0, 4) << "\u2033\n";
  out << (r.velocities ? velocityErrorsText(o) : errorsText(o)) << '\n';
  if (!spectroscopic) out << (r.velocities ? kNodeFixedByVelocities : kNodeAmbiguity) << '\n';
  if (r.velocities) writeVelocityText(out, *r.velocities);
  out << "\ncorrelations:\n   ";
  for (const core::ElementDefinition& d : core::kElements) out << padded(d.symbol, 7, true);
  out << '\n';
  for (std::size_t j = 0; j < core::kElementCount; ++j) {
    out << padded(core::kElements[j].symbol, 3, false);
    for (std::size_t k = 0; k < core::kElementCount; ++k) out << text::formatFixed(o.correlation[j][k], 7, 3);
    out << '\n';
  }
  out << "\nO\u2212C of every measure against the fitted orbit, flagged as resid flags them:\n";
  writeFitResiduals(out, Format::kText, r);
}

void writeFitCsv(Output& out, const FitReport& r) {
  const fitting::FittedOrbit& o = r.orbit;
  out << "quantity,value,error,unit\n";
  const core::ElementValues values = core::valuesOf(o.elements);
  for (std::size_t k = 0; k < core::kElementCount; ++k)
    out << core::kElements[k].key << ',' << text::shortestText(values[k]) << ',' << text::shortestText(o.errors[k])
        << ',' << core::kElements[k].unit << '\n';
  out << "chi2," << text::shortestText(o.chiSquare) << ",,\n"
      << "count," << o.count << ",,\n"
      << "freedom," << o.freedom << ",,\n"
      << "reduced_chi2," << text::shortestText(o.reducedChiSquare) << ",,\n"
      << "rms_theta_deg," << text::shortestText(o.rmsTheta) << ",,deg\n"
      << "rms_rho_arcsec," << text::shortestText(o.rmsRho) << ",,arcsec\n"
      << "loss," << fitting::lossName(o.loss) << ",,\n"
      << "loss_sum," << text::shortestText(o.lossSum) << ",,\n"
      << "nodes," << o.nodes << ",,\n"
      << "flips," << flipsKey(r.options) << ",,\n"
      << "outliers," << outliersKey(r.options) << ",,\n"
      << "clip," << text::shortestText(r.options.robust.clip) << ",,\n";
  for (const auto what : {fitting::Handled::kFlipCorrected, fitting::Handled::kFlipLeftOut,
                          fitting::Handled::kOutlierLeftOut}) {
    std::string lines;
    for (const fitting::Handled& h : r.handled)
      if (h.what == what) lines += (lines.empty() ? "" : ";") + std::to_string(h.line);
    out << handledKey(what) << ',' << csvField(lines) << ",,line\n";
  }
  if (r.velocities) writeVelocityQuantitiesCsv(out, *r.velocities);
  if (const std::string held = fixedKeys(o); !held.empty()) out << "fixed," << csvField(held) << ",,\n";
  for (const std::string& w : r.warnings) out << "warning," << csvField(w) << ",,\n";
  out << '\n';
  writeFitResiduals(out, Format::kCsv, r);
  if (r.velocities) writeVelocityResidualsCsv(out, r.velocities->residuals);
}

// The orbit as the fitting room writes it (and ephem --orbit reads it
// back), then what the fit did and every measure's O − C.
void writeFitJson(Output& out, const FitReport& r) {
  text::JsonWriter json(out);
  json.beginObject();
  fitting::writeFittedOrbit(json, r.orbit, r.measuresFile);
  json.member("left_out", r.leftOut);
  json.member("node_ambiguity", r.velocities ? kNodeFixedByVelocities : kNodeAmbiguity);
  json.member("start", text::orNull(r.start));
  json.member("flips", flipsKey(r.options));
  json.member("outliers", outliersKey(r.options));
  json.member("clip", r.options.robust.clip);
  json.key("handled");
  json.beginArray();
  for (const fitting::Handled& h : r.handled) {
    json.beginObject();
    json.member("line", h.line);
    json.member("done", handledKey(h.what));
    json.endObject();
  }
  json.endArray();
  json.member("warnings", r.warnings);
  json.member("columns", r.columns.names);
  json.key("residuals");
  json.beginArray();
  writeFitResiduals(out, Format::kJson, r, &json);
  json.endArray();
  json.key("summary");
  summaryJson(json, r.residuals.summary);
  json.key("summary_unflagged");
  summaryJson(json, r.residuals.unflagged);
  if (r.velocities) writeVelocityJson(json, *r.velocities);
  json.endObject();
  json.endDocument();
}

constexpr int kMostDecimalsInARow = 19;

// A number as the catalogue row gives it: its shortest text, or where that
// is longer than the field holds, rounded to the most decimals that fit
// (0.000602900008923569 for 0.0006029000089235694 in 20 characters).
std::string rowNumber(double x) {
  const std::size_t width = static_cast<std::size_t>(catalogue::field::PERIOD_Y.definition().maxWidth);
  std::string t = text::shortestFixedText(x);  // vbcatalog reads no exponents
  for (int decimals = kMostDecimalsInARow; t.size() > width && decimals >= 0; --decimals)
    t = text::formatFixed(x, 0, decimals);
  return t;
}

}  // namespace

void writeFit(Output& out, Format format, const FitReport& report) {
  switch (format) {
    case Format::kText: writeFitText(out, report); break;
    case Format::kCsv: writeFitCsv(out, report); break;
    case Format::kJson: writeFitJson(out, report); break;
  }
}

std::string catalogueRow(const catalogue::OrbitValue& orbit) {
  using catalogue::fieldCalled;
  const catalogue::Identity& id = orbit.identity;
  const core::OrbitalElements& e = orbit.elements;
  const core::ElementUncertainties& u = orbit.uncertainties;
  const auto error = [](const std::optional<double>& x) { return x ? rowNumber(*x) : std::string(); };
  const std::pair<catalogue::Field, std::string> cells[] = {
      {fieldCalled("ADS"), id.ads},
      {fieldCalled("NAME"), id.name},
      {fieldCalled("WDS"), id.wds},
      {fieldCalled("HD"), id.hd},
      {fieldCalled("HIP"), id.hip},
      {fieldCalled("NAMES"), joinedNames(id.names)},
      {fieldCalled("ALPHA"), orbit.place ? text::shortestText(orbit.place->ra) : ""},
      {fieldCalled("DELTA"), orbit.place ? text::shortestText(orbit.place->dec) : ""},
      {fieldCalled("PERIOD_Y"), rowNumber(e.period)},
      {fieldCalled("PERIAS_T"), rowNumber(e.periastronTime)},
      {fieldCalled("ECCEN"), rowNumber(e.eccentricity)},
      {fieldCalled("SEMIAX"), rowNumber(e.semiaxis)},
      {fieldCalled("INCLIN"), rowNumber(e.inclination)},
      {fieldCalled("NODE"), rowNumber(e.node)},
      {fieldCalled("LNGPER"), rowNumber(e.periastronLongitude)},
      {fieldCalled("P_ERR"), error(u.period)},
      {fieldCalled("T_ERR"), error(u.periastronTime)},
      {fieldCalled("E_ERR"), error(u.eccentricity)},
      {fieldCalled("A_ERR"), error(u.semiaxis)},
      {fieldCalled("I_ERR"), error(u.inclination)},
      {fieldCalled("NODE_ERR"), error(u.node)},
      {fieldCalled("LNGPER_ERR"), error(u.periastronLongitude)},
      {fieldCalled("REF"), orbit.reference},
  };
  // A text as vbcatalog takes it: one line, UTF-8, no longer than its field
  // (a NAME from a long file name is cut); the numbers fit as written.
  std::string header, row;
  for (const auto& [field, value] : cells) {
    const catalogue::FieldDefinition& d = field.definition();
    header += (header.empty() ? "" : ",") + std::string(field.name());
    row += (&field == &cells[0].first ? "" : ",") +
           csvField(d.type == 'C' ? text::oneLineText(value, static_cast<std::size_t>(d.maxWidth)) : value);
  }
  return header + '\n' + row + '\n';
}

}  // namespace vborbit
