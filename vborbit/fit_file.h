// The orbit of a fit as `vborbit fit --format json` writes it, read back so
// that an ephemeris can be computed from it: the seven elements, their
// errors and their covariance.
#pragma once

#include <optional>
#include <string>

#include "core/orbit.h"
#include "core/position_errors.h"

namespace vborbit {

struct FittedOrbitFile {
  std::string path;
  std::string measures;  // the measures file the orbit was fitted to, as the fit named it
  core::OrbitalElements elements;
  core::ElementUncertainties errors;
  core::ElementCovariance covariance{};
};

// The fitted orbit of the file at path; nothing after saying why it is none.
std::optional<FittedOrbitFile> readFitFile(const std::string& path);

}  // namespace vborbit
