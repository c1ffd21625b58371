// Epoch texts and the epochs of an interval. The Julian dates and Besselian
// years expected here were computed apart from the program, with Python's
// datetime (proleptic Gregorian, as ISO 8601) and exact rational arithmetic
// on B = 1900 + (JD − 2415020.31352) / 365.242198781.
#include "sky/epoch.h"

#include <gtest/gtest.h>

#include <ctime>

#include "text/number_text.h"

namespace {

constexpr long double kJ2000 = 2451545.0L;  // 2000-01-01T12:00 TT, taken as UTC here
constexpr double kYearTolerance = 1e-11;    // about 0.3 ms

TEST(ParseEpoch, DatesAndTimesBecomeBesselianYears) {
  const struct {
    const char* text;
    double year;
  } cases[] = {
      {"2026-03-20", 2026.2153897711069},             // 0 h UTC
      {"2026-03-20T22:30", 2026.2179565610427},
      {"2026-03-20t22:30Z", 2026.2179565610427},
      {"2026-03-20 22:30:15.5", 2026.2179570522187},
      {"2000-01-01T12:00", 2000.0012775136652},       // J2000.0 = B2000.0012775
      {"1950-01-01", 1950.0002095621762},
      {"2024-02-29", 2024.1619578223804},             // a leap day
      {"1582-10-10", 1582.7726535797337},             // the calendar runs on before 1582
      {"0001-01-01", 1.0003339294293132},
      {"9999-12-31T23:59:59.999", 10000.006506241329},
      {"2026.5", 2026.5},                             // a year as it is
      {"-500", -500},
      {"100000", 100000},                             // the latest year an epoch may be
      {"  1.9995e3", 1999.5},
  };
  for (const auto& c : cases) {
    const sky::EpochReading r = sky::parseEpoch(c.text, kJ2000);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
    EXPECT_NEAR(r.year, c.year, kYearTolerance) << c.text;
  }
}

TEST(ParseEpoch, NowIsTheClocksMoment) {
  for (const char* now : {"now", "NOW", "Now"}) {
    const sky::EpochReading r = sky::parseEpoch(now, kJ2000);
    ASSERT_TRUE(r.ok()) << now;
    EXPECT_NEAR(r.year, 2000.0012775136652, kYearTolerance);
  }
  // The system clock, against time() of the C library.
  const long double expected = 2440587.5L + static_cast<long double>(std::time(nullptr)) / 86400;
  EXPECT_NEAR(static_cast<double>(sky::julianDateNow()), static_cast<double>(expected), 2.0 / 86400);
}

TEST(ParseEpoch, RefusesWhatIsNoEpoch) {
  const struct {
    const char* text;
    const char* errorBegins;
  } cases[] = {
      {"2026-02-29", "is no date and time of the calendar"},  // not a leap year
      {"1900-02-29", "is no date and time of the calendar"},  // nor is 1900
      {"2026-13-01", "is no date and time of the calendar"},
      {"2026-04-31", "is no date and time of the calendar"},
      {"2026-00-10", "is no date and time of the calendar"},
      {"2026-03-20T24:00", "is no date and time of the calendar"},
      {"2026-03-20T22:60", "is no date and time of the calendar"},
      {"2026-03-20T22:30:60", "is no date and time of the calendar"},
      {"2026-03-20T22:30+01:00", "has an offset from UTC"},
      {"2026-03-20T22:30-05", "has an offset from UTC"},
      {"2026-3-20", "is no epoch"},
      {"20260320T2230", "is no epoch"},
      {"2026-03-20T", "is no epoch"},
      {"2026-03-20T22", "is no epoch"},
      {"2026-03-20T22:30:15.", "is no epoch"},
      {"2026-03-20x", "is no epoch"},
      {"2026.5 ", "is no epoch"},
      {"", "is no epoch"},
      {"nowish", "is no epoch"},
      {"1e999", "is no epoch"},
      {"1e308", "is outside the years -100000 to 100000"},
      {"-100000.5", "is outside the years -100000 to 100000"},
      {"20260320", "is outside the years -100000 to 100000"},  // a compact date is no year
  };
  for (const auto& c : cases) {
    const sky::EpochReading r = sky::parseEpoch(c.text, kJ2000);
    EXPECT_EQ(r.error.rfind(c.errorBegins, 0), 0u) << c.text << ": " << r.error;
  }
}

// The last epoch of each interval, as the report prints it.
std::string lastEpoch(const sky::EpochSequence& s) { return text::formatFixed(s.at(s.count - 1), 8, 3); }

TEST(EpochSequence, CountsStepsFromTheFirstEpochWithoutDrift) {
  const struct {
    double first, last, step;
    std::uint64_t count;
    const char* last_;
  } cases[] = {
      {2000, 2099, 0.01, 9901, "2099.000"},
      {2000, 2000.6, 0.2, 4, "2000.600"},   // repeated addition lands above 2000.6 and loses it
      {0, 0.3, 0.1, 4, "   0.300"},         // 3·0.1 rounds to just above 0.3
      {2020, 2030, 3, 4, "2029.000"},
      {2020, 2020, 1, 1, "2020.000"},
      {2020, 2020.5, 1, 1, "2020.000"},
      {0, 999999, 1, 1000000, "999999.000"},  // the most one run gives
  };
  for (const auto& c : cases) {
    const sky::SequenceResult r = sky::makeSequence(c.first, c.last, c.step);
    ASSERT_EQ(r.error, sky::SequenceError::kNone) << c.first << " " << c.last << " " << c.step;
    EXPECT_EQ(r.sequence.count, c.count) << c.first << " " << c.last << " " << c.step;
    EXPECT_EQ(lastEpoch(r.sequence), c.last_) << c.first << " " << c.last << " " << c.step;
  }
  // Each epoch is the double nearest its decimal value, as the reader makes it.
  const sky::EpochSequence s = sky::makeSequence(2000, 2099, 0.01).sequence;
  EXPECT_EQ(s.at(1), 2000.01);
  EXPECT_EQ(s.at(4321), 2043.21);
  EXPECT_EQ(s.at(9900), 2099.0);
}

TEST(EpochSequence, RefusesIntervalsWithoutEpochsOrWithTooMany) {
  using E = sky::SequenceError;
  const struct {
    double first, last, step;
    E error;
  } cases[] = {
      {2000, 2010, 0, E::kStepNotPositive},
      {2000, 2010, -1, E::kStepNotPositive},
      {2010, 2000, 1, E::kLastBeforeFirst},
      {0, 1000000, 1, E::kTooManyEpochs},      // 1000001 epochs
      {1900, 2100, 1e-5, E::kTooManyEpochs},
      {-1e300, 1e300, 1e-300, E::kTooManyEpochs},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sky::makeSequence(c.first, c.last, c.step).error, c.error)
        << c.first << " " << c.last << " " << c.step;
  EXPECT_EQ(sky::makeSequence(1900, 2100, 1e-5).epochCount, 20000001);
}

// The default interval starts at the calendar year of the moment, UTC:
// 2026-01-01 0 h is JD 2461041.5 (78 days before 2026-03-20, JD 2461119.5).
TEST(EpochSequence, DefaultIntervalStartsAtTheCalendarYear) {
  EXPECT_EQ(sky::defaultFirstEpoch(2461119.5L), 2026);
  EXPECT_EQ(sky::defaultFirstEpoch(2461041.5L), 2026);
  EXPECT_EQ(sky::defaultFirstEpoch(2461041.49L), 2025);
  EXPECT_EQ(sky::defaultFirstEpoch(2451544.5L), 2000);  // 2000-01-01 0 h
}

}  // namespace
