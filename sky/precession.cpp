#include "sky/precession.h"

#include <cmath>

#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "core/solver.h"

namespace sky {

std::optional<double> equinoxYear(std::string_view text) {
  const std::string_view t = text::trimmed(text, " ");
  if (t.empty()) return kBlankEquinox;
  const auto year = text::parseReal(t);
  if (!year.ok() || !(year.value >= kEarliestEquinox && year.value <= kLatestEquinox)) return std::nullopt;
  return year.value;
}

double positionAngleShift(double ra, double dec, double from, double to) {
  const long double years = static_cast<long double>(to) - from;
  return static_cast<double>(kPositionAngleRate * core::sinDeg(ra) / core::cosDeg(dec) * years);
}

bool shiftHolds(double shift) { return std::fabs(shift) <= kMostShift; }  // false for NaN and ±∞

double shiftedPositionAngle(double theta, double shift) {
  if (shift == 0) return theta;
  const double moved = static_cast<long double>(theta) + shift;
  if (moved >= 0 && moved <= 360) return moved;
  const double turns = std::fmod(moved, 360.0);  // exact
  return turns < 0 ? static_cast<double>(static_cast<long double>(turns) + 360) : turns;
}

double precessedPositionAngle(double theta, double ra, double dec, double from, double to) {
  return shiftedPositionAngle(theta, positionAngleShift(ra, dec, from, to));
}

}  // namespace sky
