#include "plot/drawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <nlohmann/json.hpp>

#include "plot/surface.h"
#include "text/file_write.h"
#include "text/number_text.h"

namespace plot {
namespace {

constexpr const char* kFontFamily = "DejaVu Sans";

struct Colour {
  double r, g, b;
};
constexpr Colour kBackground{1, 1, 1};
constexpr Colour kInk{0, 0, 0};
constexpr Colour kGridLine{0.85, 0.85, 0.85};
constexpr Colour kFrameLine{0.55, 0.55, 0.55};
constexpr Colour kGridText{0.35, 0.35, 0.35};
constexpr Colour kNodeLine{0.35, 0.5, 0.66};
constexpr Colour kMeasure{0.12, 0.37, 0.75};
constexpr Colour kFlaggedMeasure{0.85, 0.45, 0.05};  // orange: a flip, an outlier, a row left out
constexpr Colour kMark{0.82, 0.1, 0.1};

constexpr double kDash = 3.3, kGap = 2.2;  // the line of nodes, in the units of picture.h

// The styles of the orbits, the picture's own first: a colour, a dash
// pattern (none: solid) and a width, cycling after the last.
struct OrbitStyle {
  Colour colour;
  double dash, gap;
  double width;
};
constexpr OrbitStyle kOrbitStyles[] = {
    {kInk, 0, 0, kCurveWidth},
    {{0.0, 0.5, 0.42}, 4, 2, kCurveWidth},      // teal, dashed
    {{0.45, 0.25, 0.65}, 0.01, 1.8, kCurveWidth * 1.3},  // purple, dotted (round caps)
    {{0.55, 0.45, 0.0}, 6, 1.5, kCurveWidth},           // olive, long dashes
};
static_assert(std::size(kOrbitStyles) >= kMostOrbits, "a style of its own for every orbit a picture draws");
const OrbitStyle& styleOf(int k) { return kOrbitStyles[static_cast<std::size_t>(k) % std::size(kOrbitStyles)]; }

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void setStyle(cairo_t* cr, const OrbitStyle& s, double unit) {
  setColour(cr, s.colour);
  cairo_set_line_width(cr, s.width * unit);
  cairo_set_line_cap(cr, s.dash < 0.1 && s.gap > 0 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  const double dashes[] = {s.dash * unit, s.gap * unit};
  cairo_set_dash(cr, dashes, s.gap > 0 ? 2 : 0, 0);
}

void plainLine(cairo_t* cr) {
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void strokeSegment(cairo_t* cr, const Segment& s) {
  cairo_move_to(cr, s.from.x, s.from.y);
  cairo_line_to(cr, s.to.x, s.to.y);
  cairo_stroke(cr);
}

void fillDot(cairo_t* cr, PicturePoint at, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, at.x, at.y, radius, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
}

void strokeRing(cairo_t* cr, PicturePoint at, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, at.x, at.y, radius, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
}

// A filled arrowhead with its point at tip, pointing along the unit direction (dx, dy).
void fillArrowhead(cairo_t* cr, PicturePoint tip, double dx, double dy, double unit) {
  const double length = kArrowLength * unit, half = kArrowHalfWidth * unit;
  const double bx = tip.x - dx * length, by = tip.y - dy * length;
  cairo_move_to(cr, tip.x, tip.y);
  cairo_line_to(cr, bx - dy * half, by + dx * half);
  cairo_line_to(cr, bx + dy * half, by - dx * half);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void drawArrow(cairo_t* cr, const Segment& s, double unit) {
  const double dx = s.to.x - s.from.x, dy = s.to.y - s.from.y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  strokeSegment(cr, {s.from, {s.to.x - dx / length * kArrowLength * unit * 0.5, s.to.y - dy / length * kArrowLength * unit * 0.5}});
  fillArrowhead(cr, s.to, dx / length, dy / length, unit);
}

// The text as cairo takes it, valid UTF-8: a catalogue's text may hold
// bytes of another encoding, which become U+FFFD (nlohmann-json's decoder
// does the replacing).
std::string validUtf8(const std::string& text) {
  using Json = nlohmann::json;
  return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

Colour colourOf(const Label& l) {
  switch (l.role) {
    case Label::kGrid:
      return kGridText;
    case Label::kMark:
      return kMark;
    default:
      return kInk;
  }
}

// Unhinted metrics: the advance of a text is then the same on every
// surface and at every size, as the layout measured it, not rounded to
// the pixels of an image.
void unhinted(cairo_t* cr) {
  std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(cairo_font_options_create(),
                                                                                      cairo_font_options_destroy);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options.get());
}

void selectFont(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Where a label's text begins: its start, and its baseline half the
// font's ascent less its descent below its point, so that it is centred
// on the point vertically.
struct TextStart {
  double x, baseline, advance;
  std::string utf8;
};
TextStart startOf(cairo_t* cr, const Label& label) {
  selectFont(cr, label.fontSize, label.bold);
  TextStart start{label.at.x, 0, 0, validUtf8(label.text)};
  cairo_text_extents_t text;
  cairo_text_extents(cr, start.utf8.c_str(), &text);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  if (label.anchor == Label::kMiddle) start.x -= text.x_advance / 2;
  if (label.anchor == Label::kEnd) start.x -= text.x_advance;
  start.baseline = label.at.y + (font.ascent - font.descent) / 2;
  start.advance = text.x_advance;
  return start;
}

void drawLabel(cairo_t* cr, const Label& label) {
  const TextStart start = startOf(cr, label);
  setColour(cr, colourOf(label));
  cairo_move_to(cr, start.x, start.baseline);
  cairo_show_text(cr, start.utf8.c_str());
}

std::string svgNumber(double v) { return text::formatFixed(v, 0, 3); }

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The labels as SVG <text> elements, each at the start and baseline cairo
// gives it, in the font cairo draws the other formats' texts with, and as
// long as cairo's advance (textLength), so that a browser's own spacing
// of the glyphs (its kerning, its rounding) keeps it in its box.
std::string svgTexts(cairo_t* cr, const Picture& p) {
  std::string out = "<g font-family=\"" + std::string(kFontFamily) + ", sans-serif\">\n";
  for (const Label& l : p.labels) {
    const TextStart start = startOf(cr, l);
    const Colour c = colourOf(l);
    auto channel = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    out += "<text x=\"" + svgNumber(start.x) + "\" y=\"" + svgNumber(start.baseline) + "\" font-size=\"" +
           svgNumber(l.fontSize) + "\" textLength=\"" + svgNumber(start.advance) +
           "\" lengthAdjust=\"spacingAndGlyphs\"" + (l.bold ? " font-weight=\"bold\"" : "") + " fill=\"rgb(" + channel(c.r) + "," +
           channel(c.g) + "," + channel(c.b) + ")\" xml:space=\"preserve\">" + xmlEscaped(start.utf8) + "</text>\n";
  }
  return out + "</g>\n";
}

void drawOrbits(cairo_t* cr, const Picture& p) {
  const double u = p.unit;
  if (p.lineOfNodes) {
    setColour(cr, kNodeLine);
    cairo_set_line_width(cr, kThinLine * u);
    const double dashes[] = {kDash * u, kGap * u};
    cairo_set_dash(cr, dashes, 2, 0);
    strokeSegment(cr, *p.lineOfNodes);
    plainLine(cr);
  }
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The others first, so that the picture's own orbit is drawn over them.
  for (std::size_t n = p.orbits.size(); n-- > 0;) {
    const DrawnOrbit& o = p.orbits[n];
    setStyle(cr, styleOf(o.style), u);
    for (std::size_t k = 0; k < o.curve.size(); ++k)
      (k == 0 ? cairo_move_to : cairo_line_to)(cr, o.curve[k].x, o.curve[k].y);
    cairo_close_path(cr);
    cairo_stroke(cr);
    plainLine(cr);
    cairo_set_line_width(cr, kThinLine * u * 1.5);
    strokeRing(cr, o.periastron, kPeriastronRadius * u);
  }
  setColour(cr, kInk);
  cairo_set_line_width(cr, kTickWidth * u);
  for (const Segment& tick : p.ticks) strokeSegment(cr, tick);
  fillArrowhead(cr, p.motionTip, p.motion.east, p.motion.north, u);
}

void drawPoints(cairo_t* cr, const Picture& p) {
  const double u = p.unit;
  setColour(cr, kMeasure);
  cairo_set_line_width(cr, kThinLine * u);
  for (const Segment& m : p.measures) strokeSegment(cr, m);
  for (const Segment& m : p.measures) fillDot(cr, m.from, kMeasureRadius * u);
  // Flagged measures: a dashed O − C line and a ring.
  setColour(cr, kFlaggedMeasure);
  const double dash[] = {1.6 * u, 1.1 * u};
  cairo_set_dash(cr, dash, 2, 0);
  for (const Segment& m : p.flaggedMeasures) strokeSegment(cr, m);
  plainLine(cr);
  for (const Segment& m : p.flaggedMeasures) strokeRing(cr, m.from, kMeasureRadius * u);
  for (std::size_t n = p.orbits.size(); n-- > 0;) {
    setColour(cr, n == 0 ? kMark : styleOf(p.orbits[n].style).colour);
    for (const PicturePoint& m : p.orbits[n].marks) fillDot(cr, m, kMarkRadius * u * (n == 0 ? 1 : 0.8));
  }
  setColour(cr, kInk);
  fillDot(cr, p.primary, kPrimaryRadius * u);
}

void drawDecorations(cairo_t* cr, const Picture& p) {
  setColour(cr, kInk);
  cairo_set_line_width(cr, kTickWidth * p.unit);
  drawArrow(cr, p.north, p.unit);
  drawArrow(cr, p.east, p.unit);
  for (const LegendEntry& e : p.legend) {
    setStyle(cr, styleOf(e.style), p.unit);
    strokeSegment(cr, e.sample);
    plainLine(cr);
  }
}

// The picture, and its labels unless they are written apart.
void draw(cairo_t* cr, const Picture& p, bool labels) {
  unhinted(cr);
  setColour(cr, kBackground);
  cairo_paint(cr);
  const Box& box = p.frame.box;
  setColour(cr, kGridLine);
  cairo_set_line_width(cr, kThinLine * p.unit);
  for (const Segment& line : p.gridLines) strokeSegment(cr, line);
  setColour(cr, kFrameLine);
  cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
  cairo_stroke(cr);

  cairo_save(cr);
  cairo_rectangle(cr, box.left, box.top, box.width(), box.height());
  cairo_clip(cr);
  drawOrbits(cr, p);
  drawPoints(cr, p);
  cairo_restore(cr);
  drawDecorations(cr, p);
  if (labels)
    for (const Label& l : p.labels) drawLabel(cr, l);
}

bool keptInFileName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '_';
}

}  // namespace

std::string defaultFileName(std::string_view star) {
  constexpr std::size_t kLongestStem = 64;
  std::string stem;
  for (const char c : star.substr(0, kLongestStem)) stem += keptInFileName(c) ? c : '_';
  if (stem.find_first_not_of('_') == std::string::npos) stem = "orbit";
  return stem + ".svg";
}

TextWidth drawnTextWidth() {
  // One surface of a pixel for all the measuring, kept by the function.
  auto surface = std::shared_ptr<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1), cairo_surface_destroy);
  auto cr = std::shared_ptr<cairo_t>(cairo_create(surface.get()), cairo_destroy);
  unhinted(cr.get());
  return [surface, cr](std::string_view text, double fontSize, bool bold) {
    selectFont(cr.get(), fontSize, bold);
    const std::string utf8 = validUtf8(std::string(text));
    cairo_text_extents_t extents;
    cairo_text_extents(cr.get(), utf8.c_str(), &extents);
    return extents.x_advance;
  };
}

Picture layOutDrawn(const PlotRequest& request) { return layOut(request, drawnTextWidth()); }

Rendering render(const Picture& picture, Format format) {
  // In SVG the labels are text elements, put in before the document ends.
  std::string texts;
  return renderOnSurface(
      format, picture.width, picture.height,
      [&](cairo_t* cr) {
        draw(cr, picture, format != Format::kSvg);
        if (format == Format::kSvg) texts = svgTexts(cr, picture);
      },
      [&](std::string& bytes) {
        if (format != Format::kSvg) return true;
        const std::size_t end = bytes.rfind("</svg>");
        if (end == std::string::npos) return false;
        bytes.insert(end, texts);
        return true;
      });
}

std::string formatProblem(const std::string& path) {
  if (formatOf(path)) return {};
  return "cannot tell the format of " + path + ": its name must end in .svg, .png or .pdf";
}

std::string writePicture(const Picture& picture, const std::string& path) {
  const std::optional<Format> format = formatOf(path);
  if (!format) return formatProblem(path);
  const Rendering rendering = render(picture, *format);
  if (!rendering.error.empty()) return rendering.error;
  return text::writeFileAtomically(path, rendering.bytes);
}

}  // namespace plot
