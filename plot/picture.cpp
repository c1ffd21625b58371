#include "plot/picture.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/extended_real.h"
#include "plot/label_places.h"
#include "plot/tick_labels.h"
#include "sky/epoch.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace plot {
namespace {

using core::Real;

// Places in the units of a picture kColumnWidth wide, scaled with unit.
constexpr double kPad = 5;               // empty edge around everything
constexpr double kTitleGap = 4;          // between the title and the frame
constexpr double kGridLabelGap = 2.5;    // between the frame and its grid's labels
constexpr double kLineSpacing = 1.3;     // a line of text, in font sizes
constexpr double kLegendStroke = 14;     // the legend's sample of an orbit's style
constexpr double kLeastGridGap = 0.6;    // between two grid labels at least, in font sizes
constexpr int kLeastGridLines = 3;
// A box a text of one line takes, above and below the point it is centred
// on: DejaVu Sans's ascent and descent (0.93 and 0.24 of its size) about a
// baseline 0.35 of the size below the point (drawing.cpp).
constexpr double kHalfTextHeight = 0.6;
constexpr const char* kOrientationText = "North down, East to the right, as in published orbit plots";

// The number of characters of a UTF-8 text (bytes that begin one).
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

Box labelBox(const Label& l, double width) {
  double left = l.at.x;
  if (l.anchor == Label::kMiddle) left -= width / 2;
  if (l.anchor == Label::kEnd) left -= width;
  const double half = kHalfTextHeight * l.fontSize;
  return {left, l.at.y - half, left + width, l.at.y + half};
}

Label makeLabel(const TextWidth& measure, PicturePoint at, std::string text, Label::Anchor anchor, double fontSize,
                Label::Role role, bool bold = false) {
  Label l{at, std::move(text), anchor, fontSize, bold, role, {}};
  l.box = labelBox(l, measure(l.text, fontSize, bold));
  return l;
}

Box around(PicturePoint p, double half) { return {p.x - half, p.y - half, p.x + half, p.y + half}; }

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

// The text split at each run of three blanks, which part the pieces of a
// title line ("Sirius   WDS 06451-1643   ADS 5423"), the blanks kept on the
// piece before.
std::vector<std::string> piecesOf(const std::string& line) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = line.find("   "); at != std::string::npos; at = line.find("   ", start)) {
    const std::size_t next = line.find_first_not_of(' ', at);
    if (next == std::string::npos) break;
    pieces.push_back(line.substr(start, next - start));
    start = next;
  }
  pieces.push_back(line.substr(start));
  return pieces;
}

// A word wider than width in pieces that each fit, broken between its
// characters (a measures file's path, a name without blanks); a character
// wider than width alone stands on a line of its own.
std::vector<std::string> brokenWord(const std::string& word, double width, double fontSize, bool bold,
                                    const TextWidth& measure) {
  std::vector<std::string> pieces;
  std::string current;
  for (std::size_t i = 0; i < word.size();) {
    const std::size_t n = std::max<std::size_t>(1, text::characterLength(word, i));
    const std::string character = word.substr(i, n);
    i += n;
    if (!current.empty() && measure(current + character, fontSize, bold) > width) {
      pieces.push_back(current);
      current.clear();
    }
    current += character;
  }
  if (!current.empty()) pieces.push_back(current);
  return pieces;
}

// Lines of text broken so that none is wider than width: between the
// pieces of a title line where they fit, else at single blanks, and a
// word wider than width between its characters.
std::vector<std::string> wrapped(const std::string& line, double width, double fontSize, bool bold,
                                 const TextWidth& measure) {
  auto fits = [&](const std::string& text) { return measure(text::trimmed(text), fontSize, bold) <= width; };
  std::vector<std::string> lines;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) lines.emplace_back(text::trimmed(current));
    current.clear();
  };
  for (const std::string& piece : piecesOf(line)) {
    if (fits(current + piece)) {
      current += piece;
      continue;
    }
    flush();
    if (fits(piece)) {
      current = piece;
      continue;
    }
    for (const std::string& word : text::splitOn(std::string(text::trimmed(piece)), ' ')) {
      const std::string longer = current.empty() ? word : current + " " + word;
      if (!current.empty() && !fits(longer)) {
        flush();
        current = word;
      } else {
        current = longer;
      }
      if (!fits(current)) {
        std::vector<std::string> pieces = brokenWord(current, width, fontSize, bold, measure);
        current = pieces.back();
        pieces.pop_back();
        lines.insert(lines.end(), pieces.begin(), pieces.end());
      }
    }
    flush();
  }
  flush();
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// --- The layout ---

