/*
 * Lays out a plot of radial velocity against phase as points, segments and labels, without drawing
 * anything. layOutVelocities samples the curves, finds the range that holds them and the measures,
 * and rounds it outwards to whole tick steps. It then fixes the frame, after which velocityPlace
 * can turn each phase and velocity into a point. Curves, ticks, error bars and marks all go
 * through velocityPlace and so share one scale.
 */
#include "plot/velocity_curve.h"

#include <algorithm>
#include <cmath>

#include "text/number_text.h"

namespace plot {
namespace {

// A step of ticks: 1, 2 or 5 times a power of ten, about a sixth of span.
double velocityStep(double span) {
  // The span must be positive, as its logarithm is taken. A span of 20 gives rough 3.33 and power
  // 1, so the step is 5.
  const double rough = span / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * power >= rough) return m * power;
  // Reached when rough lies above 5 times the power: a span of 50 gives 8.33, hence a step of 10.
  return 10 * power;
}

// The velocity of a measure less the offset of its instrument.
double withoutOffset(const fitting::VelocityElements& v, const measures::Velocity& m) {
  const auto at = std::find(v.instruments.begin(), v.instruments.end(), m.instrument);
  if (at == v.instruments.end() || at == v.instruments.begin()) return m.velocity;
  // The first instrument is the reference and has no offset, so offsets[k] belongs to
  // instruments[k + 1]. An instrument that is not listed, or has no offset, leaves the velocity as
  // measured.
  const auto k = static_cast<std::size_t>(at - v.instruments.begin()) - 1;
  return k < v.offsets.size() ? m.velocity - v.offsets[k] : m.velocity;
}

// Rounding down also folds epochs before periastron into the revolution: a quarter period before
// it, turns is -0.25, its floor -1 and the phase 0.75.
double phaseOf(const core::OrbitalElements& el, double t) {
  const long double turns = (static_cast<long double>(t) - el.periastronTime) / el.period;
  return static_cast<double>(turns - std::floor(turns));
}

}  // namespace

// Picture y grows downwards, so the velocity is taken off the bottom edge. The frame, lowest and
// highest must be set first, with highest above lowest.
PicturePoint velocityPlace(const VelocityPicture& p, double phase, double velocity) {
  const Box& f = p.frame;
  return {f.left + phase * f.width(), f.bottom - (velocity - p.lowest) / (p.highest - p.lowest) * f.height()};
}

