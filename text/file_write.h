// Writing a whole file in one go, so that a failure never leaves it half
// written nor harms a file that is already there: the bytes go to a new file
// in the target's folder, which is renamed into place only when complete.
#pragma once

#include <functional>
#include <string>

namespace text {

// The pieces of a file, in order: each call puts the next piece into piece
// and returns true, or returns false when none is left.
using FilePieces = std::function<bool(std::string& piece)>;

// Writes the pieces to path atomically: a new file in path's folder,
// written, flushed to the disk and renamed onto path. Where path is a
// symbolic link, what it leads to is replaced and the link stays. The new
// file is unnamed (O_TMPFILE) while it is written where the filesystem
// allows, so that nothing is left of it even when the process is killed;
// else it is made with mkstemp under a hidden name beside the target, cut
// to fit the folder's longest name. It takes the permission bits of the
// file it replaces, or those the umask leaves of 0666 when there is none.
// SIGINT, SIGTERM or SIGHUP while the new file has a name remove it before
// the signal ends the process. Returns the empty text on success, else what
// failed (the new file is removed).
// kNamed takes the second way from the start.
enum class NewFile { kUnnamedWherePossible, kNamed };
std::string writeFileAtomically(const std::string& path, const FilePieces& pieces,
                                NewFile how = NewFile::kUnnamedWherePossible);

// The same for bytes held whole.
std::string writeFileAtomically(const std::string& path, const std::string& bytes,
                                NewFile how = NewFile::kUnnamedWherePossible);

}  // namespace text
