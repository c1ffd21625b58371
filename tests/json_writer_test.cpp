// The streaming JSON writer: its one rule for numbers (the texts CSV
// writes), its strings escaped as JSON requires and always UTF-8, the
// commas and layout of nested values, and its bounded buffer.
#include "text/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using text::JsonWriter;

// The document of one value.
template <class Write>
std::string written(Write write) {
  std::ostringstream out;
  {
    JsonWriter json(out);
    write(json);
  }
  return out.str();
}

TEST(JsonWriter, NumbersAreTheShortestTextsThatReadBackAndEpochsHaveNoExponent) {
  const struct {
    double x;
    const char* number;
    const char* epoch;
  } cases[] = {
      {2026, "2026", "2026"},  // no ".0": the text CSV writes
      {0.1, "0.1", "0.1"},
      {-100000, "-1e+05", "-100000"},  // shorter with an exponent, which an epoch never has
      {0.00001, "1e-05", "0.00001"},
      {0.0001, "1e-04", "0.0001"},
      {1.6348676147312398e-12, "1.6348676147312398e-12", "0.0000000000016348676147312398"},
      {1e21, "1e+21", "1000000000000000000000"},
      {-0.0, "-0", "-0"},
      {5e-324, "5e-324", nullptr},
      {std::numeric_limits<double>::quiet_NaN(), "null", "null"},  // JSON has no NaN
      {-std::numeric_limits<double>::infinity(), "null", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](JsonWriter& j) { j.value(c.x); }), c.number) << c.x;
    if (c.epoch) {
      EXPECT_EQ(written([&](JsonWriter& j) { j.epoch(c.x); }), c.epoch) << c.x;
    }
  }
  EXPECT_EQ(written([](JsonWriter& j) { j.value(std::numeric_limits<std::uint64_t>::max()); }), "18446744073709551615");
  EXPECT_EQ(written([](JsonWriter& j) { j.value(std::numeric_limits<std::int64_t>::min()); }), "-9223372036854775808");
  EXPECT_EQ(written([](JsonWriter& j) { j.value(std::optional<double>()); }), "null");
  EXPECT_EQ(written([](JsonWriter& j) { j.value(static_cast<const char*>(nullptr)); }), "null");
  EXPECT_EQ(written([](JsonWriter& j) { j.value(text::orNull("")); }), "null");
}

TEST(JsonWriter, StringsAreEscapedAndMalformedUtf8BecomesOneReplacementForEachMaximalPart) {
  const struct {
    std::string s;
    std::string json;
  } cases[] = {
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x01\x1b\x1f", 4), "\"\\u0000\\u0001\\u001b\\u001f\""},
      {"\x7f \xc2\x85", "\"\x7f \xc2\x85\""},  // only the controls below U+0020 must be escaped
      {"\xce\xa3 2272 \xe2\x80\xb3 \xf0\x9f\x94\xad", "\"\xce\xa3 2272 \xe2\x80\xb3 \xf0\x9f\x94\xad\""},
      // The Unicode Standard's example of U+FFFD for ill-formed sequences
      // (chapter 3, "U+FFFD Substitution of Maximal Subparts"):
      // 61 F1 80 80 E1 80 C2 62 80 63 80 BF 64 is a, three FFFD, b, FFFD,
      // c, two FFFD, d.
      {"a\xf1\x80\x80\xe1\x80\xc2" "b\x80" "c\x80\xbf" "d",
       "\"a\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "b\xef\xbf\xbd" "c\xef\xbf\xbd\xef\xbf\xbd" "d\""},
      {"\xe0\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // an overlong form: no start of a character
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate
      {"x\xe2\x80", "\"x\xef\xbf\xbd\""},                            // cut short at the end: one
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(written([&](JsonWriter& j) { j.value(c.s); }), c.json) << c.s;
}

TEST(JsonWriter, CommasAndLayoutOfNestedValues) {
  const std::string doc = written([](JsonWriter& j) {
    j.beginObject();
    j.member("a", 1);
    j.key("b");
    j.beginArray();
    j.value(true);
    j.beginObject();
    j.endObject();
    j.beginArray();
    j.endArray();
    j.value(nullptr);
    j.endArray();
    j.key("points");
    j.beginArray(JsonWriter::Layout::kLines);
    for (int k = 0; k < 2; ++k) {
      j.beginObject();
      j.member("k", k);
      j.member("s", std::vector<std::string>{"x", "y"});
      j.endObject();
    }
    j.endArray();
    j.key("none");
    j.beginArray(JsonWriter::Layout::kLines);
    j.endArray();
    j.endObject();
    j.endDocument();
  });
  EXPECT_EQ(doc,
            "{\"a\":1,\"b\":[true,{},[],null],\"points\":[\n{\"k\":0,\"s\":[\"x\",\"y\"]},\n"
            "{\"k\":1,\"s\":[\"x\",\"y\"]}\n],\"none\":[\n]}\n");
}

TEST(JsonWriter, PiecesContinueAnArrayTheDocumentOpenedWithinTheirRoom) {
  char bytes[64];
  for (const bool first : {true, false}) {
    JsonWriter piece(bytes, sizeof bytes, first, JsonWriter::Layout::kLines);
    piece.value(1);
    piece.value(2.5);
    EXPECT_EQ(std::string(bytes, piece.written()), first ? "\n1,\n2.5" : ",\n1,\n2.5");
  }
  JsonWriter small(bytes, 8, true, JsonWriter::Layout::kInline);
  EXPECT_THROW(small.value(std::string(20, 'x')), std::length_error);
}

TEST(JsonWriter, TextsLongerThanItsBufferAreWrittenWhole) {
  // Escapes and characters of several bytes across the buffer's ends.
  const std::string unit = "\xce\xa3\n\"\xe2\x80\xb3\x01", escaped = "\xce\xa3\\n\\\"\xe2\x80\xb3\\u0001";
  std::string s, expected = "\"";
  for (std::size_t k = 0; k < JsonWriter::kBufferBytes / 2; ++k) s += unit, expected += escaped;
  expected += '"';
  std::ostringstream out;
  JsonWriter json(out);
  json.value(s);
  json.flush();
  EXPECT_EQ(out.str(), expected);
}

}  // namespace
