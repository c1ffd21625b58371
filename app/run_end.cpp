#include "app/run_end.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/output.h"

namespace run {
namespace {
EndHook endHook = nullptr;
}

void setEndHook(EndHook hook) { endHook = hook; }

void end(int status) {
  output::flush();
  if (endHook != nullptr) endHook(status);
  std::exit(status);
}

void refuse(std::string_view line) {
  output::writeBytes(line);
  output::endLine();
  end(0);
}

void readError(std::string_view fileName, std::uint64_t offset, std::string_view what) {
  output::writeBytes("Runtime error 100: disk read error");
  output::endLine();
  output::writeBytes("  while reading ");
  output::writeBytes(what);
  output::writeBytes(" of ");
  output::writeBytes(fileName);
  output::writeBytes(" at byte offset ");
  output::writeBytes(std::to_string(offset));
  output::endLine();
  end(kReadErrorStatus);
}

void writeError(int cause) {
  // Standard output is what failed, so this one line goes to standard error.
  const std::string line = "Runtime error 101: disk write error (standard output: " +
                           std::string(std::strerror(cause)) + ")\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  end(kWriteErrorStatus);
}

}  // namespace run
