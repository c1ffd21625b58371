#include "tests/support/capture.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "vbephem/output.h"
#include "vbephem/run_end.h"

namespace testsupport {
namespace {

struct RunEnded {
  int status;
};

void throwEnd(int status) { throw RunEnded{status}; }

// Points standard output at a temporary file while it lives.
class StdoutToFile {
 public:
  StdoutToFile() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
    vbephem::flush();
    saved_ = dup(1);
    dup2(fileno(file_), 1);
  }
  ~StdoutToFile() {
    vbephem::flush();
    dup2(saved_, 1);
    close(saved_);
    std::fclose(file_);
  }
  std::string bytes() {
    vbephem::flush();
    std::string s;
    std::rewind(file_);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) s.append(buf, n);
    return s;
  }

 private:
  std::FILE* file_;
  int saved_ = -1;
};

}  // namespace

Captured captureRun(const std::function<void()>& piece) {
  Captured c;
  StdoutToFile redirect;
  vbephem::setEndHook(throwEnd);
  try {
    piece();
  } catch (const RunEnded& e) {
    c.endStatus = e.status;
  } catch (...) {
    vbephem::setEndHook(nullptr);
    throw;
  }
  vbephem::setEndHook(nullptr);
  c.out = redirect.bytes();
  return c;
}

}  // namespace testsupport
