// Small helpers for plain text read from files: character classes, trimming,
// letter case, lines and the UTF-8 byte-order mark. Letters are the 26 of the
// basic Latin alphabet; every other byte passes unchanged.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace text {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// s is one digit or more and nothing else.
bool allDigits(std::string_view s);

// s without the characters of blanks at its start and its end.
std::string_view trimmed(std::string_view s, std::string_view blanks = " \t");

// The pieces of s between the separators (one more than there are
// separators; an empty s is one empty piece).
std::vector<std::string> splitOn(std::string_view s, char separator);

// s with each control character (a byte below 32, or 127) written as \xHH,
// for a message that shows a text from a file.
std::string controlsEscaped(std::string_view s);

// s as a message prints it to a terminal: UTF-8 without a control
// character. Each control character (a byte below 32, 127, or U+0080 to
// U+009F, which terminals take as the start of an escape sequence) and
// each byte that begins no well-formed UTF-8 character is written \xHH.
std::string printable(std::string_view s);

// Whether s is well-formed UTF-8 (RFC 3629).
bool isUtf8(std::string_view s);

// The length of the well-formed UTF-8 character at s[i] (1 to 4 bytes), or
// 0 where none begins there (RFC 3629: no overlong form, no surrogate,
// nothing beyond U+10FFFF).
std::size_t characterLength(std::string_view s, std::size_t i);

// Where characterLength(s, i) is 0: the bytes from s[i] that one U+FFFD
// stands for, as Unicode recommends (its maximal subpart): the start of a
// character that stands there before a byte that cannot continue it, or
// the byte alone where it begins no character.
std::size_t malformedLength(std::string_view s, std::size_t i);

// Whether the character of n bytes at s[i] (characterLength) is a control
// character: below U+0020, U+007F, or U+0080 to U+009F (which terminals
// take as the start of an escape sequence).
bool isControlCharacter(std::string_view s, std::size_t i, std::size_t n);

// The bytes of a text from the input that a message quotes: enough for a
// line of a terminal.
constexpr std::size_t kShownBytes = 100;
// s as a message quotes it: printable, and where s is longer than most
// bytes, cut there (at the beginning of a character) and ended with "…" and
// the length of the whole ("…(70000 bytes)").
std::string shown(std::string_view s, std::size_t most = kShownBytes);

// s with a-z turned into A-Z.
std::string capitals(std::string_view s);

// s without the UTF-8 byte-order mark it may begin with (spreadsheets write
// one before "CSV UTF-8").
std::string_view withoutByteOrderMark(std::string_view s);

// The next line of in, without its line end ("\n" or "\r\n"); false at the
// end of the input.
bool readLine(std::istream& in, std::string& line);

}  // namespace text
