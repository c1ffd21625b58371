#include "plot/tick_labels.h"

#include <algorithm>
#include <cmath>

#include "core/extended_real.h"
#include "sky/epoch.h"

namespace plot {
namespace {

using core::Real;

constexpr long double kModifiedJulianDateZero = 2400000.5L;

// The date of a Julian date; where the calendar ERFA converts does not
// reach (before 4713 BC), its Besselian year to yearDecimals.
std::string dateText(long double julianDate, int yearDecimals = kMarkDecimals) {
  const std::optional<sky::CivilTime> date = sky::civilDate(julianDate);
  if (!date) return epochText(sky::besselianYear(julianDate), yearDecimals);
  const sky::CivilTime& d = *date;
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day);
}

std::string rangeText(const TickSet& t) {
  if (t.labels.empty()) return "none";
  if (t.labels.size() == 1) return "at " + t.labels.front();
  return t.labels.front() + " to " + t.labels.back();
}

TickSet yearTicks(double from, double to) {
  const Ticks ticks = tickEpochs(from, to);
  TickSet t;
  t.epochs = ticks.epochs;
  for (const double e : t.epochs) t.labels.push_back(epochText(e, ticks.step.decimals()));
  t.caption = "ticks every " + epochText(ticks.step.value(), ticks.step.decimals()) + " y, " + rangeText(t);
  return t;
}

// Calendar dates at 0 h UTC: every 1, 2, 5 or 10 days (days whose modified
// Julian date is a multiple of the step, so that the ticks are evenly
// spaced), else on the first of every 1, 2, 3 or 6 months (January, and
// every step-th month after it); beyond, years. Years too where the
// calendar ERFA knows does not reach (before 4713 BC).
TickSet dateTicks(double from, double to) {
  // The ends widened by a millisecond: a date given as the range's end
  // comes back from its Besselian year a hair off, and is a tick.
  constexpr long double kSlack = 1e-3L / 86400;
  const long double first = sky::julianDateOfBesselianYear(from) - kSlack,
                    last = sky::julianDateOfBesselianYear(to) + kSlack;
  if (!sky::civilDate(first) || !sky::civilDate(last)) return yearTicks(from, to);
  TickSet t;
  for (const int days : {1, 2, 5, 10}) {
    const long double low = ceill((first - kModifiedJulianDateZero) / days), high = floorl((last - kModifiedJulianDateZero) / days);
    if (high - low + 1 > kMostTicks) continue;
    for (long double k = low; k <= high; ++k) {
      const long double jd = kModifiedJulianDateZero + k * days;
      t.epochs.push_back(sky::besselianYear(jd));
      t.labels.push_back(dateText(jd));
    }
    t.caption = "ticks every " + std::string(days == 1 ? "day" : std::to_string(days) + " days") + " at 0 h UTC, " +
                rangeText(t);
    return t;
  }
  const sky::CivilTime start = *sky::civilDate(first);
  const int months = static_cast<int>((last - first) / 30.4) + 2;
  for (const int step : {1, 2, 3, 6}) {
    if (months / step > kMostTicks + 1) continue;
    for (int m = 0; m <= months + step; ++m) {
      const int index = start.year * 12 + (start.month - 1) + m;
      const int year = index >= 0 ? index / 12 : -((-index + 11) / 12), month = index - year * 12 + 1;
      if ((month - 1) % step != 0) continue;
      const std::optional<long double> jd = sky::julianDate({year, month, 1, 0, 0, 0});
      if (!jd || *jd < first || *jd > last) continue;
      t.epochs.push_back(sky::besselianYear(*jd));
      t.labels.push_back(dateText(*jd));
    }
    if (t.epochs.size() > static_cast<std::size_t>(kMostTicks)) {
      t = {};
      continue;
    }
    t.caption = "ticks on the 1st of every " + std::string(step == 1 ? "month" : std::to_string(step) + " months") +
                ", " + rangeText(t);
    return t;
  }
  return yearTicks(from, to);
}

// Phase from periastron, (t − T0)/P less its whole revolutions, in steps of
// the 1-2-5 series; the phase of a tick is its step's multiple less the
// whole revolutions, counted in steps so that it is exact.
TickSet phaseTicks(const core::OrbitalElements& el, double from, double to) {
  const Real period = el.period, t0 = el.periastronTime;
  const double low = static_cast<double>((from - t0) / period), high = static_cast<double>((to - t0) / period);
  // The ends widened by a billionth of the span: (to − T0)/P of a range of
  // one period may fall short of 1 by a rounding.
  const double slack = 1e-9 * std::fabs(high - low);
  const double lower = std::min(low, high) - slack, higher = std::max(low, high) + slack;
  const Step step = tickStep(higher - lower);
  const long long perRevolution = step.power < 0 ? llroundl(1 / static_cast<Real>(step.value())) : 1;
  TickSet t;
  for (const double phase : multiplesWithin(step, lower, higher)) {
    const long long k = llroundl(phase / static_cast<Real>(step.value()));
    const long long within = ((k % perRevolution) + perRevolution) % perRevolution;
    t.epochs.push_back(static_cast<double>(t0 + phase * period));
    t.labels.push_back(epochText(step.power < 0 ? step.multiple(within) : 0.0, step.decimals()));
  }
  if (period < 0) {
    std::reverse(t.epochs.begin(), t.epochs.end());
    std::reverse(t.labels.begin(), t.labels.end());
  }
  // The range as the first and last phases drawn, each with its epoch: in
  // years to two decimals, or by its date for a period under a year (in
  // years before the calendar, to a hundredth of the period, at most to
  // the ticks' finest step).
  auto when = [&](double epoch) {
    if (fabsl(period) >= 1) return epochText(epoch, kMarkDecimals);
    const int decimals = std::clamp(static_cast<int>(ceill(-log10l(fabsl(period)))) + 2, kMarkDecimals, -kFinestTickPower);
    return dateText(sky::julianDateOfBesselianYear(epoch), decimals);
  };
  std::string range = "none";
  if (t.labels.size() == 1) range = "at " + t.labels.front() + " (" + when(t.epochs.front()) + ")";
  if (t.labels.size() > 1)
    range = t.labels.front() + " (" + when(t.epochs.front()) + ") to " + t.labels.back() + " (" + when(t.epochs.back()) + ")";
  t.caption = "ticks every " + epochText(step.value(), step.decimals()) + " in phase from periastron (T0 = " +
              epochText(el.periastronTime, 4) + "), " + range;
  return t;
}

}  // namespace

TickSet tickSet(const PlotRequest& r) {
  switch (r.ticks) {
    case TickStyle::kDates:
      return dateTicks(r.from, r.to);
    case TickStyle::kPhase:
      return phaseTicks(r.orbits.front().orbit.elements, r.from, r.to);
    case TickStyle::kYears:
      break;
  }
  return yearTicks(r.from, r.to);
}

std::string markText(const PlotRequest& r, double t) {
  if (r.ticks == TickStyle::kYears) return epochText(t, kMarkDecimals);
  return dateText(sky::julianDateOfBesselianYear(t));
}

}  // namespace plot
