#include "plot/geometry.h"

#include <algorithm>
#include <cmath>

#include "core/angle_wrap.h"
#include "core/extended_real.h"

namespace plot {
namespace {

using core::Real;  // every stored double enters the arithmetic as a Real
constexpr long long kMostMultiples = 100000;  // a range of more multiples than this gets none

Real powerOfTen(int n) { return powl(10.0L, static_cast<Real>(n)); }  // exact up to 10^27

}  // namespace

SkyOffset skyOffset(double rho, double theta) {
  const core::SinCos sc = core::sinCosDeg(theta);
  const Real r = rho;
  return {static_cast<double>(r * sc.sin), static_cast<double>(r * sc.cos)};
}

SkyOffset skyOffset(const core::EphemerisPoint& place) { return skyOffset(place.rho, place.theta); }

double epochAtAnomaly(const core::OrbitalElements& el, double eccentricAnomaly) {
  const Real bigE = eccentricAnomaly;
  const Real meanAnomaly =
      bigE - core::eccentricityInDegrees(el.eccentricity) * static_cast<Real>(core::sinDeg(eccentricAnomaly));
  return static_cast<double>(static_cast<Real>(el.periastronTime) + meanAnomaly * el.period / 360.0L);
}

std::vector<SkyOffset> apparentOrbit(const core::PreparedOrbit& orbit, int samples) {
  std::vector<SkyOffset> places;
  places.reserve(static_cast<std::size_t>(std::max(samples, 0)));
  for (int k = 0; k < samples; ++k) {
    const double anomaly = static_cast<double>(360.0L * k / samples);
    places.push_back(skyOffset(core::orbitPosition(orbit, epochAtAnomaly(orbit.elements, anomaly))));
  }
  return places;
}

SkyOffset placeAtTrueAnomaly(const core::PreparedOrbit& orbit, double trueAnomaly) {
  const Real e = orbit.elements.eccentricity;
  const Real v = core::withinTurn(trueAnomaly);
  // tan(E/2) = √((1 − e)/(1 + e))·tan(v/2), as a two-argument arctangent so
  // that v = 180° gives E = 180°; E lies in [0°, 360°] for v in [0°, 360°).
  const core::SinCos half = core::sinCosDeg(static_cast<double>(v / 2));
  const Real w = atan2l(sqrtl(1 - e) * half.sin, sqrtl(1 + e) * half.cos);
  const double anomaly = static_cast<double>(2 * static_cast<Real>(core::radToDeg(static_cast<double>(w))));
  return skyOffset(core::orbitPosition(orbit, epochAtAnomaly(orbit.elements, anomaly)));
}

NodeLine lineOfNodes(const core::PreparedOrbit& orbit) {
  const Real omega = orbit.elements.periastronLongitude;
  return {placeAtTrueAnomaly(orbit, static_cast<double>(-omega)),
          placeAtTrueAnomaly(orbit, static_cast<double>(180.0L - omega))};
}

Direction motionAt(const core::PreparedOrbit& orbit, double t) {
  const Real delta = fabsl(static_cast<Real>(orbit.elements.period)) / 1000;
  const SkyOffset before = skyOffset(core::orbitPosition(orbit, static_cast<double>(t - delta)));
  const SkyOffset after = skyOffset(core::orbitPosition(orbit, static_cast<double>(t + delta)));
  const Real east = static_cast<Real>(after.east) - before.east;
  const Real north = static_cast<Real>(after.north) - before.north;
  const Real length = hypotl(east, north);
  if (!(length > 0)) return {};
  return {static_cast<double>(east / length), static_cast<double>(north / length)};
}

double Step::value() const { return multiple(1); }

double Step::multiple(long long k) const {
  const Real units = static_cast<Real>(k) * mantissa;
  return static_cast<double>(power >= 0 ? units * powerOfTen(power) : units / powerOfTen(-power));
}

Step niceStep(double span, int most) {
  if (!(span > 0) || !std::isfinite(span) || most < 1) return {};
  // The decade of span/most, then the first of 1, 2, 5 (of that decade or
  // the one below, against a logarithm that rounds up) that is large enough.
  const int decade = static_cast<int>(std::floor(std::log10(span / most)));
  for (int power = decade - 1; power <= decade + 1; ++power)
    for (const int mantissa : {1, 2, 5}) {
      const Step step{mantissa, power};
      if (static_cast<Real>(span) / step.value() <= most) return step;
    }
  return {1, decade + 2};
}

std::vector<double> multiplesWithin(const Step& step, double low, double high) {
  std::vector<double> values;
  const Real unit = step.value();
  if (!(high >= low) || !std::isfinite(low) || !std::isfinite(high)) return values;
  const Real first = ceill(low / unit) - 1, last = floorl(high / unit) + 1;
  // Beyond 2^53 multiples no longer differ by the step, and whole numbers
  // that large do not fit the counter.
  if (last - first > kMostMultiples || fabsl(first) > 0x1p53L || fabsl(last) > 0x1p53L) return values;
  // One multiple more at each end, tested on the value itself, so that a
  // quotient rounded across a whole number neither loses nor adds one.
  for (auto k = static_cast<long long>(first); k <= static_cast<long long>(last); ++k) {
    const double v = step.multiple(k);
    if (v >= low && v <= high) values.push_back(v);
  }
  return values;
}

SkyBox extentOf(const std::vector<SkyOffset>& places) {
  SkyBox box;  // starts at the primary
  for (const SkyOffset& p : places) {
    box.minEast = std::min(box.minEast, p.east);
    box.maxEast = std::max(box.maxEast, p.east);
    box.minNorth = std::min(box.minNorth, p.north);
    box.maxNorth = std::max(box.maxNorth, p.north);
  }
  return box;
}

Frame frameFor(const SkyBox& extent, const Box& box) {
  Real spanEast = static_cast<Real>(extent.maxEast) - extent.minEast;
  Real spanNorth = static_cast<Real>(extent.maxNorth) - extent.minNorth;
  Real larger = std::max(spanEast, spanNorth);
  if (!(larger > 0) || !std::isfinite(larger)) larger = spanEast = spanNorth = 1;  // no size: one arcsecond across
  const Real padding = kPaddingShare * larger;
  const Real scale = std::min(static_cast<Real>(box.width()) / (spanEast + 2 * padding),
                              static_cast<Real>(box.height()) / (spanNorth + 2 * padding));
  const Real centreEast = (static_cast<Real>(extent.minEast) + extent.maxEast) / 2;
  const Real centreNorth = (static_cast<Real>(extent.minNorth) + extent.maxNorth) / 2;
  Frame frame;
  frame.box = box;
  frame.pixelsPerArcsecond = static_cast<double>(scale);
  frame.originX = static_cast<double>((static_cast<Real>(box.left) + box.right) / 2 - centreEast * scale);
  frame.originY = static_cast<double>((static_cast<Real>(box.top) + box.bottom) / 2 - centreNorth * scale);
  frame.grid = niceStep(static_cast<double>(std::max<Real>(box.width(), box.height()) / scale), kMostGridLines);
  return frame;
}

PicturePoint toPicture(const Frame& frame, SkyOffset place) {
  const Real s = frame.pixelsPerArcsecond;
  return {static_cast<double>(frame.originX + place.east * s), static_cast<double>(frame.originY + place.north * s)};
}

SkyOffset toSky(const Frame& frame, PicturePoint point) {
  const Real s = frame.pixelsPerArcsecond;
  return {static_cast<double>((point.x - static_cast<Real>(frame.originX)) / s),
          static_cast<double>((point.y - static_cast<Real>(frame.originY)) / s)};
}

Grid gridOf(const Frame& frame) {
  const SkyOffset topLeft = toSky(frame, {frame.box.left, frame.box.top});
  const SkyOffset bottomRight = toSky(frame, {frame.box.right, frame.box.bottom});
  return {multiplesWithin(frame.grid, topLeft.east, bottomRight.east),
          multiplesWithin(frame.grid, topLeft.north, bottomRight.north)};
}

Step tickStep(double span) {
  const Step step = niceStep(span, kMostTicks);
  return step.power < kFinestTickPower ? Step{1, kFinestTickPower} : step;
}

Ticks tickEpochs(double first, double last) {
  Ticks ticks;
  ticks.step = tickStep(static_cast<double>(static_cast<Real>(last) - first));
  ticks.epochs = multiplesWithin(ticks.step, first, last);
  return ticks;
}

std::vector<std::size_t> spacedLabels(const std::vector<PicturePoint>& points, double spacing) {
  std::vector<std::size_t> chosen;
  auto crowds = [&](const PicturePoint& p) {
    for (const std::size_t k : chosen)
      if (hypotl(static_cast<Real>(p.x) - points[k].x, static_cast<Real>(p.y) - points[k].y) < spacing) return true;
    return false;
  };
  for (std::size_t k = 0; k < points.size(); ++k)
    if (!crowds(points[k])) chosen.push_back(k);
  return chosen;
}

}  // namespace plot
