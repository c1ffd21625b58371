// Byte strings of at most 255 bytes that carry their own length, as every
// text of the program is held: command-line parameters, field texts, file
// names, the directory list. They live in place (no heap), so a table of them
// can be refilled record after record without allocating.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

constexpr std::size_t kMaxLength = 255;

struct ShortString {
  std::uint8_t length = 0;
  // Only the first length bytes are ever read: the rest is left as it
  // comes (a text made with {} or () has it zeroed), so that a table of
  // texts filled record after record is not cleared first.
  std::array<char, kMaxLength> bytes;

  ShortString() = default;
  // Takes the first 255 bytes of s; the rest is cut off.
  ShortString(std::string_view s) { assign(s); }  // NOLINT: implicit by design
  ShortString(const char* s) : ShortString(std::string_view(s)) {}  // NOLINT

  void assign(std::string_view s) {
    length = static_cast<std::uint8_t>(s.size() < kMaxLength ? s.size() : kMaxLength);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = s[i];
  }
  // Appends as much of s as still fits.
  void append(std::string_view s) {
    std::size_t n = s.size();
    if (n > kMaxLength - length) n = kMaxLength - length;
    for (std::size_t i = 0; i < n; ++i) bytes[length + i] = s[i];
    length = static_cast<std::uint8_t>(length + n);
  }
  std::string_view view() const { return {bytes.data(), length}; }
  std::string str() const { return std::string(view()); }
  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }
  char& operator[](std::size_t i) { return bytes[i]; }
  char operator[](std::size_t i) const { return bytes[i]; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
};

}  // namespace text
