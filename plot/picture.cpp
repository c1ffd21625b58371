#include "plot/picture.h"

#include <algorithm>
#include <cmath>

#include "core/extended_real.h"
#include "text/number_text.h"

namespace plot {
namespace {

using core::Real;

// Places in units of a picture of kDefaultSize pixels, scaled with the size.
constexpr double kMarginLeft = 62, kMarginTop = 62, kMarginRight = 22, kMarginBottom = 92;
constexpr double kTickHalfLength = 5;
constexpr double kLabelOffset = 14;   // from a point of the curve to the centre of its label
constexpr double kMarkLabelOffset = 22;  // a mark's dot is larger, its label bold
constexpr double kLabelSpacing = 30;  // tick labels nearer to each other than this are left out
constexpr double kCompassLength = 30;
constexpr const char* kOrientationText = "North down, East to the right, as in published orbit plots";
constexpr double kTitleFont = 15, kTextFont = 12, kSmallFont = 10.5;

// A unit direction at 90° to d, on the side away from the centre of the
// orbit as seen from at, so that labels stand outside the curve.
Direction outward(Direction d, SkyOffset at, SkyOffset centre) {
  Direction n{-d.north, d.east};
  const Real side = (static_cast<Real>(at.east) - centre.east) * n.east + (static_cast<Real>(at.north) - centre.north) * n.north;
  if (side < 0) n = {-n.east, -n.north};
  return n;
}

PicturePoint shifted(PicturePoint p, Direction d, double length) {
  return {static_cast<double>(p.x + static_cast<Real>(d.east) * length),
          static_cast<double>(p.y + static_cast<Real>(d.north) * length)};
}

SkyOffset centreOf(const std::vector<SkyOffset>& places) {
  Real east = 0, north = 0;
  for (const SkyOffset& p : places) east += p.east, north += p.north;
  const auto n = static_cast<Real>(std::max<std::size_t>(places.size(), 1));
  return {static_cast<double>(east / n), static_cast<double>(north / n)};
}

// The curve's place where it moves farthest per step of eccentric anomaly:
// the direction arrow is clearest there.
std::size_t widestStep(const std::vector<SkyOffset>& curve) {
  std::size_t best = 0;
  Real longest = -1;
  for (std::size_t k = 0; k < curve.size(); ++k) {
    const SkyOffset& a = curve[k];
    const SkyOffset& b = curve[(k + 1) % curve.size()];
    const Real step = hypotl(static_cast<Real>(b.east) - a.east, static_cast<Real>(b.north) - a.north);
    if (step > longest) longest = step, best = k;
  }
  return best;
}

// A centred label moved, where it would cross the frame, just inside it.
// Its width is reckoned from its length at 0.62 of the font size a
// character, about the mean advance of a sans-serif font's digits and letters.
void keepInside(Label& label, const Box& box) {
  const double half = 0.31 * label.fontSize * static_cast<double>(label.text.size()) + 2;
  const double lowest = box.left + half, highest = box.right - half;
  if (lowest < highest) label.at.x = std::clamp(label.at.x, lowest, highest);
  label.at.y = std::clamp(label.at.y, box.top + label.fontSize, std::max(box.top, box.bottom - label.fontSize));
}

std::string arcsecondText(double value, int decimals) {
  return text::formatFixed(value, 0, decimals) + "\u2033";  // ″
}

void addGrid(Picture& p) {
  const Box& box = p.frame.box;
  const Grid grid = gridOf(p.frame);
  const int decimals = p.frame.grid.decimals();
  for (const double east : grid.east) {
    const double x = toPicture(p.frame, {east, 0}).x;
    p.gridLines.push_back({{x, box.top}, {x, box.bottom}});
    p.gridLabels.push_back({{x, box.bottom + 14 * p.unit}, arcsecondText(east, decimals), Label::kMiddle, kSmallFont * p.unit});
  }
  for (const double north : grid.north) {
    const double y = toPicture(p.frame, {0, north}).y;
    p.gridLines.push_back({{box.left, y}, {box.right, y}});
    p.gridLabels.push_back({{box.left - 5 * p.unit, y}, arcsecondText(north, decimals), Label::kEnd, kSmallFont * p.unit});
  }
}

void addTexts(Picture& p, const PlotRequest& request) {
  const double u = p.unit;
  double y = 24 * u;
  for (std::size_t k = 0; k < request.title.size(); ++k, y += 19 * u)
    p.texts.push_back({{p.size / 2.0, y}, request.title[k], Label::kMiddle, (k == 0 ? kTitleFont : kTextFont) * u, k == 0});
  // The compass in the lower left corner: North down, East to the right.
  const PicturePoint foot{28 * u, p.size - 66 * u};
  p.north = {foot, {foot.x, foot.y + kCompassLength * u}};
  p.east = {foot, {foot.x + kCompassLength * u, foot.y}};
  p.texts.push_back({{foot.x, foot.y + (kCompassLength + 11) * u}, "N", Label::kMiddle, kTextFont * u, true});
  p.texts.push_back({{foot.x + (kCompassLength + 5) * u, foot.y}, "E", Label::kStart, kTextFont * u, true});
  y = p.size - 66 * u;
  std::vector<std::string> caption{kOrientationText};
  caption.insert(caption.end(), request.caption.begin(), request.caption.end());
  for (const std::string& line : caption) {
    p.texts.push_back({{92 * u, y}, line, Label::kStart, kSmallFont * u});
    y += 16 * u;
  }
}

// The tick epochs and their places on the curve.
struct PlacedTicks {
  Ticks ticks;
  std::vector<PicturePoint> places;
};

PlacedTicks addTicks(Picture& p, const PlotRequest& request, SkyOffset centre) {
  const Ticks ticks = tickEpochs(request.from, request.to);
  std::vector<PicturePoint> places;
  std::vector<Direction> normals;
  for (const double t : ticks.epochs) {
    const SkyOffset at = skyOffset(core::orbitPosition(request.orbit, t));
    const Direction normal = outward(motionAt(request.orbit, t), at, centre);
    const PicturePoint point = toPicture(p.frame, at);
    p.ticks.push_back({shifted(point, normal, -kTickHalfLength * p.unit), shifted(point, normal, kTickHalfLength * p.unit)});
    places.push_back(point);
    normals.push_back(normal);
  }
  for (const std::size_t k : spacedLabels(places, kLabelSpacing * p.unit))
    p.tickLabels.push_back({shifted(places[k], normals[k], kLabelOffset * p.unit),
                            epochText(ticks.epochs[k], ticks.step.decimals()), Label::kMiddle, kSmallFont * p.unit});
  return {ticks, places};
}

// The epoch of the direction arrow: halfway between the two neighbouring
// ticks farthest apart in the picture, where it is clearest and meets no
// tick; with fewer than two ticks, where the curve moves farthest per step
// of eccentric anomaly.
double arrowEpoch(const PlacedTicks& t, const std::vector<SkyOffset>& curve, const core::OrbitalElements& elements) {
  std::size_t best = 0;
  Real longest = -1;
  for (std::size_t k = 0; k + 1 < t.places.size(); ++k) {
    const Real gap = hypotl(static_cast<Real>(t.places[k + 1].x) - t.places[k].x,
                            static_cast<Real>(t.places[k + 1].y) - t.places[k].y);
    if (gap > longest) longest = gap, best = k;
  }
  if (longest >= 0) return static_cast<double>((static_cast<Real>(t.ticks.epochs[best]) + t.ticks.epochs[best + 1]) / 2);
  return epochAtAnomaly(elements, static_cast<double>(360.0L * widestStep(curve) / kOrbitSamples));
}

// What the frame must hold: the curve, the marked places and every
// measure, observed and computed.
std::vector<SkyOffset> framedPlaces(const std::vector<SkyOffset>& curve, const std::vector<SkyOffset>& marks,
                                    const std::vector<MeasurePlace>& measures) {
  std::vector<SkyOffset> places = curve;
  places.insert(places.end(), marks.begin(), marks.end());
  for (const MeasurePlace& m : measures) {
    if (!m.flagged) places.push_back(m.observed);
    places.push_back(m.computed);
  }
  return places;
}

// The curve, the primary, the line of nodes and the periastron.
void addOrbit(Picture& p, const core::PreparedOrbit& orbit, const std::vector<SkyOffset>& curve, SkyOffset centre) {
  for (const SkyOffset& s : curve) p.curve.push_back(toPicture(p.frame, s));
  p.primary = toPicture(p.frame, {0, 0});
  const NodeLine nodes = lineOfNodes(orbit);
  p.lineOfNodes = {toPicture(p.frame, nodes.ascending), toPicture(p.frame, nodes.descending)};
  const double t0 = orbit.elements.periastronTime;
  const SkyOffset periastron = skyOffset(core::orbitPosition(orbit, t0));
  const PicturePoint at = toPicture(p.frame, periastron);
  p.periastron = {at,
                  {shifted(at, outward(motionAt(orbit, t0), periastron, centre), kLabelOffset * p.unit), "periastron",
                   Label::kMiddle, kSmallFont * p.unit}};
}

}  // namespace

std::string epochText(double epoch, int decimals) { return text::formatFixed(epoch, 0, decimals); }

Picture layOut(const PlotRequest& request) {
  Picture p;
  p.size = request.size;
  p.unit = static_cast<double>(static_cast<Real>(request.size) / kDefaultSize);
  const double u = p.unit;

  const std::vector<SkyOffset> curve = apparentOrbit(request.orbit);
  std::vector<SkyOffset> marks;
  for (const double t : request.marks) marks.push_back(skyOffset(core::orbitPosition(request.orbit, t)));
  p.frame = frameFor(extentOf(framedPlaces(curve, marks, request.measures)),
                     {kMarginLeft * u, kMarginTop * u, p.size - kMarginRight * u, p.size - kMarginBottom * u});

  const SkyOffset centre = centreOf(curve);
  addOrbit(p, request.orbit, curve, centre);
  const double arrowAt = arrowEpoch(addTicks(p, request, centre), curve, request.orbit.elements);
  p.motionTip = toPicture(p.frame, skyOffset(core::orbitPosition(request.orbit, arrowAt)));
  p.motion = motionAt(request.orbit, arrowAt);
  for (std::size_t k = 0; k < marks.size(); ++k) {
    const PicturePoint at = toPicture(p.frame, marks[k]);
    const Direction normal = outward(motionAt(request.orbit, request.marks[k]), marks[k], centre);
    p.marks.push_back({at, {shifted(at, normal, kMarkLabelOffset * u), epochText(request.marks[k], kMarkDecimals),
                            Label::kMiddle, kTextFont * u, true}});
  }
  for (const MeasurePlace& m : request.measures)
    (m.flagged ? p.flaggedMeasures : p.measures).push_back({toPicture(p.frame, m.observed), toPicture(p.frame, m.computed)});
  for (Label& l : p.tickLabels) keepInside(l, p.frame.box);
  for (MarkedPlace& m : p.marks) keepInside(m.label, p.frame.box);
  keepInside(p.periastron.label, p.frame.box);
  addGrid(p);
  addTexts(p, request);
  return p;
}

}  // namespace plot
