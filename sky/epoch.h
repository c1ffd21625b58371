// Epochs as an observer writes them: decimal Besselian years, ISO 8601 dates
// and UTC times, and "now"; and the sequence of epochs of an interval.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// The Besselian year: B = 1900 + (JD − 2415020.31352) / 365.242198781, the
// tropical year of 365.242198781 days counted from B1900.0. The catalogue's
// own ephemerides and periastron epochs are in this year.
constexpr long double kB1900JulianDate = 2415020.31352L;
constexpr long double kTropicalYearDays = 365.242198781L;
// The Julian date of 1970-01-01T00:00 UTC, where the system clock counts from.
constexpr long double kUnixEpochJulianDate = 2440587.5L;

// The Besselian year of a Julian date (days), by ERFA's epb; a UTC date is
// taken as it stands (its 69 s from TT, 2e-6 of a year, are not added).
double besselianYear(long double julianDate);

// A time of day on a date of the proleptic Gregorian calendar, UTC.
struct CivilTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0;
  double second = 0;
};

// The Julian date of t (ERFA's quasi Julian date of UTC), or nothing when t
// is no date of the calendar or no time of day: hour 0-23, minute 0-59,
// second from 0 to below 60, or below 61 in the last minute of a day that
// ends with a leap second (2016-12-31T23:59:60).
std::optional<long double> julianDate(const CivilTime& t);

// A UTC date and time read from its text, 2026-03-20T22:30 (as parseEpoch
// reads a date and time: seconds, a blank for the T, a Z), or a date
// alone, 2026-03-20, at 0 h; or why it is none.
struct UtcReading {
  CivilTime time;
  long double julianDate = 0;  // julianDate(time)
  bool dateOnly = false;       // the text is a date without a time
  std::string error;           // empty when the text was read
  bool ok() const { return error.empty(); }
};
UtcReading parseUtc(std::string_view text);

// The Julian date of a Besselian year, by ERFA's epb2jd (the inverse of
// besselianYear).
long double julianDateOfBesselianYear(double year);

// The calendar date (proleptic Gregorian, UTC) of the day that holds the
// Julian date, at 0 h, by ERFA's jd2cal; none for a date ERFA cannot
// convert (before 4714 BC).
std::optional<CivilTime> civilDate(long double julianDate);

// The Julian date of the system clock's present moment.
long double julianDateNow();

// An epoch read from its text, or why it is none.
struct EpochReading {
  double year = 0;    // Besselian year
  std::string error;  // empty when the text was read
  bool ok() const { return error.empty(); }
};

// The years an epoch may be: beyond them no orbit's place means anything,
// and a compact date such as 20260320 is no year.
constexpr double kEarliestYear = -100000, kLatestYear = 100000;

// Reads an epoch: a decimal Besselian year from kEarliestYear to kLatestYear
// (2026.5, as text::parseReal reads it); an ISO date, 2026-03-20, taken at 0 h UTC; a date and a UTC time,
// 2026-03-20T22:30, 2026-03-20T22:30:15.5 (a blank in place of the T, a Z at
// the end and a small t or z are accepted; an offset from UTC is not); or
// "now", the Julian date nowJulianDate.
EpochReading parseEpoch(std::string_view text, long double nowJulianDate);

// Whether text is "now", in any letter case.
bool isNow(std::string_view text);

// The epochs of an interval: first + k·step for k = 0, 1, ..., count − 1,
// each computed afresh from first, so that no rounding accumulates.
struct EpochSequence {
  double first = 0, step = 1;
  std::uint64_t count = 0;
  // first + k·step, formed in extended precision and rounded once.
  double at(std::uint64_t k) const;
};

constexpr std::uint64_t kMostEpochs = 1'000'000;  // one run's epochs at most

enum class SequenceError { kNone, kStepNotPositive, kLastBeforeFirst, kTooManyEpochs };

struct SequenceResult {
  EpochSequence sequence;
  SequenceError error = SequenceError::kNone;
  long double epochCount = 0;  // how many epochs the interval holds
};

// The epochs from first to last by step. An epoch that overshoots last by
// less than a billionth of a step, as first + k·step may by rounding, still
// counts, so that 2000 to 2099 by 0.01 ends at 2099 and 0 to 0.3 by 0.1 at 0.3. Refused: a step that is
// not greater than 0, a last epoch before the first, and an interval of more
// than kMostEpochs epochs.
SequenceResult makeSequence(double first, double last, double step);

// The epochs of an ephemeris: those given one by one, or else those of an
// interval, each computed when it is asked for.
struct Epochs {
  std::vector<double> at;
  EpochSequence interval;
  std::uint64_t count() const { return at.empty() ? interval.count : at.size(); }
  double operator[](std::uint64_t k) const { return at.empty() ? interval.at(k) : at[k]; }
};

// An ephemeris asked for without an interval runs from the start of this
// year, the calendar year (UTC) of nowJulianDate as a whole number, to
// kDefaultYears later.
double defaultFirstEpoch(long double nowJulianDate);
constexpr double kDefaultYears = 10;

}  // namespace sky