// What the frame must hold: the curves, the marked places and every
// measure that is not flagged, observed and computed.
std::vector<SkyOffset> framedPlaces(const std::vector<std::vector<SkyOffset>>& curves,
                                    const std::vector<std::vector<SkyOffset>>& marks,
                                    const std::vector<MeasurePlace>& measures) {
  std::vector<SkyOffset> places;
  for (const auto& c : curves) places.insert(places.end(), c.begin(), c.end());
  for (const auto& m : marks) places.insert(places.end(), m.begin(), m.end());
  for (const MeasurePlace& m : measures) {
    if (!m.flagged) places.push_back(m.observed);
    places.push_back(m.computed);
  }
  return places;
}

// The grid's labels for the frame: East offsets below it, North offsets to
// its left, in arcseconds or milliarcseconds.
std::vector<Label> gridLabels(const Frame& frame, bool mas, double u, const TextWidth& measure) {
  std::vector<Label> labels;
  const Grid grid = gridOf(frame);
  const int decimals = mas ? std::max(0, frame.grid.decimals() - 3) : frame.grid.decimals();
  auto text = [&](double v) {
    std::string number = text::formatFixed(mas ? static_cast<double>(static_cast<Real>(v) * 1000) : v, 0, decimals);
    if (number[0] == '-') number.replace(0, 1, "\u2212");  // a minus sign, as printed figures have it
    return number + (mas ? " mas" : "\u2033");             // ″
  };
  const double font = kSmallFont * u;
  for (const double east : grid.east)
    labels.push_back(makeLabel(measure, {toPicture(frame, {east, 0}).x, frame.box.bottom + kGridLabelGap * u + kHalfTextHeight * font},
                               text(east), Label::kMiddle, font, Label::kGrid));
  for (const double north : grid.north)
    labels.push_back(makeLabel(measure, {frame.box.left - kGridLabelGap * u, toPicture(frame, {0, north}).y}, text(north),
                               Label::kEnd, font, Label::kGrid));
  return labels;
}

bool anyOverlap(const std::vector<Label>& labels, double gap) {
  for (std::size_t a = 0; a < labels.size(); ++a)
    for (std::size_t b = a + 1; b < labels.size(); ++b)
      if (overlaps(grown(labels[a].box, gap / 2), grown(labels[b].box, gap / 2))) return true;
  return false;
}

// The frame in the square box with the most grid lines, up to
// kMostGridLines, whose labels leave room between them.
Frame framed(const SkyBox& extent, const Box& box, double room, bool mas, double u, const TextWidth& measure,
             std::vector<Label>& labels) {
  Frame frame = frameFor(extent, grown(box, -room));
  frame.box = box;
  const double span = std::max(box.width(), box.height()) / frame.pixelsPerArcsecond;
  const double gap = kLeastGridGap * kSmallFont * u;
  for (int most = kMostGridLines; most >= kLeastGridLines; --most) {
    frame.grid = niceStep(span, most);
    labels = gridLabels(frame, mas, u, measure);
    std::vector<Label> below, left;
    for (const Label& l : labels) (l.anchor == Label::kEnd ? left : below).push_back(l);
    if (anyOverlap(below, gap) || anyOverlap(left, gap)) continue;
    // A North label at the corner that would touch an East one is left out.
    std::erase_if(labels, [&](const Label& l) {
      return l.anchor == Label::kEnd && std::any_of(below.begin(), below.end(), [&](const Label& e) {
               return overlaps(grown(l.box, gap / 2), grown(e.box, gap / 2));
             });
    });
    break;
  }
  return frame;
}

struct Builder {
  const PlotRequest& request;
  const TextWidth& measure;
  Picture& p;
  std::vector<std::vector<SkyOffset>> curves, marks;
  SkyOffset centre;
  Obstacles obstacles;
};

