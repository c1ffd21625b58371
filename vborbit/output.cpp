#include "vborbit/output.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vborbit {
namespace {

// Pages of the buffers are touched only as far as they are written, and a
// short output fills only one.
alignas(4096) std::array<char, std::size_t{1} << 16> outputBuffer;
alignas(4096) std::array<char, std::size_t{1} << 12> errorBuffer;

constinit Output out(STDOUT_FILENO, outputBuffer, nullptr);
constinit Output err(STDERR_FILENO, errorBuffer, &out);

}  // namespace

Output& standardOutput() { return out; }
Output& standardError() { return err; }

Output::~Output() { flush(); }

Output& Output::write(const char* bytes, std::size_t size) {
  if (failed_) return *this;
  if (!started_) {
    started_ = true;
    // As the C library does: standard error a line at a time, standard
    // output too where it is a terminal.
    byLine_ = before_ != nullptr || isatty(descriptor_) == 1;
  }
  if (before_ != nullptr) before_->flush();
  if (size > buffer_.size() - used_) {
    flush();
    if (size > buffer_.size()) {
      writeOut(bytes, size);
      return *this;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
  if (byLine_ && std::memchr(bytes, '\n', size) != nullptr) flush();
  return *this;
}

bool Output::flush() {
  const std::size_t size = used_;
  used_ = 0;
  if (size > 0 && !failed_) writeOut(buffer_.data(), size);
  return !failed_;
}

// All of bytes, however many pieces the system takes them in.
void Output::writeOut(const char* bytes, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t written = ::write(descriptor_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace vborbit
