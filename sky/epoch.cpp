#include "sky/epoch.h"

#include <erfa.h>

#include <chrono>
#include <cmath>

#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace sky {
namespace {

constexpr long double kSecondsPerDay = 86400.0L;
// An epoch may overshoot the last one by a billionth of a step and still
// count, and the quotient that counts the steps may fall short of a whole
// number by a millionth of a millionth of itself: the interval's ends and the
// step are decimals held as the nearest doubles, and the quotient is rounded.
constexpr long double kStepTolerance = 1e-9L;
constexpr long double kCountTolerance = 1e-12L;

const char* const kNotAnEpoch =
    "is no epoch: write a decimal year (2026.5), a date (2026-03-20), a UTC date and time "
    "(2026-03-20T22:30) or now";

const char* const kNotUtc = "is no UTC date and time: write 2026-03-20T22:30 (or 2026-03-20, 0 h)";

using text::isDigit;

// A text read from left to right, one piece after the other.
struct Cursor {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  bool take(char c) {
    if (at < text.size() && text[at] == c) return ++at, true;
    return false;
  }
  // Exactly n digits as a whole number.
  std::optional<int> digits(std::size_t n) {
    if (text.size() - at < n) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < n; ++i, ++at) {
      if (!isDigit(text[at])) return std::nullopt;
      value = value * 10 + (text[at] - '0');
    }
    return value;
  }
};

bool looksLikeDate(std::string_view text) {
  return text.size() >= 5 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) &&
         isDigit(text[3]) && text[4] == '-';
}

// Seconds written after the minutes: ":ss" with an optional fraction.
std::optional<double> seconds(Cursor& c) {
  if (!c.take(':')) return 0.0;
  const std::size_t start = c.at;
  if (!c.digits(2)) return std::nullopt;
  if (c.take('.')) {
    const std::size_t fraction = c.at;
    while (!c.done() && isDigit(c.text[c.at])) ++c.at;
    if (c.at == fraction) return std::nullopt;
  }
  return text::parseReal(c.text.substr(start, c.at - start)).value;
}

EpochReading failure(std::string error) { return {0, std::move(error)}; }

UtcReading utcFailure(std::string error) { return {{}, 0, false, std::move(error)}; }

EpochReading dateEpoch(std::string_view text) {
  const UtcReading r = parseUtc(text);
  if (!r.ok()) return failure(r.error == kNotUtc ? kNotAnEpoch : r.error);
  return {besselianYear(r.julianDate), {}};
}

}  // namespace

UtcReading parseUtc(std::string_view text) {
  Cursor c{text};
  CivilTime t;
  const auto year = c.digits(4);
  const bool dashes = c.take('-');
  const auto month = c.digits(2);
  const bool dash = c.take('-');
  const auto day = c.digits(2);
  if (!year || !dashes || !month || !dash || !day) return utcFailure(kNotUtc);
  t.year = *year, t.month = *month, t.day = *day;
  const bool dateOnly = c.done();
  if (c.take('T') || c.take('t') || c.take(' ')) {
    const auto hour = c.digits(2);
    const bool colon = c.take(':');
    const auto minute = c.digits(2);
    const auto second = seconds(c);
    if (!hour || !colon || !minute || !second) return utcFailure(kNotUtc);
    t.hour = *hour, t.minute = *minute, t.second = *second;
    if (!c.take('Z')) c.take('z');
    if (!c.done() && (c.text[c.at] == '+' || c.text[c.at] == '-'))
      return utcFailure("has an offset from UTC: write the time in UTC (2026-03-20T21:30 for 22:30+01:00)");
  }
  if (!c.done()) return utcFailure(kNotUtc);
  const auto jd = julianDate(t);
  if (!jd) return utcFailure("is no date and time of the calendar");
  return {t, *jd, dateOnly, {}};
}

bool isNow(std::string_view text) {
  if (text.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if ((text[i] | 0x20) != "now"[i]) return false;
  return true;
}

double besselianYear(long double julianDate) {
  // ERFA's Besselian epoch of the date in two parts, the whole days and the
  // rest, each exact in a double.
  const long double whole = std::floor(julianDate);
  return eraEpb(static_cast<double>(whole), static_cast<double>(julianDate - whole));
}

std::optional<long double> julianDate(const CivilTime& t) {
  // ERFA's quasi Julian date of UTC: a day that ends with a leap second is
  // 86401 seconds long, so 23:59:60.5 of such a day lies in it. Its status
  // warns (+1) of a year before UTC began (1960) or far beyond its table of
  // leap seconds, which is taken; it refuses a field out of range (< 0) and
  // warns (+2) of a time after the end of its day, which is refused too.
  double whole = 0, rest = 0;
  const int status = eraDtf2d("UTC", t.year, t.month, t.day, t.hour, t.minute, t.second, &whole, &rest);
  if (status < 0 || (status & 2) != 0) return std::nullopt;
  return static_cast<long double>(whole) + rest;
}

long double julianDateOfBesselianYear(double year) {
  double whole = 0, rest = 0;
  eraEpb2jd(year, &whole, &rest);
  return static_cast<long double>(whole) + rest;
}

std::optional<CivilTime> civilDate(long double julianDate) {
  const long double whole = std::floor(julianDate);
  int year = 0, month = 0, day = 0;
  double fraction = 0;
  if (eraJd2cal(static_cast<double>(whole), static_cast<double>(julianDate - whole), &year, &month, &day, &fraction) != 0)
    return std::nullopt;
  return CivilTime{year, month, day, 0, 0, 0};
}

long double julianDateNow() {
  using namespace std::chrono;
  const long double ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return kUnixEpochJulianDate + ns / (kSecondsPerDay * 1e9L);
}

EpochReading parseEpoch(std::string_view text, long double nowJulianDate) {
  if (isNow(text)) return {besselianYear(nowJulianDate), {}};
  if (looksLikeDate(text)) return dateEpoch(text);
  const auto year = text::parseReal(text);
  if (!year.ok()) return failure(kNotAnEpoch);
  // Also refuses what is not finite, and a compact date (20260320) read as a year.
  if (!(year.value >= kEarliestYear && year.value <= kLatestYear))
    return failure("is outside the years " + std::to_string(static_cast<long>(kEarliestYear)) + " to " +
                   std::to_string(static_cast<long>(kLatestYear)) + " (a date is written 2026-03-20)");
  return {year.value, {}};
}

double EpochSequence::at(std::uint64_t k) const {
  return static_cast<double>(static_cast<long double>(first) + static_cast<long double>(k) * step);
}

double defaultFirstEpoch(long double nowJulianDate) {
  using namespace std::chrono;
  const auto day = static_cast<long>(std::floor(nowJulianDate - kUnixEpochJulianDate));
  return static_cast<int>(year_month_day(sys_days(days(day))).year());
}

SequenceResult makeSequence(double first, double last, double step) {
  SequenceResult r;
  if (!(step > 0)) {
    r.error = SequenceError::kStepNotPositive;
    return r;
  }
  if (last < first) {
    r.error = SequenceError::kLastBeforeFirst;
    return r;
  }
  const long double steps = (static_cast<long double>(last) - first) / step;
  r.epochCount = std::floor(steps + kStepTolerance + steps * kCountTolerance) + 1;
  if (r.epochCount > static_cast<long double>(kMostEpochs)) {
    r.error = SequenceError::kTooManyEpochs;
    return r;
  }
  r.sequence = {first, step, static_cast<std::uint64_t>(r.epochCount)};
  return r;
}

}  // namespace sky
