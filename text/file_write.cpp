#include "text/file_write.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "text/output_files.h"

namespace text {
namespace {

std::string failed(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The temporary files a signal handler may remove: their paths in buffers
// of their own, so that the handler touches nothing but async-signal-safe
// calls and this memory. A path is entered, and the count raised, only with
// the guarded signals held back.
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
char guardedPaths[kMostFilesTogether][PATH_MAX];
volatile std::sig_atomic_t guardedCount = 0;

sigset_t guardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kGuardedSignals) sigaddset(&set, s);
  return set;
}

extern "C" void removeTemporaryFiles(int signal) {
  for (std::sig_atomic_t k = 0; k < guardedCount; ++k) unlink(guardedPaths[k]);
  // The handler was installed with SA_RESETHAND: the signal raised again
  // takes its default action once the handler returns.
  raise(signal);
}

// The guarded signals held back while it lives.
class HeldSignals {
 public:
  HeldSignals() {
    const sigset_t held = guardedSignals();
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

// Removes the temporary files it is told of when a guarded signal ends the
// process while they exist; signals the process ignores stay ignored.
class SignalGuard {
 public:
  SignalGuard() {
    struct sigaction action {};
    action.sa_handler = removeTemporaryFiles;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t k = 0; k < std::size(kGuardedSignals); ++k) {
      sigaction(kGuardedSignals[k], nullptr, &previous_[k]);
      if (previous_[k].sa_handler != SIG_IGN) sigaction(kGuardedSignals[k], &action, nullptr);
    }
  }
  ~SignalGuard() {
    const HeldSignals held;
    release();
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // Enters path, to be called with the signals held back; a path too long
  // for the buffer is not guarded (mkstemp's paths are shorter than PATH_MAX).
  void add(const std::string& path) {
    if (path.size() >= PATH_MAX || guardedCount >= static_cast<std::sig_atomic_t>(kMostFilesTogether)) return;
    std::memcpy(guardedPaths[guardedCount], path.c_str(), path.size() + 1);
    guardedCount = guardedCount + 1;
  }

  // Runs step (the renames, or the removals, of the temporary files) with
  // the guarded signals held back, then puts the previous actions back: a
  // signal that came meanwhile takes effect after, and finds no temporary
  // file.
  template <typename Step>
  auto finally(Step step) {
    const HeldSignals held;
    auto result = step();
    release();
    return result;
  }

 private:
  void release() {
    if (released_) return;
    released_ = true;
    guardedCount = 0;
    for (std::size_t k = 0; k < std::size(kGuardedSignals); ++k) sigaction(kGuardedSignals[k], &previous_[k], nullptr);
  }

  struct sigaction previous_[std::size(kGuardedSignals)] {};
  bool released_ = false;
};

// The permission bits the new file takes: those of the file it replaces,
// else what the umask leaves of 0666.
mode_t permissionsFor(const std::string& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 0777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// A hidden name for the new file beside name in folder, ending in six
// characters to be made unique: the name cut (at a character's start) so
// that the whole stays within the folder's longest name.
std::string temporaryPattern(const std::filesystem::path& folder, const std::string& name) {
  long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  constexpr std::size_t kAround = 8;  // "." before, ".XXXXXX" after
  std::size_t keep = std::min(name.size(), static_cast<std::size_t>(longest) > kAround ? longest - kAround : 0);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return (folder / ("." + name.substr(0, keep) + ".XXXXXX")).string();
}

// The pattern's six X made unique for this attempt.
std::string fromPattern(const std::string& pattern, unsigned attempt) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uint64_t v = (static_cast<std::uint64_t>(getpid()) << 32) ^ (static_cast<std::uint64_t>(time(nullptr)) << 8) ^
                    (attempt * 0x9E3779B97F4A7C15ULL) ^ reinterpret_cast<std::uintptr_t>(&pattern);
  std::string name = pattern;
  for (std::size_t k = name.size() - 6; k < name.size(); ++k, v /= 62) name[k] = kLetters[v % 62];
  return name;
}

// An unnamed file in folder (O_TMPFILE), which nothing leaves behind: it
// gets a name only once complete. -1 where the filesystem has no such files
// or the process cannot give one a name (through /proc/self/fd).
int unnamedFile(const std::filesystem::path& folder) {
  if (access("/proc/self/fd", X_OK) != 0) return -1;
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the unnamed file fd a unique name from pattern; the name, or empty
// with errno set.
std::string nameUnnamedFile(int fd, const std::string& pattern) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = fromPattern(pattern, attempt);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

// Writes the pieces to fd, sets the permissions and flushes; empty on
// success, else what failed of the file called name.
std::string fill(int fd, const FilePieces& pieces, mode_t permissions, const std::string& name) {
  try {
    for (std::string piece; pieces(piece);)
      if (!writeAll(fd, piece)) return failed("cannot write", name);
  } catch (const PiecesFailed& e) {
    return e.what();
  }
  // The new file is private (0600) until it is complete.
  if (fchmod(fd, permissions) != 0) return failed("cannot set the permissions of", name);
  if (fsync(fd) != 0) return failed("cannot flush", name);
  return {};
}

// The rename itself is made durable by flushing the folder.
void flushFolder(const std::filesystem::path& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// A new file made complete, not yet in place: unnamed (its descriptor
// open), or under a temporary name.
struct NewFileMade {
  std::string target;
  std::filesystem::path folder;
  std::string pattern;    // the temporary name an unnamed file is given, to be made unique
  int unnamed = -1;
  std::string temporary;  // the name of a named one
};

// Makes the new file for path complete in target's folder; empty on
// success, else what failed (made then holds what discard removes).
std::string makeNewFile(const std::string& path, const FilePieces& pieces, NewFile how, SignalGuard& guard,
                        NewFileMade& made) {
  namespace fs = std::filesystem;
  const fs::path target = replacedFile(path);
  made.target = target.string();
  made.folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  made.pattern = temporaryPattern(made.folder, target.filename().string());
  const mode_t permissions = permissionsFor(made.target);
  if (how == NewFile::kUnnamedWherePossible && (made.unnamed = unnamedFile(made.folder)) >= 0)
    return fill(made.unnamed, pieces, permissions, "the new file for " + made.target);
  // mkstemp creates the file anew (O_CREAT | O_EXCL), so the temporary name
  // can never lead onto a file or link that is already there. The signals
  // are held back until the guard knows the name.
  std::string temporary = made.pattern;
  int fd = -1;
  {
    const HeldSignals held;
    fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd >= 0) guard.add(made.temporary = temporary);
  }
  if (fd < 0) return failed("cannot create a temporary file in", made.folder.string());
  std::string problem = fill(fd, pieces, permissions, temporary);
  if (close(fd) != 0 && problem.empty()) problem = failed("cannot write", temporary);
  return problem;
}

// Removes what is left of the new files (called with the signals held back).
void discard(std::vector<NewFileMade>& made) {
  for (NewFileMade& m : made) {
    if (m.unnamed >= 0) close(m.unnamed);
    if (!m.temporary.empty()) unlink(m.temporary.c_str());
    m.unnamed = -1, m.temporary.clear();
  }
}

// Writes the pieces into the pipe or character device at path.
std::string writeInto(const std::string& path, const FilePieces& pieces) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed("cannot open", path);
  struct stat s {};
  // What was looked at may have been replaced since: a regular file is never
  // written over in place.
  if (fstat(fd, &s) != 0 || !(S_ISFIFO(s.st_mode) || S_ISCHR(s.st_mode))) {
    close(fd);
    return "cannot write " + path + ": it is no longer a pipe or a character device";
  }
  std::string problem;
  try {
    for (std::string piece; problem.empty() && pieces(piece);)
      if (!writeAll(fd, piece)) problem = failed("cannot write", path);
  } catch (const PiecesFailed& e) {
    problem = e.what();
  }
  if (close(fd) != 0 && problem.empty()) problem = failed("cannot write", path);
  return problem;
}

// Puts each new file in place (called with the signals held back): an
// unnamed file given a temporary name first, then renamed onto its target.
// Empty on success, else what failed and which were written.
std::string putInPlace(std::vector<NewFileMade>& made) {
  std::string written;
  for (NewFileMade& m : made) {
    if (m.unnamed >= 0) {
      m.temporary = nameUnnamedFile(m.unnamed, m.pattern);
      const int nameError = errno;
      close(m.unnamed);
      m.unnamed = -1;
      errno = nameError;
      if (m.temporary.empty()) {
        std::string problem = failed("cannot name the new file in", m.folder.string());
        discard(made);
        return problem + (written.empty() ? "" : "; written: " + written);
      }
    }
    if (rename(m.temporary.c_str(), m.target.c_str()) != 0) {
      std::string problem = failed("cannot rename the new file to", m.target);
      discard(made);
      return problem + (written.empty() ? "" : "; written: " + written);
    }
    m.temporary.clear();
    written += (written.empty() ? "" : ", ") + m.target;
  }
  return {};
}

}  // namespace

std::string writeFilesTogether(const std::vector<FileToWrite>& files, NewFile how) {
  if (files.size() > kMostFilesTogether)
    return "cannot write " + std::to_string(files.size()) + " files together: at most " +
           std::to_string(kMostFilesTogether);
  SignalGuard guard;
  std::vector<NewFileMade> made;
  std::vector<const FileToWrite*> streams;
  const auto fail = [&](std::string problem) {
    guard.finally([&] {
      discard(made);
      return 0;
    });
    return problem;
  };
  for (const FileToWrite& f : files) {
    const OutputPlace place = outputPlace(f.path);
    if (!place.problem.empty()) return fail(place.problem);
    if (place.way == OutputWay::kWrittenInto) {
      streams.push_back(&f);
      continue;
    }
    made.emplace_back();
    if (std::string problem = makeNewFile(f.path, f.pieces, how, guard, made.back()); !problem.empty())
      return fail(problem);
  }
  for (const FileToWrite* f : streams)
    if (std::string problem = writeInto(f->path, f->pieces); !problem.empty()) return fail(problem);
  const std::string problem = guard.finally([&] { return putInPlace(made); });
  for (const NewFileMade& m : made) flushFolder(m.folder);
  return problem;
}

std::string writeFileAtomically(const std::string& path, const FilePieces& pieces, NewFile how) {
  return writeFilesTogether({{path, pieces}}, how);
}

FilePieces piecesOf(const std::string& bytes) {
  return [&bytes, given = false](std::string& piece) mutable {
    if (given) return false;
    given = true;
    piece = bytes;
    return true;
  };
}

std::string writeFileAtomically(const std::string& path, const std::string& bytes, NewFile how) {
  return writeFileAtomically(path, piecesOf(bytes), how);
}

}  // namespace text
