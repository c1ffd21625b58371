// A file of measures as vborbit reads it: a regular file or a pipe, read
// as often as the residuals need it, each time from its beginning, in
// bounded memory (a pipe is first copied into a temporary file that
// nothing else sees and that goes with the process).
#pragma once

#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>

namespace vborbit {

class MeasuresFile {
 public:
  // The file at path, or nothing after saying why it is none: missing or
  // unreadable, a folder, a device.
  static std::optional<MeasuresFile> open(const std::string& path);

  // A stream over the file from its beginning; valid until the next call.
  std::istream& fromTheStart();

 private:
  struct Buffer : std::streambuf {
    std::FILE* file = nullptr;
    char bytes[1 << 16];
    int_type underflow() override;
    void restart() { setg(nullptr, nullptr, nullptr); }
  };
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::istream> stream_;
};

}  // namespace vborbit
