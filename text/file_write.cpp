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
#include <optional>

namespace text {
namespace {

std::string failed(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The one temporary file a signal handler may remove: its path in a buffer
// of its own, so that the handler touches nothing but async-signal-safe
// calls and this memory.
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
char guardedPath[PATH_MAX];

sigset_t guardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kGuardedSignals) sigaddset(&set, s);
  return set;
}
volatile std::sig_atomic_t guarding = 0;

extern "C" void removeTemporaryFile(int signal) {
  if (guarding) unlink(guardedPath);
  // The handler was installed with SA_RESETHAND: the signal raised again
  // takes its default action once the handler returns.
  raise(signal);
}

// Removes the temporary file when a guarded signal ends the process while
// it exists; signals the process ignores stay ignored.
class SignalGuard {
 public:
  explicit SignalGuard(const std::string& path) {
    if (path.size() >= sizeof guardedPath) return;  // mkstemp's path is shorter than PATH_MAX
    std::memcpy(guardedPath, path.c_str(), path.size() + 1);
    guarding = 1;
    struct sigaction action {};
    action.sa_handler = removeTemporaryFile;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t k = 0; k < std::size(kGuardedSignals); ++k) {
      sigaction(kGuardedSignals[k], nullptr, &previous_[k]);
      if (previous_[k].sa_handler != SIG_IGN) sigaction(kGuardedSignals[k], &action, nullptr);
    }
  }
  ~SignalGuard() { release(); }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // Runs step (the rename, or the removal, of the temporary file) with the
  // guarded signals held back, then puts the previous actions back: a signal
  // that came meanwhile takes effect after, and finds no temporary file.
  template <typename Step>
  auto finally(Step step) {
    const sigset_t held = guardedSignals();
    sigset_t before;
    sigprocmask(SIG_BLOCK, &held, &before);
    auto result = step();
    release();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
  }

 private:
  void release() {
    if (!guarding) return;
    guarding = 0;
    for (std::size_t k = 0; k < std::size(kGuardedSignals); ++k) sigaction(kGuardedSignals[k], &previous_[k], nullptr);
  }

  struct sigaction previous_[std::size(kGuardedSignals)] {};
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

// The file a write to path replaces: path, or where the symbolic link it
// names leads (through every link), so that the link stays and what it
// leads to is replaced. A loop of links is written over as a name.
std::filesystem::path targetOf(const std::string& path) {
  namespace fs = std::filesystem;
  constexpr int kMostLinks = 40;  // as the kernel follows them
  fs::path p(path);
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(p, error))) return p;
    const fs::path to = fs::read_symlink(p, error);
    if (error) return p;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return fs::path(path);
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
  for (std::string piece; pieces(piece);)
    if (!writeAll(fd, piece)) return failed("cannot write", name);
  // The new file is private (0600) until it is complete.
  if (fchmod(fd, permissions) != 0) return failed("cannot set the permissions of", name);
  if (fsync(fd) != 0) return failed("cannot flush", name);
  return {};
}

// Renames temporary onto target with the guarded signals held back; the
// temporary name is removed when that fails.
int renameInto(SignalGuard& guard, const std::string& temporary, const std::string& target) {
  return guard.finally([&] {
    const int result = rename(temporary.c_str(), target.c_str());
    const int renameError = errno;
    if (result != 0) unlink(temporary.c_str());
    errno = renameError;
    return result;
  });
}

// The rename itself is made durable by flushing the folder.
void flushFolder(const std::filesystem::path& folder) {
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

// The write through an unnamed file: named under a temporary name, then
// renamed onto target, with the signals held back from the naming on.
std::string writeUnnamed(int fd, const std::string& target, const std::string& pattern, const FilePieces& pieces,
                         mode_t permissions) {
  if (std::string problem = fill(fd, pieces, permissions, "the new file for " + target); !problem.empty()) {
    close(fd);
    return problem;
  }
  const sigset_t held = guardedSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  const std::string temporary = nameUnnamedFile(fd, pattern);
  const int nameError = errno;
  std::optional<SignalGuard> guard;
  if (!temporary.empty()) guard.emplace(temporary);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  close(fd);
  errno = nameError;
  if (temporary.empty()) return failed("cannot name the new file in", std::filesystem::path(pattern).parent_path().string());
  if (renameInto(*guard, temporary, target) != 0) return failed("cannot rename the new file to", target);
  return {};
}

// The write through a file made under a temporary name (mkstemp), where
// there are no unnamed files.
std::string writeNamed(const std::string& target, std::string temporary, const FilePieces& pieces,
                       mode_t permissions) {
  // mkstemp creates the file anew (O_CREAT | O_EXCL), so the temporary name
  // can never lead onto a file or link that is already there. The signals
  // are held back until the guard knows the name.
  const sigset_t held = guardedSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  const int mkstempError = errno;
  std::optional<SignalGuard> guard;
  if (fd >= 0) guard.emplace(temporary);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = mkstempError;
  if (fd < 0) return failed("cannot create a temporary file in", std::filesystem::path(temporary).parent_path().string());
  std::string problem = fill(fd, pieces, permissions, temporary);
  if (close(fd) != 0 && problem.empty()) problem = failed("cannot write", temporary);
  if (!problem.empty()) {
    guard->finally([&] { return unlink(temporary.c_str()); });
    return problem;
  }
  if (renameInto(*guard, temporary, target) != 0) return failed("cannot rename the new file to", target);
  return {};
}

}  // namespace

std::string writeFileAtomically(const std::string& path, const FilePieces& pieces, NewFile how) {
  namespace fs = std::filesystem;
  const fs::path target = targetOf(path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const mode_t permissions = permissionsFor(target.string());
  const std::string pattern = temporaryPattern(folder, target.filename().string());
  const int unnamed = how == NewFile::kUnnamedWherePossible ? unnamedFile(folder) : -1;
  const std::string problem = unnamed >= 0 ? writeUnnamed(unnamed, target.string(), pattern, pieces, permissions)
                                           : writeNamed(target.string(), pattern, pieces, permissions);
  if (problem.empty()) flushFolder(folder);
  return problem;
}

std::string writeFileAtomically(const std::string& path, const std::string& bytes, NewFile how) {
  bool given = false;
  return writeFileAtomically(
      path,
      [&](std::string& piece) {
        if (given) return false;
        given = true;
        piece = bytes;
        return true;
      },
      how);
}

}  // namespace text
