#include "text/file_write.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

std::string writeFileAtomically(const std::string& path, const FilePieces& pieces) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const mode_t permissions = permissionsFor(path);
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp creates the file anew (O_CREAT | O_EXCL), so the temporary name
  // can never lead onto a file or link that is already there. The signals
  // are held back until the guard knows the name.
  const sigset_t held = guardedSignals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  const int fd = mkstemp(temporary.data());
  const int mkstempError = errno;
  std::optional<SignalGuard> guard;
  if (fd >= 0) guard.emplace(temporary);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = mkstempError;
  if (fd < 0) return failed("cannot create a temporary file in", folder.string());

  auto giveUp = [&](const std::string& message) {
    close(fd);
    guard->finally([&] { return unlink(temporary.c_str()); });
    return message;
  };
  for (std::string piece; pieces(piece);)
    if (!writeAll(fd, piece)) return giveUp(failed("cannot write", temporary));
  // mkstemp makes the file private (0600).
  if (fchmod(fd, permissions) != 0) return giveUp(failed("cannot set the permissions of", temporary));
  if (fsync(fd) != 0) return giveUp(failed("cannot flush", temporary));
  if (close(fd) != 0) {
    const std::string message = failed("cannot write", temporary);
    guard->finally([&] { return unlink(temporary.c_str()); });
    return message;
  }
  const int renamed = guard->finally([&] {
    const int result = rename(temporary.c_str(), path.c_str());
    const int renameError = errno;
    if (result != 0) unlink(temporary.c_str());
    errno = renameError;
    return result;
  });
  if (renamed != 0) return failed("cannot rename the new file to", path);
  // The rename itself is made durable by flushing the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

std::string writeFileAtomically(const std::string& path, const std::string& bytes) {
  bool given = false;
  return writeFileAtomically(path, [&](std::string& piece) {
    if (given) return false;
    given = true;
    piece = bytes;
    return true;
  });
}

}  // namespace text