// The frame, its grid and their labels, below the title; returns where
// the space below the grid's labels begins.
double layOutFrame(Builder& b, double top, const TickSet& ticks) {
  Picture& p = b.p;
  const double u = p.unit;
  // Room between the orbit and the frame for most of a tick's label, so
  // that the labels can stand outside the curve.
  double widest = 0;
  for (const std::string& l : ticks.labels) widest = std::max(widest, b.measure(l, kSmallFont * u, false));
  const double room = 0.6 * widest + (kTickHalfLength + 1.5) * u;
  const SkyBox extent = extentOf(framedPlaces(b.curves, b.marks, b.request.measures));
  // The left margin holds the North labels and the right one half the last
  // East label: both known once the grid is, which depends on the frame.
  double left = kPad * u + b.measure("\u22120.00\u2033", kSmallFont * u, false), right = kPad * u;
  std::vector<Label> labels;
  for (int pass = 0; pass < 3; ++pass) {
    const double side = p.width - left - right;
    p.frame = framed(extent, {left, top, left + side, top + side}, room, p.milliarcseconds, u, b.measure, labels);
    double needLeft = left, needRight = right;
    for (const Label& l : labels) {
      needLeft = std::max(needLeft, left - l.box.left + kPad * u);
      needRight = std::max(needRight, l.box.right - (p.width - right) + kPad * u);
    }
    if (needLeft <= left && needRight <= right) break;
    left = needLeft, right = needRight;
  }
  for (const double east : gridOf(p.frame).east) {
    const double x = toPicture(p.frame, {east, 0}).x;
    p.gridLines.push_back({{x, p.frame.box.top}, {x, p.frame.box.bottom}});
  }
  for (const double north : gridOf(p.frame).north) {
    const double y = toPicture(p.frame, {0, north}).y;
    p.gridLines.push_back({{p.frame.box.left, y}, {p.frame.box.right, y}});
  }
  p.labels.insert(p.labels.end(), labels.begin(), labels.end());
  return p.frame.box.bottom + kGridLabelGap * u + 2 * kHalfTextHeight * kSmallFont * u + kTitleGap * u;
}

double layOutTitle(Builder& b) {
  Picture& p = b.p;
  const double u = p.unit;
  double y = kPad * u;
  for (std::size_t k = 0; k < b.request.title.size(); ++k) {
    const bool first = k == 0;
    const double font = (first ? kTitleFont : kTextFont) * u;
    for (const std::string& line : wrapped(b.request.title[k], p.width - 2 * kPad * u, font, first, b.measure)) {
      y += kLineSpacing * font / 2;
      p.labels.push_back(makeLabel(b.measure, {p.width / 2, y}, line, Label::kMiddle, font, Label::kTitle, first));
      y += kLineSpacing * font / 2;
    }
  }
  return y + kTitleGap * u;
}

// The legend's last line where count orbits were left out.
std::string orbitsLeftOutText(std::size_t count) {
  return "and " + std::to_string(count) + (count == 1 ? " orbit" : " orbits") + " more, not drawn";
}

// The compass at the left below the frame, the caption and the legend to
// its right; returns the picture's height.
double layOutCaption(Builder& b, double top, const std::vector<std::string>& caption) {
  Picture& p = b.p;
  const double u = p.unit, font = kSmallFont * u, letter = kTextFont * u;
  const PicturePoint foot{kPad * u + letter / 2, top + letter / 2};
  p.north = {foot, {foot.x, foot.y + kCompassLength * u}};
  p.east = {foot, {foot.x + kCompassLength * u, foot.y}};
  p.labels.push_back(makeLabel(b.measure, {foot.x, p.north.to.y + kHalfTextHeight * letter + u}, "N", Label::kMiddle,
                               letter, Label::kCompass, true));
  p.labels.push_back(makeLabel(b.measure, {p.east.to.x + 1.5 * u, foot.y}, "E", Label::kStart, letter, Label::kCompass, true));
  const double compassBottom = p.north.to.y + 2 * kHalfTextHeight * letter + u;
  const double x = p.labels.back().box.right + 3 * kPad * u / 2, width = p.width - x - kPad * u;

  double y = top;
  auto addLines = [&](const std::string& line, double indent) {
    for (const std::string& piece : wrapped(line, width - indent, font, false, b.measure)) {
      y += kLineSpacing * font / 2;
      p.labels.push_back(makeLabel(b.measure, {x + indent, y}, piece, Label::kStart, font, Label::kCaption));
      y += kLineSpacing * font / 2;
    }
  };
  for (const std::string& line : caption) addLines(line, 0);
  if (b.request.orbits.size() > 1)
    for (std::size_t k = 0; k < b.request.orbits.size(); ++k) {
      const double middle = y + kLineSpacing * font / 2;
      p.legend.push_back({{{x, middle}, {x + kLegendStroke * u, middle}}, static_cast<int>(k)});
      addLines(b.request.orbits[k].legend, (kLegendStroke + 3) * u);
    }
  if (b.request.orbitsLeftOut > 0)
    addLines(orbitsLeftOutText(b.request.orbitsLeftOut), (kLegendStroke + 3) * u);
  return std::max(y, compassBottom) + kPad * u;
}

