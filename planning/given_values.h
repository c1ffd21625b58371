// The numbers of a plan's row that are not the solver's, as the plan gives
// them in CSV, JSON and to Python: to the decimals they carry, not to the
// digits of the binary double (a declination of 58.43669, not
// 58.436690000000006; a magnitude difference of 0.9, not
// 0.9000000000000004).
#pragma once

#include <optional>

#include "planning/plan.h"

namespace planning {

// The catalogue's coordinates (1/1000 degree with two decimals), the sky's
// altitudes and azimuths (UT1 taken as UTC alone moves them by up to
// 0.004°), the Moon's distance (eraMoon98 is good to some arcminutes) and
// its lit fraction.
constexpr int kCoordinateDecimals = 5;
constexpr int kSkyDecimals = 3;
constexpr int kMoonDecimals = 1;
constexpr int kLitDecimals = 2;

// The number nearest to x with the decimals given: the double that the
// shortest text of x to those decimals reads back as.
double rounded(double x, int decimals);

// The decimals of the shortest text of a magnitude as the catalogue gives
// it (6, 4.1, 5.17), at most three.
int magnitudeDecimals(double magnitude);

// |V2 − V1| to the decimals the two magnitudes give, not the binary
// difference of the two.
std::optional<double> givenDifference(const PlanRow& r);

}  // namespace planning
