#include "plot/label_places.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/extended_real.h"

namespace plot {
namespace {

using core::Real;

constexpr double kLabelClearance = 0.15;  // around a label placed on the orbit, in font sizes

bool inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// Whether the segment meets the box: the segment clipped to the box's
// slabs (Liang and Barsky's method) keeps a part.
bool crosses(const Segment& s, const Box& b) {
  Real low = 0, high = 1;
  const Real dx = static_cast<Real>(s.to.x) - s.from.x, dy = static_cast<Real>(s.to.y) - s.from.y;
  const std::array<Real, 4> p{-dx, dx, -dy, dy};
  const std::array<Real, 4> q{static_cast<Real>(s.from.x) - b.left, static_cast<Real>(b.right) - s.from.x,
                              static_cast<Real>(s.from.y) - b.top, static_cast<Real>(b.bottom) - s.from.y};
  for (std::size_t k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const Real r = q[k] / p[k];
    if (p[k] < 0) low = std::max(low, r);
    else high = std::min(high, r);
    if (low > high) return false;
  }
  return true;
}

bool isFree(const Box& box, const Obstacles& o, bool soft) {
  if (!inside(box, o.inside)) return false;
  for (const std::vector<Box>* boxes : {&o.markers, &o.labels})
    for (const Box& b : *boxes)
      if (overlaps(box, b)) return false;
  for (const Segment& s : o.hardLines)
    if (crosses(s, box)) return false;
  if (soft)
    for (const Segment& s : o.softLines)
      if (crosses(s, box)) return false;
  return true;
}

// The label centred at p shifted by the direction d times the label's
// half width and half height plus gap: along an axis the label then stands
// gap from p, and towards a corner it clears p by about gap.
Label shiftedLabel(const Label& l, PicturePoint p, double dx, double dy, double gap) {
  Label out = l;
  const double w = l.box.width(), h = l.box.height();
  const double t = gap + w / 2 * std::fabs(dx) + h / 2 * std::fabs(dy);
  const double cx = p.x + dx * t, cy = p.y + dy * t;
  out.anchor = Label::kMiddle;
  out.at = {cx, cy};
  out.box = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  return out;
}

}  // namespace

bool place(Label label, PicturePoint p, Direction outward, double gap, Obstacles& o, std::vector<Label>& placed) {
  struct Way {
    double dx, dy;
  };
  constexpr double kDiagonal = 0.7071067811865476;
  std::array<Way, 8> compass{{{1, 0}, {kDiagonal, kDiagonal}, {0, 1}, {-kDiagonal, kDiagonal},
                              {-1, 0}, {-kDiagonal, -kDiagonal}, {0, -1}, {kDiagonal, -kDiagonal}}};
  std::stable_sort(compass.begin(), compass.end(), [&](const Way& a, const Way& b) {
    return a.dx * outward.east + a.dy * outward.north > b.dx * outward.east + b.dy * outward.north;
  });
  std::vector<Way> ways{{outward.east, outward.north}};
  ways.insert(ways.end(), compass.begin(), compass.end());
  const double clearance = kLabelClearance * label.fontSize;
  for (const bool soft : {true, false})
    for (const double distance : {gap, 2.5 * gap, 4 * gap, 6 * gap})
      for (const Way& w : ways) {
        const Label candidate = shiftedLabel(label, p, w.dx, w.dy, distance);
        if (!isFree(grown(candidate.box, clearance), o, soft)) continue;
        o.labels.push_back(candidate.box);
        placed.push_back(candidate);
        return true;
      }
  return false;
}

Box grown(const Box& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

}  // namespace plot
