#include "app/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace files {
namespace {

std::string failed(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string writeFileAtomically(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp creates the file anew (O_CREAT | O_EXCL), so the temporary name
  // can never lead onto a file or link that is already there.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return failed("cannot create a temporary file in", folder.string());

  auto giveUp = [&](const std::string& message) {
    close(fd);
    unlink(temporary.c_str());
    return message;
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return giveUp(failed("cannot write", temporary));
    written += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private (0600); a written file is for everyone the
  // user's umask lets read it.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, 0666 & ~mask) != 0) return giveUp(failed("cannot set the permissions of", temporary));
  if (fsync(fd) != 0) return giveUp(failed("cannot flush", temporary));
  if (close(fd) != 0) {
    const std::string message = failed("cannot write", temporary);
    unlink(temporary.c_str());
    return message;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string message = failed("cannot rename the new file to", path);
    unlink(temporary.c_str());
    return message;
  }
  // The rename itself is made durable by flushing the folder.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {};
}

}  // namespace files
