#include "tools/line_input.h"

namespace catalog {

LineInput::LineInput(std::istream& in) : in_(in.rdbuf()) {
  head_.resize(kHeadSize);
  const std::streamsize n = in_ ? in_->sgetn(head_.data(), static_cast<std::streamsize>(kHeadSize)) : 0;
  head_.resize(static_cast<std::size_t>(n > 0 ? n : 0));
}

int LineInput::get() {
  if (used_ < head_.size()) return static_cast<unsigned char>(head_[used_++]);
  if (!in_) return std::char_traits<char>::eof();
  return in_->sbumpc();
}

bool LineInput::next(std::string& line) {
  if (!error_.empty()) return false;
  line.clear();
  int c = get();
  if (c == std::char_traits<char>::eof()) return false;
  ++number_;
  for (; c != std::char_traits<char>::eof() && c != '\n'; c = get()) {
    if (c == 0) {
      error_ = "line " + std::to_string(number_) + " holds a NUL byte: binary data, no text";
      return false;
    }
    if (line.size() == kLineLimit) {
      error_ = "line " + std::to_string(number_) + " is longer than " + std::to_string(kLineLimit) +
               " bytes: no orbits file nor CSV file";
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
  if (controls * 10 > head.size())
    return "binary data (" + std::to_string(controls) + " control characters in its first " +
           std::to_string(head.size()) + " bytes)";
  return {};
}

}  // namespace catalog
