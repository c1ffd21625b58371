// Writing a whole file in one go, so that a failure never leaves it half
// written nor harms a file that is already there: the bytes go to a new file
// under a temporary name in the target's folder, which is renamed into place
// only when complete.
#pragma once

#include <functional>
#include <string>

namespace text {

// The pieces of a file, in order: each call puts the next piece into piece
// and returns true, or returns false when none is left.
using FilePieces = std::function<bool(std::string& piece)>;

// Writes the pieces to path atomically: a new file made with mkstemp in
// path's folder, written, flushed to the disk and renamed onto path. The new
// file takes the permission bits of the file it replaces, or those the umask
// leaves of 0666 when there is none. SIGINT, SIGTERM or SIGHUP while the new
// file exists remove it before the signal ends the process. Returns the
// empty text on success, else what failed (the temporary file is removed).
std::string writeFileAtomically(const std::string& path, const FilePieces& pieces);

// The same for bytes held whole.
std::string writeFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace text
