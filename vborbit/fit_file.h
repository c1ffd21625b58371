// ephem --orbit FILE: the orbit a fit wrote, read (fitting/orbit_file.h),
// with what vborbit says where it cannot be.
#pragma once

#include <optional>
#include <string>

#include "fitting/orbit_file.h"

namespace vborbit {

// The fitted orbit of the file at path; nothing after saying why it is none.
std::optional<fitting::FittedOrbitFile> readFitFile(const std::string& path);

}  // namespace vborbit