// The curves, the primary, the line of nodes, the periastrons and the
// places at the marked epochs of every orbit.
void addOrbits(Builder& b) {
  Picture& p = b.p;
  const double u = p.unit;
  for (std::size_t k = 0; k < b.curves.size(); ++k) {
    DrawnOrbit d;
    d.style = static_cast<int>(k);
    for (const SkyOffset& s : b.curves[k]) d.curve.push_back(toPicture(p.frame, s));
    for (const SkyOffset& s : b.marks[k]) d.marks.push_back(toPicture(p.frame, s));
    const core::PreparedOrbit& orbit = b.request.orbits[k].orbit;
    d.periastron = toPicture(p.frame, skyOffset(core::orbitPosition(orbit, orbit.elements.periastronTime)));
    for (std::size_t j = 0; j < d.curve.size(); ++j) b.obstacles.softLines.push_back({d.curve[j], d.curve[(j + 1) % d.curve.size()]});
    b.obstacles.markers.push_back(around(d.periastron, (kPeriastronRadius + kThinLine) * u));
    for (const PicturePoint& m : d.marks) b.obstacles.markers.push_back(around(m, (kMarkRadius + kThinLine) * u));
    p.orbits.push_back(std::move(d));
  }
  p.primary = toPicture(p.frame, {0, 0});
  b.obstacles.markers.push_back(around(p.primary, (kPrimaryRadius + kThinLine) * u));
  const core::PreparedOrbit& orbit = b.request.orbits.front().orbit;
  const double i = fmodl(fabsl(static_cast<Real>(orbit.elements.inclination)), 180.0L);
  if (i > kFaceOnTolerance && i < 180 - kFaceOnTolerance) {
    const NodeLine nodes = lineOfNodes(orbit);
    const Segment line{toPicture(p.frame, nodes.ascending), toPicture(p.frame, nodes.descending)};
    p.lineOfNodes = line;
    b.obstacles.softLines.push_back(line);
    for (const PicturePoint& end : {line.from, line.to}) b.obstacles.markers.push_back(around(end, 2 * u));
  }
  for (const MeasurePlace& m : b.request.measures) {
    const Segment s{toPicture(p.frame, m.observed), toPicture(p.frame, m.computed)};
    (m.flagged ? p.flaggedMeasures : p.measures).push_back(s);
    b.obstacles.hardLines.push_back(s);
    b.obstacles.markers.push_back(around(s.from, (kMeasureRadius + kThinLine) * u));
    b.obstacles.markers.push_back(around(s.to, kThinLine * u * 2));
  }
}

// The tick places of the picture's orbit and their outward directions.
struct PlacedTicks {
  std::vector<double> epochs;
  std::vector<PicturePoint> places;
  std::vector<Direction> normals;
};

PlacedTicks addTicks(Builder& b, const TickSet& ticks) {
  Picture& p = b.p;
  const core::PreparedOrbit& orbit = b.request.orbits.front().orbit;
  PlacedTicks t;
  t.epochs = ticks.epochs;
  for (const double e : ticks.epochs) {
    const SkyOffset at = skyOffset(core::orbitPosition(orbit, e));
    const Direction normal = outward(motionAt(orbit, e), at, b.centre);
    const PicturePoint point = toPicture(p.frame, at);
    const Segment tick{shifted(point, normal, -kTickHalfLength * p.unit), shifted(point, normal, kTickHalfLength * p.unit)};
    p.ticks.push_back(tick);
    b.obstacles.hardLines.push_back(tick);
    t.places.push_back(point);
    t.normals.push_back(normal);
  }
  return t;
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
  if (longest >= 0) return static_cast<double>((static_cast<Real>(t.epochs[best]) + t.epochs[best + 1]) / 2);
  return epochAtAnomaly(elements, static_cast<double>(360.0L * widestStep(curve) / kOrbitSamples));
}

