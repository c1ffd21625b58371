#include "vborbit/fit_velocity_writer.h"

#include "fitting/velocity_orbit_file.h"
#include "fitting/velocity_points.h"
#include "text/number_text.h"
#include "vborbit/writing.h"

namespace vborbit {
namespace {

const char* componentName(measures::Component c) { return c == measures::Component::kB ? "B" : "A"; }

// x ± error to two significant digits of the error.
std::string withError(double x, double error) {
  const int decimals = significantDecimals(error, 0, 2, kMostErrorDecimals);
  return text::formatFixed(x, 0, decimals) + " \u00b1 " + text::formatFixed(error, 0, decimals);
}

// The velocity quantities as rows: key, symbol, value, error, unit.
struct Row {
  std::string key, symbol;
  double value, error;
  std::string unit;
};
std::vector<Row> rowsOf(const fitting::VelocityOrbit& o) {
  const fitting::VelocityElements& v = o.elements;
  std::vector<Row> rows;
  if (v.hasA) rows.push_back({"k1_kms", "K1", v.k1, o.k1Error, "km/s"});
  if (v.hasB) rows.push_back({"k2_kms", "K2", v.k2, o.k2Error, "km/s"});
  rows.push_back({"gamma_kms", "\u03b3", v.gamma, o.gammaError, "km/s"});
  for (std::size_t k = 0; k < v.offsets.size(); ++k)
    rows.push_back({"offset_kms " + fitting::instrumentName(v.instruments[k + 1]),
                    "offset of " + fitting::instrumentName(v.instruments[k + 1]), v.offsets[k],
                    o.offsetErrors[k], "km/s"});
  return rows;
}

// A unit as the text form shows it.
std::string unitText(const std::string& unit) {
  if (unit == "msun") return " M\u2609";
  if (unit == "deg") return "\u00b0";
  if (unit.empty()) return "";
  return " " + unit;
}

}  // namespace

const char* const kNodeFixedByVelocities =
    "\u03a9 is given from 0 to 360\u00b0: the velocities tell the ascending node (at which B recedes) from the "
    "descending one";

void writeVelocityText(Output& out, const VelocityReport& r) {
  const fitting::VelocityOrbit& o = r.orbit;
  out << "\nradial velocities: " << o.count << (o.spectroscopic ? " (velocities alone: a, i and \u03a9 not fitted)" : "")
      << '\n';
  for (const Row& row : rowsOf(o))
    out << (textWidth(row.symbol) < 3 ? padded(row.symbol, 3, false) + "= " : row.symbol + " = ")
        << withError(row.value, row.error) << " km/s\n";
  if (!o.elements.instruments.empty() && !o.elements.instruments.front().empty())
    out << "\u03b3 is that of " << o.elements.instruments.front() << "'s velocities\n";
  out << "velocities' \u03c7\u00b2 = " << text::formatFixed(o.chiSquare, 0, 2) << "   O\u2212C RMS:";
  if (o.elements.hasA) out << " A " << text::formatFixed(o.rmsA, 0, 3) << " km/s";
  if (o.elements.hasB) out << (o.elements.hasA ? "," : "") << " B " << text::formatFixed(o.rmsB, 0, 3) << " km/s";
  out << "\nconventions: " << fitting::kVelocityConventions << '\n';
  if (o.parallax)
    out << "trigonometric parallax given: " << text::shortestText(o.parallax->value) << " \u00b1 "
        << text::shortestText(o.parallax->error) << " mas\n";
  out << "\nderived:\n";
  for (const fitting::DerivedQuantity& d : o.derived)
    out << "  " << d.symbol << " = " << withError(d.value, d.error) << unitText(d.unit) << '\n';
  out << "\nO\u2212C of every velocity against the fitted orbit:\n";
  writeVelocityResidualsText(out, r.residuals);
}

void writeVelocityResidualsText(Output& out, const std::vector<fitting::VelocityResidual>& residuals) {
  Table t;
  t.right = {true, true, false, false, true, true, true, true, true};
  t.rows.push_back({"line", "epoch", "comp", "instrument", "phase", "rv", "rv_err", "rv_calc", "O-C"});
  for (const fitting::VelocityResidual& v : residuals) {
    const measures::Velocity& m = *v.velocity;
    t.rows.push_back({std::to_string(m.line), text::formatFixed(m.epoch, 0, 4), componentName(m.component),
                      m.instrument, text::formatFixed(v.phase, 0, 4), text::formatFixed(m.velocity, 0, 3),
                      m.error ? text::formatFixed(*m.error, 0, 3) : "", text::formatFixed(v.computed, 0, 3),
                      text::formatFixed(v.residual, 0, 3)});
  }
  writeTable(out, t);
}

void writeVelocityQuantitiesCsv(Output& out, const VelocityReport& r) {
  for (const Row& row : rowsOf(r.orbit))
    out << csvField(row.key) << ',' << text::shortestText(row.value) << ',' << text::shortestText(row.error) << ','
        << row.unit << '\n';
  out << "velocity_count," << r.orbit.count << ",,\n"
      << "velocity_chi2," << text::shortestText(r.orbit.chiSquare) << ",,\n";
  if (r.orbit.parallax)
    out << "parallax_mas," << text::shortestText(r.orbit.parallax->value) << ','
        << text::shortestText(r.orbit.parallax->error) << ",mas\n";
  for (const fitting::DerivedQuantity& d : r.orbit.derived)
    out << d.key << ',' << text::shortestText(d.value) << ',' << text::shortestText(d.error) << ',' << d.unit << '\n';
  out << "conventions," << csvField(fitting::kVelocityConventions) << ",,\n";
}

void writeVelocityResidualsCsv(Output& out, const std::vector<fitting::VelocityResidual>& residuals) {
  out << "\nline,epoch,component,instrument,phase,rv_kms,rv_err_kms,rv_calc_kms,rv_residual_kms\n";
  for (const fitting::VelocityResidual& v : residuals) {
    const measures::Velocity& m = *v.velocity;
    out << m.line << ',' << text::shortestText(m.epoch) << ',' << componentName(m.component) << ','
        << csvField(m.instrument) << ',' << text::shortestText(v.phase) << ',' << text::shortestText(m.velocity) << ','
        << (m.error ? text::shortestText(*m.error) : "") << ',' << text::shortestText(v.computed) << ','
        << text::shortestText(v.residual) << '\n';
  }
}

void writeVelocityJson(text::JsonWriter& json, const VelocityReport& r) {
  fitting::writeVelocityOrbit(json, r.orbit);
  velocityResidualsJson(json, r.residuals);
}

void velocityResidualsJson(text::JsonWriter& json, const std::vector<fitting::VelocityResidual>& residuals) {
  json.key("velocity_residuals");
  json.beginArray();
  for (const fitting::VelocityResidual& v : residuals) {
    const measures::Velocity& m = *v.velocity;
    json.beginObject();
    json.member("line", m.line);
    json.key("epoch");
    json.epoch(m.epoch);
    json.member("component", componentName(m.component));
    json.member("instrument", m.instrument);
    json.member("phase", v.phase);
    json.member("rv_kms", m.velocity);
    json.member("rv_err_kms", m.error);
    json.member("rv_calc_kms", v.computed);
    json.member("rv_residual_kms", v.residual);
    json.endObject();
  }
  json.endArray();
}

}  // namespace vborbit
