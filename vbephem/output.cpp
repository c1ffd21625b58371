#include "vbephem/output.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "vbephem/latin2.h"
#include "vbephem/run_end.h"

namespace vbephem {
namespace {

std::array<char, 1 << 16> buffer;
std::size_t used = 0;
bool discarding = false;

// All of bytes to standard output, however many pieces the system takes
// them in. A failed write ends the run with the write error at once: what
// the program says is worthless once part of it is lost.
void writeOut(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int cause = written < 0 ? errno : EIO;
      used = 0;
      discarding = true;  // nothing more is written on the way out
      writeError(cause);
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void flush() {
  const std::size_t size = used;
  used = 0;
  if (size > 0) writeOut(buffer.data(), size);
}

void writeBytes(std::string_view bytes) {
  if (discarding) return;
  if (bytes.size() > buffer.size() - used) {
    flush();
    if (bytes.size() > buffer.size()) {
      writeOut(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(buffer.data() + used, bytes.data(), bytes.size());
  used += bytes.size();
}

void writeText(std::string_view utf8) { writeBytes(toLatin2(utf8)); }

void endLine() { writeBytes("\n"); }

void setDiscard(bool discard) {
  if (discard) used = 0;
  discarding = discard;
}

}  // namespace vbephem
