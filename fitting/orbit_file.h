// The orbit of a fit as its JSON holds it (vborbit fit --format json):
// written, and read back so that an ephemeris can be computed from it (the
// seven elements, their errors and their covariance). The file is read as
// strictly as the fit wrote it: the elements where the solver computes
// them and in the ranges a fit gives them, errors not below 0 that are the
// square roots of the covariance's variances, and a covariance that is
// symmetric and positive semi-definite, both within rounding.
#pragma once

#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "core/orbit.h"
#include "core/position_errors.h"
#include "fitting/radial_velocity.h"
#include "fitting/result.h"
#include "text/json_writer.h"

namespace fitting {

// The format of a fit's JSON, its "format" member: the elements and their
// errors in "elements" and "element_errors", each keyed as core::kElements
// names them, in the order of "order" and of the covariance.
constexpr const char* kFitFormat = "vborbit-fit/2";
// A fit's JSON written before it had a "format" member gave each element as
// {"value", "error"} under these names, in this order (of its "order" and
// covariance); it is read as well.
constexpr std::array<const char*, 7> kFirstFitElementKeys = {
    "period", "periastron_time", "eccentricity", "semiaxis", "inclination", "node", "periastron_longitude"};

// The loss's name in a fit's JSON and CSV: least-squares, huber or cauchy.
const char* lossName(LossKind loss);

// The fitted orbit of the measures of measuresFile as members of the object
// json has open: "format", "measures_file", "count", "span_y",
// "periods_searched_y" (where the grid was searched), "elements",
// "element_errors", "order", "fixed" (the keys of the elements held at
// the start's, where any was), "covariance", "correlation" (7 by 7, in the
// order), "chi2", "freedom", "reduced_chi2", "errors_scaled", "rms"
// ("theta_deg", "rho_arcsec"), "period_beyond_span", "loss", "loss_sum"
// and "nodes".
void writeFittedOrbit(text::JsonWriter& json, const FittedOrbit& orbit, std::string_view measuresFile);

// The largest file read: a fit takes at most 100000 measures, and its JSON
// gives each one's residuals and its row in some hundreds of bytes, tens of
// megabytes in all.
constexpr std::size_t kMostFitFileBytes = std::size_t{1} << 30;

// The longest period an orbit file may give: a fit of measures made at
// most 200000 years apart (the epochs -100000 to 100000) searches periods
// up to four times that.
constexpr double kLongestFittedPeriod = 1e6;  // years

// Within rounding: a variance's square root and its error agree within a
// relative kErrorAgreement (the fit rounds both to double from one long
// double); the covariance, taken as correlations, is symmetric within
// kCorrelationTolerance and has no eigenvalue below -kCorrelationTolerance
// (the rounding of a correlation to double is some 1e-16).
constexpr double kErrorAgreement = 1e-9;
constexpr double kCorrelationTolerance = 1e-9;

struct FittedOrbitFile {
  std::string measures;  // the measures file the orbit was fitted to, as the fit named it
  core::OrbitalElements elements;
  core::ElementUncertainties errors;  // each given
  core::ElementCovariance covariance{};
  // K1, K2, γ and the offsets of a fit with radial velocities
  // ("velocity_orbit"); none for a fit of measures alone.
  std::optional<VelocityElements> velocities;
};

struct FitFileReading {
  std::optional<FittedOrbitFile> orbit;
  enum Problem {
    kNone,
    kReadFailed,       // the source could not be read
    kTooLarge,         // longer than kMostFitFileBytes
    kOutOfMemory,      // more than the memory there is
    kNoJson,           // no JSON (why: where it shows, "at byte 12")
    kNumberBeyondRange,  // JSON with a number beyond the range of a double (why: the number, "1e400")
    kNoFittedOrbit,    // JSON, but not the orbit of a fit
    kCannotBeComputed  // elements the solver computes no places for
  } problem = kNone;
  std::string why;  // what is wrong, in words ("its covariance is not symmetric"); empty for kNone
};

FitFileReading readFitFile(std::istream& in);

// Why a covariance is no covariance of seven elements, each in its unit:
// a negative variance, not symmetric or not positive semi-definite within
// kCorrelationTolerance (as correlations); empty when it is one.
std::string covarianceProblem(const core::ElementCovariance& covariance);

}  // namespace fitting