void addArrow(Builder& b, const PlacedTicks& ticks) {
  Picture& p = b.p;
  const core::PreparedOrbit& orbit = b.request.orbits.front().orbit;
  const double at = arrowEpoch(ticks, b.curves.front(), orbit.elements);
  p.motionTip = toPicture(p.frame, skyOffset(core::orbitPosition(orbit, at)));
  p.motion = motionAt(orbit, at);
  const double length = kArrowLength * p.unit, half = kArrowHalfWidth * p.unit;
  const PicturePoint base = shifted(p.motionTip, p.motion, -length);
  Box box{p.motionTip.x, p.motionTip.y, p.motionTip.x, p.motionTip.y};
  for (const PicturePoint& c : {shifted(base, {-p.motion.north, p.motion.east}, half),
                                shifted(base, {p.motion.north, -p.motion.east}, half)})
    box = {std::min(box.left, c.x), std::min(box.top, c.y), std::max(box.right, c.x), std::max(box.bottom, c.y)};
  b.obstacles.markers.push_back(box);
}

// The labels on the orbit, in the order of the rule layOut states.
void placeLabels(Builder& b, const TickSet& ticks, const PlacedTicks& placed) {
  Picture& p = b.p;
  const double u = p.unit;
  const core::PreparedOrbit& orbit = b.request.orbits.front().orbit;
  auto tryPlace = [&](Label l, PicturePoint at, Direction out, double gap) {
    if (!place(l, at, out, gap, b.obstacles, p.labels)) p.leftOut.push_back(l.text);
  };
  for (std::size_t k = 0; k < b.request.marks.size(); ++k) {
    const double t = b.request.marks[k];
    const Label l = makeLabel(b.measure, {}, markText(b.request, t), Label::kMiddle, kTextFont * u, Label::kMark, true);
    tryPlace(l, p.orbits.front().marks[k], outward(motionAt(orbit, t), b.marks.front()[k], b.centre),
             (kMarkRadius + 2) * u);
  }
  const double t0 = orbit.elements.periastronTime;
  const SkyOffset periastron = skyOffset(core::orbitPosition(orbit, t0));
  tryPlace(makeLabel(b.measure, {}, "periastron", Label::kMiddle, kSmallFont * u, Label::kPeriastron),
           p.orbits.front().periastron, outward(motionAt(orbit, t0), periastron, b.centre), (kPeriastronRadius + 2) * u);
  // Ticks at one place (the first and the last of a whole revolution) get
  // one label, and a tick under a marked place none: the mark's label says
  // its epoch.
  auto underAMark = [&](PicturePoint q) {
    return std::any_of(p.orbits.front().marks.begin(), p.orbits.front().marks.end(), [&](PicturePoint m) {
      return std::hypot(q.x - m.x, q.y - m.y) < 2 * kMarkRadius * u;
    });
  };
  for (const std::size_t k : spacedLabels(placed.places, 2 * kSmallFont * u))
    if (!underAMark(placed.places[k]))
      tryPlace(makeLabel(b.measure, {}, ticks.labels[k], Label::kMiddle, kSmallFont * u, Label::kTick), placed.places[k],
               placed.normals[k], (kTickHalfLength + 1.5) * u);
}

std::vector<std::string> captionLines(const PlotRequest& r, const TickSet& ticks, bool nodes) {
  std::vector<std::string> marks;
  for (const double t : r.marks) marks.push_back(markText(r, t));
  std::string tickLine = ticks.caption;
  if (!marks.empty()) {
    std::string joined;
    for (const std::string& m : marks) joined += (joined.empty() ? "" : ", ") + m;
    tickLine += "; marked " + joined;
  }
  std::vector<std::string> lines{kOrientationText, tickLine};
  if (!nodes) {
    const double i = r.orbits.front().orbit.elements.inclination;
    lines.push_back("no line of nodes: i = " + text::shortestText(i) + "\u00b0 is within " +
                    text::shortestText(kFaceOnTolerance) + "\u00b0 of face-on, where the nodes are undefined");
  }
  lines.insert(lines.end(), r.caption.begin(), r.caption.end());
  return lines;
}

}  // namespace

