/*
 * Builds lines from bytes pulled straight out of a stream buffer, which must outlive the reader.
 * The constructor stores the first bytes in head_ through take(); get() replays them before asking
 * take() for more, so inspecting the head consumes no line. next() assembles its lines from get().
 */
#include "text/line_input.h"

#include <exception>

namespace text {

LineInput::LineInput(std::istream& in, std::string_view what) : in_(in.rdbuf()), what_(what) {
  head_.reserve(kHeadSize);
  for (int c = 0; head_.size() < kHeadSize && (c = take()) != std::char_traits<char>::eof();)
    head_ += static_cast<char>(c);
}

// The file's stream buffer throws when a read fails (a folder, an I/O
// error): that ends the source with the reason.
int LineInput::take() {
  if (!in_ || !error_.empty()) return std::char_traits<char>::eof();
  try {
    return in_->sbumpc();
  } catch (const std::exception& e) {
    error_ = std::string("a read failed (") + e.what() + ")";
    return std::char_traits<char>::eof();
  }
}

int LineInput::get() {
  // Unsigned, so that a byte 0xFF is not mistaken for the end of the source (-1).
  if (used_ < head_.size()) return static_cast<unsigned char>(head_[used_++]);
  return take();
}

bool LineInput::next(std::string& line) {
  line.clear();
  // error_ alone silences only take(); bytes left in head_ would still be delivered after a
  // refused line.
  if (stopped_) return false;
  int c = get();
  if (c == std::char_traits<char>::eof()) return false;
  ++number_;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = get()) {
    if (c == 0) {
      error_ = "line " + std::to_string(number_) + " holds a NUL byte: binary data, no text";
      stopped_ = true;
      return false;
    }
    // Exactly 65536 bytes pass, a "\r" included; one more before the "\n" is refused.
    if (line.size() == kLineLimit) {
      error_ = "line " + std::to_string(number_) + " is longer than " + std::to_string(kLineLimit) + " bytes: " + what_;
      stopped_ = true;
      return false;
    }
    line += static_cast<char>(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string binaryReason(std::string_view head) {
  std::size_t controls = 0;
  for (const char ch : head) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return "binary data (a NUL byte in its first " + std::to_string(kHeadSize) + " bytes)";
    const bool blank = c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    if ((c < 0x20 && !blank) || c == 0x7F) ++controls;
  }
  // Of 4096 bytes, 409 controls pass (4090) and 410 do not (4100); an empty head passes.
  if (controls * 10 > head.size())
    return "binary data (" + std::to_string(controls) + " control characters in its first " +
           std::to_string(head.size()) + " bytes)";
  return {};
}

}  // namespace text
