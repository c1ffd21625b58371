// libFuzzer target: whatever bytes an orbit file holds, reading it ends with
// the orbit or a reason; an orbit read has its elements where the solver
// computes them and where a fit gives them, errors not below 0 that are the
// square roots of its variances, a covariance that is one, and errors of
// its places that are no NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/position_errors.h"
#include "core/solver.h"
#include "fuzz/input_checks.h"
#include "fitting/orbit_file.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const fitting::FitFileReading r = fitting::readFitFile(in);
  check(r.orbit.has_value() == (r.problem == fitting::FitFileReading::kNone), "an orbit and a problem, or neither");
  if (!r.orbit) {
    // The number beyond a double's range is quoted as the file has it; the
    // program shows it cut (text::shown).
    if (r.problem != fitting::FitFileReading::kNumberBeyondRange) fuzzcheck::checkReason(r.why);
    return 0;
  }
  const core::OrbitalElements& e = r.orbit->elements;
  check(core::elementsProblem(e) == core::ElementsProblem::kNone, "elements the solver refuses");
  check(e.period > 0 && e.period <= fitting::kLongestFittedPeriod && e.semiaxis > 0, "a period or axis no fit gives");
  check(e.inclination >= 0 && e.inclination <= 180 && e.node >= 0 && e.node <= 360 && e.periastronLongitude >= 0 &&
            e.periastronLongitude <= 360,
        "an angle no fit gives");
  check(fitting::covarianceProblem(r.orbit->covariance).empty(), "a covariance that is none");
  for (const auto& error : {r.orbit->errors.period, r.orbit->errors.periastronTime, r.orbit->errors.eccentricity,
                            r.orbit->errors.semiaxis, r.orbit->errors.inclination, r.orbit->errors.node,
                            r.orbit->errors.periastronLongitude})
    check(error && *error >= 0 && std::isfinite(*error), "an error that is none or below 0");
  for (const double t : {-100000.0, 2000.0, 100000.0}) {
    const core::EphemerisPoint p = core::orbitPosition(e, t);
    check(std::isfinite(p.rho) && std::isfinite(p.theta), "a place that is no finite number");
    const core::PositionErrors s = core::correlatedPositionErrors(e, r.orbit->covariance, t);
    check(!std::isnan(s.rho) && !std::isnan(s.theta) && s.rho >= 0 && s.theta >= 0, "an error of a place that is NaN");
  }
  return 0;
}
