// Writing a whole file in one go, so that a failure never leaves it half
// written nor harms a file that is already there: the bytes go to a new file
// under a temporary name in the target's folder, which is renamed into place
// only when complete.
#pragma once

#include <string>

namespace files {

// Writes bytes to path atomically: a new file made with mkstemp in path's
// folder, written, flushed to the disk and renamed onto path. Returns the
// empty text on success, else what failed (the temporary file is removed).
std::string writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace files