VelocityPicture layOutVelocities(const VelocityCurveRequest& r, const TextWidth& measure) {
  VelocityPicture p;
  p.width = r.width;
  p.unit = std::sqrt(r.width / kColumnWidth);
  const double text = kTextFont * p.unit, small = kSmallFont * p.unit, title = kTitleFont * p.unit;
  const fitting::VelocityElements& v = r.velocities;
  // The range of the velocities: the curves' and the measures' with their bars.
  std::vector<double> a, b;
  // Both ends are included, 401 points in all, so that a curve reaches phase 1 at the frame's
  // right edge.
  for (int k = 0; k <= kCurveSamples; ++k) {
    const double t = static_cast<double>(r.elements.periastronTime +
                                         static_cast<long double>(r.elements.period) * k / kCurveSamples);
    const fitting::ComponentVelocities c = fitting::velocitiesAt(r.elements, v, t);
    if (v.hasA) a.push_back(c.a);
    if (v.hasB) b.push_back(c.b);
  }
  // Starting from the systemic velocity keeps its line inside the frame whatever the curves and
  // measures do.
  double lo = v.gamma, hi = v.gamma;
  for (const double x : a) lo = std::min(lo, x), hi = std::max(hi, x);
  for (const double x : b) lo = std::min(lo, x), hi = std::max(hi, x);
  if (r.measured)
    for (const measures::Velocity& m : *r.measured) {
      const double x = withoutOffset(v, m), e = m.error.value_or(0);
      lo = std::min(lo, x - e), hi = std::max(hi, x + e);
    }
  // A flat range, such as that of a request with no curves and no measures, is opened by 1 km/s
  // each way; velocityStep and velocityPlace both need a height above zero.
  if (!(hi > lo)) lo -= 1, hi += 1;
  const double margin = (hi - lo) * 0.06;
  // For velocities from -12 to 18 the margin is 1.8 and the padded span 33.6, which gives a step
  // of 10 and an axis from -20 to 20.
  const double step = velocityStep(hi - lo + 2 * margin);
  p.lowest = std::floor((lo - margin) / step) * step;
  p.highest = std::ceil((hi + margin) / step) * step;
  // A step of 0.5 needs one decimal and a step of 10 none.
  const int decimals = std::clamp(-static_cast<int>(std::floor(std::log10(step))), 0, 6);

  // The title above, the frame, the ticks' texts and the axes' names, the caption below.
  double y = title;
  for (const std::string& line : r.title) {
    p.labels.push_back({{r.width / 2, y}, line, Label::kMiddle, title, true, Label::kTitle, {}});
    y += title * 1.4;
  }
  double widest = 0;
  // The half step beyond the top keeps the last tick when the repeated sums land slightly above
  // highest. The widths are needed before the frame, whose left edge makes room for the widest
  // text.
  for (double x = p.lowest; x <= p.highest + step / 2; x += step)
    widest = std::max(widest, measure(text::formatFixed(x, 0, decimals), small, false));
  p.frame = {widest + small * 3.2, y + text * 0.5, r.width - text * 1.5, y + 0.62 * r.width};
  const Box& f = p.frame;
  for (double x = p.lowest; x <= p.highest + step / 2; x += step) {
    const PicturePoint at = velocityPlace(p, 0, x);
    p.ticks.push_back({at, {at.x + kTickHalfLength * p.unit, at.y}});
    p.labels.push_back({{at.x - small * 0.5, at.y}, text::formatFixed(x, 0, decimals), Label::kEnd, small, false,
                        Label::kGrid, {}});
  }
  // Phase has a tick at every tenth but a text only at every second one.
  for (int k = 0; k <= 10; ++k) {
    const PicturePoint at = velocityPlace(p, k / 10.0, p.lowest);
    p.ticks.push_back({at, {at.x, at.y - kTickHalfLength * p.unit}});
    if (k % 2 == 0)
      p.labels.push_back({{at.x, at.y + small * 1.1}, text::formatFixed(k / 10.0, 0, 1), Label::kMiddle, small,
                          false, Label::kGrid, {}});
  }
  p.labels.push_back({{(f.left + f.right) / 2, f.bottom + small * 2.6}, "phase from periastron", Label::kMiddle, text,
                      false, Label::kCaption, {}});
  p.labels.push_back({{small * 0.2, f.top - text * 0.9}, "km/s", Label::kStart, small, false, Label::kGrid, {}});
  y = f.bottom + small * 2.6 + text * 1.6;
  for (const std::string& line : r.caption) {
    p.labels.push_back({{f.left, y}, line, Label::kStart, small, false, Label::kCaption, {}});
    y += small * 1.35;
  }
  // The height follows from the number of title and caption lines, so it is known only here.
  p.height = y + small * 0.5;

  // Point k was sampled at k / kCurveSamples of a revolution, so its index gives its phase: k =
  // 100 stands at 0.25.
  for (std::size_t k = 0; k < a.size(); ++k) p.curveA.push_back(velocityPlace(p, static_cast<double>(k) / kCurveSamples, a[k]));
  for (std::size_t k = 0; k < b.size(); ++k) p.curveB.push_back(velocityPlace(p, static_cast<double>(k) / kCurveSamples, b[k]));
  p.gamma = {velocityPlace(p, 0, v.gamma), velocityPlace(p, 1, v.gamma)};
  if (r.measured)
    for (const measures::Velocity& m : *r.measured) {
      const double phase = phaseOf(r.elements, m.epoch), x = withoutOffset(v, m);
      VelocityMark mark{velocityPlace(p, phase, x), std::nullopt, m.component == measures::Component::kB};
      // The bar reaches one error to each side, the same ends that widened the axis above, so it
      // stays within the frame.
      if (m.error) mark.bar = Segment{velocityPlace(p, phase, x - *m.error), velocityPlace(p, phase, x + *m.error)};
      p.marks.push_back(mark);
    }
  return p;
}

}  // namespace plot
