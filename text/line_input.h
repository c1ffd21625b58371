// The lines of a text source, read one at a time in bounded memory: a line
// longer than kLineLimit or a NUL byte ends the reading with an error, and
// the first kHeadSize bytes are read ahead so that the source can be told
// (text or binary, CSV or the orbits file) before its first line is taken.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace text {

// The longest line read: an orbits-file line has 264 characters, a CSV row
// of the catalogue's fields or of measures a few hundred at most.
constexpr std::size_t kLineLimit = 65536;
// The bytes looked at to tell text from binary data.
constexpr std::size_t kHeadSize = 4096;

class LineInput {
 public:
  // what names the source in the message for a line that is too long ("no
  // orbits file nor CSV file").
  LineInput(std::istream& in, std::string_view what);

  // The first kHeadSize bytes of the source (fewer when it is shorter).
  std::string_view head() const { return head_; }

  // The next line without its line end ("\n" or "\r\n"); false at the end of
  // the source or when reading stopped on an error.
  bool next(std::string& line);

  // The number of the last line that next() delivered or refused, from 1.
  long number() const { return number_; }

  // Why reading stopped before the end, empty when it did not.
  const std::string& error() const { return error_; }

 private:
  int get();
  int take();

  std::streambuf* in_;
  std::string head_;
  std::size_t used_ = 0;  // bytes of head_ already delivered
  long number_ = 0;
  bool stopped_ = false;  // by a line that is refused
  std::string error_;
  std::string what_;
};

// Why the first bytes of a source are no text, empty when they are text: a
// NUL byte, or more than one byte in ten a control character other than the
// blanks and line ends.
std::string binaryReason(std::string_view head);

}  // namespace text
