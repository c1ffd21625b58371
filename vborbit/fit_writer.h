// What vborbit fit prints: an orbit fitted to the measures of a file, as
// text, as CSV or as JSON, and the catalogue row of the orbit that
// vbcatalog reads.
#pragma once

#include <cstddef>
#include "vborbit/output.h"
#include <string>
#include <vector>

#include "catalogue/orbit_value.h"
#include "fitting/fit.h"
#include "fitting/result.h"
#include "measures/measures.h"
#include "measures/residuals.h"
#include "vborbit/fit_velocity_writer.h"
#include "vborbit/writing.h"

namespace vborbit {

// An orbit fitted to the measures of measuresFile: the seven elements with
// their errors, χ², N, ν = 2N − 7, χ²/ν and the RMS of O − C in θ and ρ, how
// the errors were found and the ambiguity of the node; the loss, the grid's
// nodes or the start, what was done with flips and outliers, the warnings;
// the text form with the correlations, CSV a row a quantity (quantity,
// value, error, unit), JSON with the covariance and the correlations too;
// then every measure's O − C against the fitted orbit with its flag, as
// resid writes them (in CSV, resid's table after an empty line). The text
// form gives each element to two significant digits of its error.
struct FitReport {
  const std::string& measuresFile;
  const fitting::FittedOrbit& orbit;
  std::size_t leftOut = 0;  // rows whose use is 0
  const fitting::FitOptions& options;
  const std::vector<fitting::Handled>& handled;
  std::string start;  // what the refinement started from; empty where the grid was searched
  std::vector<std::string> warnings;
  const measures::Columns& columns;
  const measures::ResidualReport& residuals;
  const VelocityReport* velocities = nullptr;  // the radial velocities fitted with the measures
};
void writeFit(Output& out, Format format, const FitReport& report);

// An orbit (its designations, its elements and reference) and its errors
// as a CSV file that vbcatalog --format csv reads: a header row of the
// catalogue's field names, then the orbit's row (with HD, HIP and names
// where it has them), every number as the shortest text without an
// exponent that reads back as the same double. ALPHA and DELTA are the
// orbit's place, in the degrees vbcatalog reads, where it has one (a fit
// started from a catalogue's star); else blank, as measures alone know no
// place in the sky.
std::string catalogueRow(const catalogue::OrbitValue& orbit);

}  // namespace vborbit
