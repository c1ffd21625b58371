/*
 * Brings every end of a run together in endRun, which flushes, then calls the hook if one is set,
 * and otherwise exits. The messages are written before that call so that the flush carries them
 * out.
 */
#include "vbephem/run_end.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vbephem/output.h"

namespace vbephem {
namespace {
EndHook endHook = nullptr;
}

void setEndHook(EndHook hook) { endHook = hook; }

void endRun(int status) {
  // The output buffer is the program's own, so std::exit would not write it out.
  flush();
  if (endHook != nullptr) endHook(status);
  std::exit(status);
}

void refuse(std::string_view line) {
  writeBytes(line);
  endLine();
  endRun(0);
}

void readError(std::string_view fileName, std::uint64_t offset, std::string_view what) {
  writeBytes("Runtime error 100: disk read error");
  endLine();
  writeBytes("  while reading ");
  writeBytes(what);
  writeBytes(" of ");
  writeBytes(fileName);
  writeBytes(" at byte offset ");
  writeBytes(std::to_string(offset));
  endLine();
  endRun(kReadErrorStatus);
}

void writeError(int cause) {
  // Standard output is what failed, so this one line goes to standard error.
  const std::string line = "Runtime error 101: disk write error (standard output: " +
                           std::string(std::strerror(cause)) + ")\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  // The failed write has already emptied the buffer, so the flush in endRun does nothing and
  // cannot fail again.
  endRun(kWriteErrorStatus);
}

}  // namespace vbephem
