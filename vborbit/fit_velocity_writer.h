// What vborbit fit prints of radial velocities fitted beside the measures
// (or alone): the conventions, K1, K2, γ and the offsets with their
// errors, the derived masses, mass ratio and orbital parallax, and every
// velocity's O − C; in text, CSV and JSON, as parts of the fit's report.
#pragma once

#include "vborbit/output.h"
#include <string>
#include <vector>

#include "fitting/radial_velocity.h"
#include "fitting/velocity_result.h"
#include "text/json_writer.h"

namespace vborbit {

struct VelocityReport {
  const fitting::VelocityOrbit& orbit;
  const std::vector<fitting::VelocityResidual>& residuals;
};

// What the text form says of Ω where velocities fixed it.
extern const char* const kNodeFixedByVelocities;

void writeVelocityText(Output& out, const VelocityReport& r);
// The quantities' rows of the CSV form (quantity, value, error, unit).
void writeVelocityQuantitiesCsv(Output& out, const VelocityReport& r);
// Every velocity's O − C: the text form's table; CSV's, after an empty
// line; JSON's "velocity_residuals" as a member of the object json has open.
void writeVelocityResidualsText(Output& out, const std::vector<fitting::VelocityResidual>& residuals);
void writeVelocityResidualsCsv(Output& out, const std::vector<fitting::VelocityResidual>& residuals);
void velocityResidualsJson(text::JsonWriter& json, const std::vector<fitting::VelocityResidual>& residuals);
// "velocity_orbit" and "velocity_residuals" as members of the object json
// has open.
void writeVelocityJson(text::JsonWriter& json, const VelocityReport& r);

}  // namespace vborbit
