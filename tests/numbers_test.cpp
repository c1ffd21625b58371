#include "text/number_reading.h"
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using text::formatFixed;
using text::formatScientific;
using text::parseReal;
using text::parseUnsigned;

namespace {

struct FixedCase {
  double x;
  int width, decimals;
  const char* text;
};

TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheExactValue) {
  const FixedCase cases[] = {
      {2000.0625, 8, 3, "2000.063"},      // a tie a double holds exactly
      {-2000.0625, 8, 3, "-2000.063"},    // ... away from zero on the negative side too
      {2000.1875, 8, 3, "2000.188"},      // printf would give the even 2000.188 as well
      {2000.3125, 8, 3, "2000.313"},      // printf's even rounding would give 2000.312
      {0.5, 1, 0, "1"},                   // no point with 0 decimals
      {2.5, 1, 0, "3"},
      {-0.5, 1, 0, "-1"},
      {99.9995, 6, 3, "99.999"},          // the double lies just below the tie
      {0.125, 5, 2, " 0.13"},
      {0.375, 5, 2, " 0.38"},
      {1.0005, 6, 3, " 1.000"},           // 1.0005 is stored below the tie
      {9.95, 3, 1, "9.9"},                // stored just below 9.95
      {224.994, 5, 1, "225.0"},
      {999.95, 5, 1, "1000.0"},           // the carry widens the field
      {0.25, 4, 1, " 0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFixed(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(FormatFixed, SignsAndFields) {
  const FixedCase cases[] = {
      {-0.0004, 8, 3, "  -0.000"},        // rounds to zero, keeps its sign
      {-0.0, 8, 3, "   0.000"},           // a negative zero is 0 or more
      {0.0, 5, 1, "  0.0"},
      {10, 10, 4, "   10.0000"},
      {0.5, 10, 4, "    0.5000"},
      {-500, 10, 4, " -500.0000"},
      {123456.78, 10, 4, "123456.7800"},  // wider than its field
      {360, 5, 1, "360.0"},
      {0.0, 10, 3, "     0.000"},
      {1.37144, 6, 3, " 1.371"},
      {5e-324, 8, 3, "   0.000"},
      {-5e-324, 8, 3, "  -0.000"},
      {12.5, 0, 2, "12.50"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFixed(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(FormatFixed, LargeValuesTurnScientificBeyondExponent35) {
  // 1e35 is stored as 9.99...e34, 16 digits of it have the exponent 35.
  EXPECT_EQ(formatFixed(1e35, 5, 1), "99999999999999996863366107917975552.0");
  EXPECT_EQ(formatFixed(9.999999999999999e35, 5, 1), "999999999999999894846684784341549056.0");
  // These round to 16 digits with exponent 36.
  EXPECT_EQ(formatFixed(9.9999999999999999e35, 5, 1), " 1.000000000000000E+036");
  EXPECT_EQ(formatFixed(1e36, 25, 1), "   1.000000000000000E+036");
  EXPECT_EQ(formatFixed(-1e300, 8, 3), "-1.000000000000000E+300");
  EXPECT_EQ(formatFixed(std::numeric_limits<double>::max(), 10, 4), " 1.797693134862316E+308");
}

TEST(FormatFixed, NonFiniteValuesAreNeverDigits) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatFixed(std::nan(""), 6, 3), "   NaN");
  EXPECT_EQ(formatFixed(-std::nan(""), 6, 3), "   NaN");
  EXPECT_EQ(formatFixed(inf, 6, 3), "  +Inf");
  EXPECT_EQ(formatFixed(-inf, 5, 1), " -Inf");
  EXPECT_EQ(formatFixed(inf, 2, 1), "+Inf");
}

struct ScientificCase {
  double x;
  const char* text;
};

TEST(FormatScientific, SixteenDigitsHalvesAwayFromZero) {
  const ScientificCase cases[] = {
      {2030, " 2.030000000000000E+003"},
      {0, " 0.000000000000000E+000"},
      {-0.0, " 0.000000000000000E+000"},
      {-1, "-1.000000000000000E+000"},
      {1e-20, " 9.999999999999999E-021"},  // stored as 9.99999999999999945...e-21
      {0.1, " 1.000000000000000E-001"},
      {2000.6, " 2.000600000000000E+003"},
      {1.0000000000000002, " 1.000000000000000E+000"},  // 1 + 2^-52: the 17th digit is 2
      {1.0000000000000007, " 1.000000000000001E+000"},
      {9007199254740993.0 * 1, " 9.007199254740992E+015"},  // 2^53 + 1 is stored as 2^53
      {1.25e15 + 0.5, " 1.250000000000001E+015"},  // 1250000000000000.5: a tie, away from zero
      {-1.25e15 - 0.5, "-1.250000000000001E+015"},
      {9.9999999999999995e20, " 1.000000000000000E+021"},  // the carry moves the exponent
      {1e300, " 1.000000000000000E+300"},
      {std::numeric_limits<double>::max(), " 1.797693134862316E+308"},
      {5e-324, " 4.940656458412465E-324"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatScientific(c.x), c.text) << c.x;
}

// The texts of CSV and of messages: the shortest decimal that reads back as
// the same double (the values as Python's repr writes them).
TEST(ShortestText, ReadsBackAsTheSameDouble) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},         {2026, "2026"},          {-0.0, "-0"},   {0.1 + 0.2, "0.30000000000000004"},
      {1e21, "1e+21"},      {5e-324, "5e-324"},      {-1e-7, "-1e-07"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::shortestText(c.x), c.text) << c.text;
    EXPECT_EQ(std::strtod(text::shortestText(c.x).c_str(), nullptr), c.x) << c.text;
  }
}

TEST(FixedTiesToEven, TheCLibrarysRounding) {
  // To the nearest, and ties (exact in binary) to even: 0.125 gives 0.12
  // where formatFixed writes 0.13.
  struct Fixed {
    long double x;
    int decimals;
    const char* text;
  };
  const Fixed fixed[] = {
      {0.125L, 2, "0.12"}, {0.375L, 2, "0.38"}, {2.5L, 0, "2"}, {-1.5L, 0, "-2"},
      {1.0L / 3, 5, "0.33333"}, {2000.0L, 0, "2000"}, {1e-9L, 3, "0.000"},
  };
  for (const auto& c : fixed) EXPECT_EQ(text::fixedTiesToEven(c.x, c.decimals), c.text) << c.text;
  EXPECT_EQ(formatFixed(0.125, 0, 2), "0.13");
}

TEST(ParseReal, AcceptedTexts) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2000", 2000},    {"  \t-1.5", -1.5}, {"+.5", 0.5},      {"5.", 5},
      {"1e3", 1000},     {"1E+3", 1000},     {"2.5e-1", 0.25},  {"-0", -0.0},
      {"0.1", 0.1},      {"007", 7},         {"1e-400", 0},     {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : cases) {
    const auto r = parseReal(c.text);
    EXPECT_EQ(r.stop, 0u) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
  EXPECT_TRUE(std::signbit(parseReal("-0").value));
}

TEST(ParseReal, RefusedTextsAndWhereReadingStopped) {
  const struct {
    const char* text;
    std::size_t stop;
  } cases[] = {
      {"", 1},      {" ", 2},       {"abc", 1},   {"12x", 3},     {"1 ", 2},     {"1.2.3", 4},
      {".", 2},     {"-", 2},       {"+-1", 2},   {"1e", 3},      {"1e+", 4},    {"e5", 1},
      {"1,5", 2},   {"0x10", 2},    {"inf", 1},   {"nan", 1},     {"1e400", 1},  {"  -1e999", 3},
      {"1d3", 2},   {"\x01", 1},
  };
  for (const auto& c : cases) {
    const auto r = parseReal(c.text);
    EXPECT_EQ(r.stop, c.stop) << '"' << c.text << '"';
    EXPECT_EQ(r.value, 0.0) << c.text;
  }
}

TEST(ParseUnsigned, BasesAndTheLimit) {
  const struct {
    const char* text;
    std::uint32_t value;
  } cases[] = {
      {"0", 0},           {"17", 17},          {" \t+17", 17},       {"$1A", 26},
      {"$ff", 255},       {"0x1a", 26},        {"0XFF", 255},        {"%101", 5},
      {"&17", 15},        {"4294967295", 4294967295u}, {"$FFFFFFFF", 4294967295u},
      {"65537", 65537},   {"00012", 12},
  };
  for (const auto& c : cases) {
    const auto r = parseUnsigned(c.text);
    EXPECT_EQ(r.stop, 0u) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
}

TEST(ParseUnsigned, RefusedTexts) {
  const struct {
    const char* text;
    std::size_t stop;
  } cases[] = {
      {"", 1},          {"-1", 1},        {"4294967296", 10}, {"$100000000", 10},
      {"12 ", 3},       {"%102", 4},      {"&8", 2},          {"$", 2},
      {"0x", 3},        {"$g", 2},        {"1a", 2},          {"+", 2},
      {"ADS12", 1},     {"1.0", 2},       {"++1", 2},
  };
  for (const auto& c : cases) {
    const auto r = parseUnsigned(c.text);
    EXPECT_EQ(r.stop, c.stop) << '"' << c.text << '"';
    EXPECT_EQ(r.value, 0u) << c.text;
  }
}

}  // namespace
