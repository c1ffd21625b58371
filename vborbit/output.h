// vborbit's standard output and standard error: bytes gathered in a buffer
// and handed to the system in plain writes, with no stream and no locale to
// set up before the first byte. Standard output is written when its buffer
// is full and at flush(), and line by line where it is a terminal; standard
// error at the end of every piece that ends a line, so that a message goes
// out in one write, and only after what standard output holds, so that the
// two keep their order where they are one file. Whatever is still held is
// written as the process ends.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace vborbit {

class Output {
 public:
  // The descriptor written to, the buffer the bytes wait in, and the
  // output written out first whenever this one writes (none for standard
  // output).
  constexpr Output(int descriptor, std::span<char> buffer, Output* before)
      : descriptor_(descriptor), buffer_(buffer), before_(before) {}
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  Output& write(const char* bytes, std::size_t size);
  Output& operator<<(std::string_view s) { return write(s.data(), s.size()); }
  Output& operator<<(char c) { return write(&c, 1); }
  // An integer in decimal digits. Characters and truth values are not
  // numbers here: they are written as texts.
  template <std::integral T>
    requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, signed char> &&
             !std::is_same_v<T, unsigned char> && !std::is_same_v<T, char8_t>)
  Output& operator<<(T n) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return write(digits, static_cast<std::size_t>(end - digits));
  }

  // Writes out what is held; false when something written so far could
  // not be (the descriptor is closed, the disk full, the pipe's reader gone
  // where SIGPIPE is ignored), and then nothing more is written.
  bool flush();
  // Whether every write so far has succeeded.
  explicit operator bool() const { return !failed_; }

 private:
  void writeOut(const char* bytes, std::size_t size);

  int descriptor_;
  std::span<char> buffer_;
  Output* before_;
  std::size_t used_ = 0;
  bool started_ = false;  // whether the descriptor has been looked at
  bool byLine_ = false;   // written out at the end of a piece that ends a line
  bool failed_ = false;
};

Output& standardOutput();
Output& standardError();

}  // namespace vborbit
