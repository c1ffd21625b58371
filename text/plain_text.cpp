#include "text/plain_text.h"

#include <algorithm>

namespace text {
namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

namespace {

// The bytes of s from s[i] that begin a well-formed UTF-8 character (RFC
// 3629): how many the character takes (1 to 4; 0 where s[i] begins none),
// and how many of them stand there.
struct Start {
  std::size_t length = 0, present = 0;
};

Start characterStart(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b = at(0);
  if (b < 0x80) return {1, 1};
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
  if (n == 0) return {};
  std::size_t k = 1;
  if (i + k < s.size() && at(k) >= low && at(k) <= high)
    for (++k; k < n && i + k < s.size() && (at(k) & 0xC0) == 0x80;) ++k;
  return {n, k};
}

}  // namespace

std::size_t characterLength(std::string_view s, std::size_t i) {
  const Start start = characterStart(s, i);
  return start.present == start.length ? start.length : 0;
}

std::size_t malformedLength(std::string_view s, std::size_t i) {
  return std::max<std::size_t>(characterStart(s, i).present, 1);
}

bool isControlCharacter(std::string_view s, std::size_t i, std::size_t n) {
  const auto byte = static_cast<unsigned char>(s[i]);
  // U+0080 to U+009F are written C2 80 to C2 9F.
  return (n == 1 && (byte < 0x20 || byte == 0x7F)) ||
         (n == 2 && byte == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F);
}

std::string_view trimmed(std::string_view s, std::string_view blanks) {
  // A byte at a time against the few blanks: find_first_not_of asks
  // memchr of every byte, which a catalogue's wide fields of blanks feel.
  const auto blank = [blanks](char c) {
    for (const char b : blanks)
      if (b == c) return true;
    return false;
  };
  std::size_t first = 0, end = s.size();
  while (first < end && blank(s[first])) ++first;
  while (end > first && blank(s[end - 1])) --end;
  return s.substr(first, end - first);
}

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (!isDigit(c)) return false;
  return true;
}

std::vector<std::string> splitOn(std::string_view s, char separator) {
  std::vector<std::string> pieces;
  for (std::size_t from = 0;;) {
    const std::size_t at = s.find(separator, from);
    pieces.emplace_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return pieces;
    from = at + 1;
  }
}

std::string controlsEscaped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (const char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) appendEscaped(out, byte);
    else out += c;
  }
  return out;
}

std::string printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t n = characterLength(s, i);
    if (n == 0 || isControlCharacter(s, i, n)) {
      const std::size_t bytes = std::max<std::size_t>(n, 1);
      for (std::size_t k = 0; k < bytes; ++k) appendEscaped(out, static_cast<unsigned char>(s[i + k]));
      i += bytes;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

bool isUtf8(std::string_view s) {
  for (std::size_t i = 0, n = 0; i < s.size(); i += n)
    if ((n = characterLength(s, i)) == 0) return false;
  return true;
}

std::string shown(std::string_view s, std::size_t most) {
  if (s.size() <= most) return printable(s);
  std::size_t cut = most;
  // Not within a character: a character has at most three bytes after its first.
  for (int k = 0; k < 3 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80; ++k) --cut;
  return printable(s.substr(0, cut)) + "\u2026(" + std::to_string(s.size()) + " bytes)";
}

std::string capitals(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view withoutByteOrderMark(std::string_view s) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (s.starts_with(kByteOrderMark)) s.remove_prefix(kByteOrderMark.size());
  return s;
}

bool readLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace text
