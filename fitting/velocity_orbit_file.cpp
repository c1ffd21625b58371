/*
 * Streams a fitted velocity orbit to the JSON writer as one nested object, together with the text
 * that states its sign conventions. Output follows the order of the calls, so each object or array
 * opened must be closed before the next key of the enclosing one. Values of a component without
 * velocities go out as empty optionals, which keeps a default 0 from passing for a fitted result.
 */
#include "fitting/velocity_orbit_file.h"

namespace fitting {

// For a circular orbit at nu + omega_B = 0 these give V_A = gamma - K1 and V_B = gamma + K2: the
// components move oppositely about gamma.
const char* const kVelocityConventions =
    "velocities positive receding; the elements are those of B about A, omega is B's (omega_A = omega_B + 180 deg); "
    "the node is that at which B recedes, fixed in 0-360 deg by the velocities; "
    "V_A = gamma - K1 (cos(nu + omega_B) + e cos omega_B), V_B = gamma + K2 (cos(nu + omega_B) + e cos omega_B), "
    "plus the offset of the velocity's instrument";

void writeVelocityOrbit(text::JsonWriter& json, const VelocityOrbit& o) {
  const VelocityElements& v = o.elements;
  json.key("velocity_orbit");
  json.beginObject();
  json.member("conventions", kVelocityConventions);
  json.member("spectroscopic_only", o.spectroscopic);
  json.member("count", o.count);
  json.member("k1_kms", v.hasA ? std::optional<double>(v.k1) : std::nullopt);
  json.member("k1_error_kms", v.hasA ? std::optional<double>(o.k1Error) : std::nullopt);
  json.member("k2_kms", v.hasB ? std::optional<double>(v.k2) : std::nullopt);
  json.member("k2_error_kms", v.hasB ? std::optional<double>(o.k2Error) : std::nullopt);
  json.member("gamma_kms", v.gamma);
  json.member("gamma_error_kms", o.gammaError);
  // Empty both where there are no instruments and where the reference has no label.
  json.member("reference_instrument", v.instruments.empty() ? std::string() : v.instruments.front());
  json.key("offsets");
  json.beginArray();
  // The reference has no offset, so offsets[k] belongs to instruments[k + 1]: with three labels,
  // offsets 0 and 1 are those of labels 1 and 2. offsetErrors is indexed alike and must be as
  // long.
  for (std::size_t k = 0; k < v.offsets.size(); ++k) {
    json.beginObject();
    json.member("instrument", v.instruments[k + 1]);  // as labelled: "" for none
    json.member("offset_kms", v.offsets[k]);
    json.member("error_kms", o.offsetErrors[k]);
    json.endObject();
  }
  json.endArray();
  json.member("chi2", o.chiSquare);
  json.key("rms");
  json.beginObject();
  json.member("a_kms", v.hasA ? std::optional<double>(o.rmsA) : std::nullopt);
  json.member("b_kms", v.hasB ? std::optional<double>(o.rmsB) : std::nullopt);
  json.endObject();
  json.member("parallax_mas", o.parallax ? std::optional<double>(o.parallax->value) : std::nullopt);
  json.member("parallax_error_mas", o.parallax ? std::optional<double>(o.parallax->error) : std::nullopt);
  json.key("derived");
  json.beginObject();
  for (const DerivedQuantity& d : o.derived) {
    json.key(d.key);
    json.beginObject();
    json.member("value", d.value);
    json.member("error", d.error);
    json.endObject();
  }
  json.endObject();
  json.member("order", o.names);
  // Each row becomes one array value; rows and columns follow the names written under "order".
  const auto matrix = [&json](const char* name, const std::vector<std::vector<double>>& m) {
    json.key(name);
    json.beginArray();
    for (const std::vector<double>& row : m) json.value(row);
    json.endArray();
  };
  matrix("covariance", o.covariance);
  matrix("correlation", o.correlation);
  json.endObject();
}

}  // namespace fitting
