// Writing whole files in one go, so that a failure never leaves one half
// written nor harms a file that is already there: the bytes go to a new file
// in the target's folder, which is renamed into place only when complete.
// A pipe or a character device is written into instead (it cannot be
// replaced, and a user who names one means it to be written); a folder, a
// block device or a socket is refused.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace text {

// The pieces of a file, in order: each call puts the next piece into piece
// and returns true, or returns false when none is left. Pieces that cannot
// be made (what they are made from cannot be read) throw PiecesFailed: the
// write fails with its text, as one whose bytes cannot be written does.
using FilePieces = std::function<bool(std::string& piece)>;
struct PiecesFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The pieces of bytes held whole: one piece, bytes itself, which must
// outlive them.
FilePieces piecesOf(const std::string& bytes);

// Writes the pieces to path atomically: a new file in path's folder,
// written, flushed to the disk and renamed onto path. Where path is a
// symbolic link, what it leads to is replaced and the link stays. The new
// file is unnamed (O_TMPFILE) while it is written where the filesystem
// allows, so that nothing is left of it even when the process is killed;
// else it is made with mkstemp under a hidden name beside the target, cut
// to fit the folder's longest name. It takes the permission bits of the
// file it replaces, or those the umask leaves of 0666 when there is none.
// SIGINT, SIGTERM, SIGHUP or SIGPIPE while the new file has a name remove
// it before the signal ends the process. Where path is a pipe or a
// character device (or a link to one), the pieces are written into it; a
// folder, a block device or a socket is refused (text/output_files.h).
// Returns the empty text on success, else what failed (the new file is
// removed). kNamed takes the second way from the start.
enum class NewFile { kUnnamedWherePossible, kNamed };
std::string writeFileAtomically(const std::string& path, const FilePieces& pieces,
                                NewFile how = NewFile::kUnnamedWherePossible);

// The same for bytes held whole.
std::string writeFileAtomically(const std::string& path, const std::string& bytes,
                                NewFile how = NewFile::kUnnamedWherePossible);

// One file of several written together.
struct FileToWrite {
  std::string path;
  FilePieces pieces;
};
constexpr std::size_t kMostFilesTogether = 8;

// Writes the files together, all or none: each new file is made complete
// first, then the pipes and devices among them are written, then every new
// file is renamed into place, so that a failure before the renames leaves
// none of them and harms no file there. Returns the empty text on success,
// else what failed (and, should a rename itself fail, which were written).
std::string writeFilesTogether(const std::vector<FileToWrite>& files, NewFile how = NewFile::kUnnamedWherePossible);

}  // namespace text
