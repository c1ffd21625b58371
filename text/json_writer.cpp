#include "text/json_writer.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "text/number_text.h"
#include "text/plain_text.h"

namespace text {
namespace {

// The most bytes one piece of the text takes at once: a number in its fixed
// form (kShortestFixedRoom), or an escaped byte.
constexpr std::size_t kLargestPiece = kShortestFixedRoom;
static_assert(JsonWriter::kBufferBytes > 2 * kLargestPiece);

// The escape of a byte below U+0020 or of the quote and the backslash; none
// for any other.
std::string_view escapeOf(unsigned char c) {
  static const char* const kLetters[0x20] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  if (c < 0x20) return kLetters[c];
  if (c == '"') return "\\\"";
  if (c == '\\') return "\\\\";
  return {};
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

JsonWriter::JsonWriter(std::ostream& out)
    : JsonWriter(&out, [](void* o, const char* bytes, std::size_t size) {
        static_cast<std::ostream*>(o)->write(bytes, static_cast<std::streamsize>(size));
      }) {}

JsonWriter::JsonWriter(void* out, Sink sink) : out_(out), sink_(sink), own_(new char[kBufferBytes]) {
  begin_ = at_ = own_.get();
  end_ = begin_ + kBufferBytes;
}

JsonWriter::JsonWriter(char* at, std::size_t room, bool first, Layout layout)
    : begin_(at), at_(at), end_(at + room) {
  frames_.push_back({false, first, layout == Layout::kLines});
}

JsonWriter::~JsonWriter() {
  if (out_ != nullptr) flush();
}

void JsonWriter::flush() {
  if (out_ == nullptr) return;
  sink_(out_, begin_, static_cast<std::size_t>(at_ - begin_));
  at_ = begin_;
}

void JsonWriter::room(std::size_t bytes) {
  if (static_cast<std::size_t>(end_ - at_) >= bytes) return;
  if (out_ == nullptr) throw std::length_error("a piece of JSON longer than its room");
  flush();
}

void JsonWriter::put(char c) {
  room(1);
  *at_++ = c;
}

void JsonWriter::put(std::string_view bytes) {
  // In pieces no longer than the buffer.
  while (!bytes.empty()) {
    room(std::min(bytes.size(), kLargestPiece));
    const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(end_ - at_));
    at_ = std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), at_);
    bytes.remove_prefix(n);
  }
}

void JsonWriter::beforeValue() {
  if (frames_.empty()) return;
  Frame& f = frames_.back();
  if (f.object) return;  // after its key
  if (!f.first) put(',');
  if (f.lines) put('\n');
  f.first = false;
}

void JsonWriter::beginObject() {
  beforeValue();
  put('{');
  frames_.push_back({true, true, false});
}

void JsonWriter::endObject() {
  frames_.pop_back();
  put('}');
}

void JsonWriter::beginArray(Layout layout) {
  beforeValue();
  put('[');
  frames_.push_back({false, true, layout == Layout::kLines});
}

void JsonWriter::endArray() {
  if (frames_.back().lines) put('\n');
  frames_.pop_back();
  put(']');
}

void JsonWriter::key(std::string_view name) {
  Frame& f = frames_.back();
  if (!f.first) put(',');
  f.first = false;
  quoted(name);
  put(':');
}

void JsonWriter::quoted(std::string_view s) {
  put('"');
  std::size_t plain = 0;  // the start of the bytes that stand as they are
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    std::size_t n = characterLength(s, i);
    if (n > 1) {
      i += n;
      continue;
    }
    put(s.substr(plain, i - plain));
    if (n == 1) {
      put(escapeOf(c));
    } else {
      put(kReplacement);
      n = malformedLength(s, i);
    }
    i += n;
    plain = i;
  }
  put(s.substr(plain));
  put('"');
}

void JsonWriter::value(std::string_view s) {
  beforeValue();
  quoted(s);
}

void JsonWriter::value(const char* s) {
  if (s == nullptr) return value(nullptr);
  value(std::string_view(s));
}

void JsonWriter::value(double x) {
  if (!std::isfinite(x)) return value(nullptr);
  beforeValue();
  room(kShortestRoom);
  at_ += shortestTextInto(at_, x);
}

void JsonWriter::value(std::optional<double> x) {
  if (!x) return value(nullptr);
  value(*x);
}

void JsonWriter::epoch(double t) {
  if (!std::isfinite(t)) return value(nullptr);
  beforeValue();
  room(kShortestFixedRoom);
  at_ += shortestFixedTextInto(at_, t);
}

void JsonWriter::value(bool b) {
  beforeValue();
  put(b ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::value(std::nullptr_t) {
  beforeValue();
  put("null");
}

void JsonWriter::signedInteger(std::int64_t n) {
  beforeValue();
  room(24);
  at_ = std::to_chars(at_, end_, n).ptr;
}

void JsonWriter::unsignedInteger(std::uint64_t n) {
  beforeValue();
  room(24);
  at_ = std::to_chars(at_, end_, n).ptr;
}

void JsonWriter::endDocument() {
  put('\n');
  flush();
}

}  // namespace text