std::optional<Format> formatOf(std::string_view path) {
  std::string name(path);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto endsWith = [&](std::string_view ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (endsWith(".svg")) return Format::kSvg;
  if (endsWith(".png")) return Format::kPng;
  if (endsWith(".pdf")) return Format::kPdf;
  return std::nullopt;
}

SizeReading readSize(std::optional<std::string_view> given, Format format) {
  if (!given) return {format == Format::kPng ? kDefaultPixels : kColumnWidth, {}};
  const std::string_view text = *given;
  if (format == Format::kPng) {
    const auto n = text::parseUnsigned(text);
    if (!text::allDigits(text) || !n.ok() || n.value < kLeastPixels || n.value > kMostPixels)
      return {0, "a PNG's size is its width in whole pixels, " + text::shortestText(kLeastPixels) + " to " +
                     text::shortestText(kMostPixels)};
    return {static_cast<double>(n.value), {}};
  }
  const struct {
    std::string_view unit;
    long double points;
  } units[] = {{"pt", 1}, {"cm", 72 / 2.54L}, {"mm", 72 / 25.4L}, {"in", 72}, {"", 1}};
  for (const auto& u : units) {
    if (text.size() < u.unit.size() || text.substr(text.size() - u.unit.size()) != u.unit) continue;
    const std::string_view number = text.substr(0, text.size() - u.unit.size());
    const auto v = text::parseReal(number);
    // A plain decimal: no blank, sign or exponent.
    const bool plain = !number.empty() && number.find_first_not_of("0123456789.") == std::string_view::npos;
    const double points = static_cast<double>(v.value * u.points);
    if (v.ok() && plain && points >= kLeastPoints && points <= kMostPoints) return {points, {}};
    break;
  }
  auto centimetres = [](double points) { return text::formatFixed(static_cast<double>(points * 2.54L / 72), 0, 2); };
  return {0, std::string(format == Format::kPdf ? "a PDF" : "an SVG") + " picture is " + text::shortestText(kLeastPoints) +
                 " to " + text::shortestText(kMostPoints) + " pt wide (" + centimetres(kLeastPoints) + " to " +
                 centimetres(kMostPoints) + " cm), given in points (241) or as a length (241pt, 8.5cm, 85mm, 3.35in)"};
}

TickStyle defaultTickStyle(double period) {
  const Real p = fabsl(static_cast<Real>(period));
  if (p >= 1) return TickStyle::kYears;
  return p >= kShortestDatedPeriod ? TickStyle::kDates : TickStyle::kPhase;
}

double estimatedTextWidth(std::string_view text, double fontSize, bool bold) {
  // 0.64 of the font size a character: DejaVu Sans's digits (0.636), and
  // more than most of its letters; bold is a tenth wider.
  return static_cast<double>(characters(text)) * fontSize * (bold ? 0.7 : 0.64);
}

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string epochText(double epoch, int decimals) { return text::formatFixed(epoch, 0, decimals); }

Picture layOut(const PlotRequest& request, const TextWidth& measure) {
  Picture p;
  p.width = request.width;
  p.unit = static_cast<double>(sqrtl(static_cast<Real>(request.width) / kColumnWidth));
  Builder b{request, measure, p, {}, {}, {}, {}};
  for (const OrbitToDraw& o : request.orbits) {
    b.curves.push_back(apparentOrbit(o.orbit));
    std::vector<SkyOffset> marks;
    for (const double t : request.marks) marks.push_back(skyOffset(core::orbitPosition(o.orbit, t)));
    b.marks.push_back(std::move(marks));
  }
  const core::OrbitalElements& main = request.orbits.front().orbit.elements;
  p.milliarcseconds = fabsl(static_cast<Real>(main.semiaxis)) < kMilliarcsecondAxes;
  b.centre = centreOf(b.curves.front());

  const TickSet ticks = tickSet(request);
  // The axes' titles: the offsets north above the frame's left side, the
  // offsets east below the frame's right side, each a line of its own.
  const double u = p.unit, axisFont = kSmallFont * u, axisLine = kLineSpacing * axisFont;
  const std::string unit = p.milliarcseconds ? " (mas)" : " (\u2033)";
  const double titleBottom = layOutTitle(b);
  const double below = layOutFrame(b, titleBottom + axisLine, ticks);
  p.labels.push_back(makeLabel(measure, {p.frame.box.left, titleBottom + axisLine / 2 - kTitleGap * u / 2},
                               "\u0394\u03b4" + unit, Label::kStart, axisFont, Label::kGrid));
  p.labels.push_back(makeLabel(measure, {p.frame.box.right, below + axisLine / 2 - kTitleGap * u / 2},
                               "\u0394\u03b1 cos \u03b4" + unit, Label::kEnd, axisFont, Label::kGrid));
  b.obstacles.inside = grown(p.frame.box, -p.unit);
  addOrbits(b);
  const PlacedTicks placed = addTicks(b, ticks);
  addArrow(b, placed);
  placeLabels(b, ticks, placed);
  p.markers = b.obstacles.markers;
  p.height = layOutCaption(b, below + axisLine, captionLines(request, ticks, p.lineOfNodes.has_value()));
  return p;
}

}  // namespace plot
