// What vborbit find prints: the orbits a query finds, as a list of aligned
// columns, as CSV (a row an orbit) or as JSON (the catalogue and each orbit
// as the star of an ephemeris is given).
#pragma once

#include "vborbit/output.h"
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "vborbit/writing.h"

namespace vborbit {

// The orbits, one line each under a line of column names: record number,
// WDS designation, name or discoverer designation, ADS, grade, period (y),
// semi-axis ("), reference; V1 and V2 where some orbit has one. Also the
// list a message shows of the orbits a star matches.
void writeOrbitList(Output& out, const std::vector<catalogue::Orbit>& orbits);

// The orbits as find lists them: the text list above, CSV (record, wds,
// designation, ads, grade, period_y, semiaxis_arcsec, reference, names
// parted by ";", v1, v2) or JSON.
void writeOrbits(Output& out, Format format, const std::string& catalogue,
                 const std::vector<catalogue::Orbit>& orbits);

}  // namespace vborbit
