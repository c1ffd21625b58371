// A JSON document written as it is made, a value after the other, through a
// buffer of bounded size: into an output stream, or, for a piece of a
// document made apart (the points of an ephemeris, formatted side by side
// in chunks), into the caller's own bytes. Members keep the order they are
// written in, and nothing is held but the buffer and the nesting.
//
// One rule for each kind of value:
// - a number: the shortest text that reads back as the same double
//   (text::shortestText, as CSV writes it: 2026, 0.5, 1e-05); an epoch
//   never in exponent form (text::shortestFixedText: -100000, 0.00001); a
//   count as its digits; a number that is not finite as null;
// - a string: the quote, the backslash and every control character below
//   U+0020 escaped (\n, \t, ... and \u001b for those without a letter),
//   everything else as it stands in UTF-8; bytes that are no well-formed
//   UTF-8 become U+FFFD, one for each maximal part of a character
//   (text::malformedLength), so that the document is always UTF-8.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace text {

class JsonWriter {
 public:
  // How an array's values are laid out: on one line, or each on a line of
  // its own after the opening bracket, the closing bracket on a line after
  // them ("[\n{...},\n{...}\n]"), as an ephemeris's points are.
  enum class Layout { kInline, kLines };

  // A document written to out through a buffer of kBufferBytes, written
  // out whenever it is full, at flush() and at the end.
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 16;
  explicit JsonWriter(std::ostream& out);
  // The same into any output with write(bytes, size).
  template <class Out>
    requires(!std::derived_from<Out, std::ostream>)
  explicit JsonWriter(Out& out)
      : JsonWriter(&out, [](void* o, const char* bytes, std::size_t size) { static_cast<Out*>(o)->write(bytes, size); }) {}
  // The values of an array the document has opened, written at `at`, which
  // has room for `room` bytes (more is a fault of the caller's: the writer
  // throws std::length_error): first says whether they begin the array.
  JsonWriter(char* at, std::size_t room, bool first, Layout layout);
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void beginObject();
  void endObject();
  void beginArray(Layout layout = Layout::kInline);
  void endArray();
  // The key of the next member of the object open.
  void key(std::string_view name);

  void value(std::string_view s);
  void value(const std::string& s) { value(std::string_view(s)); }
  void value(const char* s);  // null for a null pointer
  void value(double x);
  void value(std::optional<double> x);  // null for none
  void value(bool b);
  void value(std::nullptr_t);
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  void value(T n) {
    if constexpr (std::signed_integral<T>)
      signedInteger(n);
    else
      unsignedInteger(n);
  }
  template <class T>
  void value(const std::optional<T>& x) {
    if (x)
      value(*x);
    else
      value(nullptr);
  }
  template <class T>
  void value(const std::vector<T>& list) {
    beginArray();
    for (const T& x : list) value(x);
    endArray();
  }
  // An epoch (a decimal year): never in exponent form.
  void epoch(double t);

  // key(name) and its value.
  template <class T>
  void member(std::string_view name, const T& x) {
    key(name);
    value(x);
  }
  void member(std::string_view name, const char* s) {
    key(name);
    value(s);
  }

  // The document ended by a line end, all of it written out.
  void endDocument();
  // The buffer written out (a document continued in raw bytes).
  void flush();
  // The bytes written at `at` (a piece).
  std::size_t written() const { return static_cast<std::size_t>(at_ - begin_); }

 private:
  struct Frame {
    bool object = false, first = true, lines = false;
  };
  void signedInteger(std::int64_t n);
  void unsignedInteger(std::uint64_t n);
  void beforeValue();
  void put(char c);
  void put(std::string_view bytes);
  void room(std::size_t bytes);
  void quoted(std::string_view s);

  using Sink = void (*)(void* out, const char* bytes, std::size_t size);
  JsonWriter(void* out, Sink sink);

  void* out_ = nullptr;
  Sink sink_ = nullptr;
  std::unique_ptr<char[]> own_;
  char *begin_ = nullptr, *at_ = nullptr, *end_ = nullptr;
  std::vector<Frame> frames_;
};

// A text as a value that is null where the text is empty.
inline std::optional<std::string_view> orNull(std::string_view s) {
  return s.empty() ? std::nullopt : std::optional<std::string_view>(s);
}

}  // namespace text
