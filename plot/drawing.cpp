#include "plot/drawing.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <nlohmann/json.hpp>

#include "text/file_write.h"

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

// Sizes in units of a picture of the default size.
constexpr double kCurveWidth = 1.5, kThinLine = 1, kTickWidth = 1.2;
constexpr double kPrimaryRadius = 4.5, kMarkRadius = 5, kMeasureRadius = 3, kPeriastronRadius = 4;
constexpr double kArrowLength = 12, kArrowHalfWidth = 5;
constexpr double kDash = 6, kGap = 4;

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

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

// The text centred vertically on its point: the baseline half the font's
// ascent less its descent below it.
void drawLabel(cairo_t* cr, const Label& label) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         label.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, label.fontSize);
  const std::string utf8 = validUtf8(label.text);
  cairo_text_extents_t text;
  cairo_text_extents(cr, utf8.c_str(), &text);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  double x = label.at.x;
  if (label.anchor == Label::kMiddle) x -= text.x_advance / 2;
  if (label.anchor == Label::kEnd) x -= text.x_advance;
  cairo_move_to(cr, x, label.at.y + (font.ascent - font.descent) / 2);
  cairo_show_text(cr, utf8.c_str());
}

void drawOrbit(cairo_t* cr, const Picture& p) {
  const double u = p.unit;
  setColour(cr, kNodeLine);
  cairo_set_line_width(cr, kThinLine * u);
  const double dashes[] = {kDash * u, kGap * u};
  cairo_set_dash(cr, dashes, 2, 0);
  strokeSegment(cr, p.lineOfNodes);
  cairo_set_dash(cr, nullptr, 0, 0);

  setColour(cr, kInk);
  cairo_set_line_width(cr, kCurveWidth * u);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (std::size_t k = 0; k < p.curve.size(); ++k)
    (k == 0 ? cairo_move_to : cairo_line_to)(cr, p.curve[k].x, p.curve[k].y);
  cairo_close_path(cr);
  cairo_stroke(cr);
  cairo_set_line_width(cr, kTickWidth * u);
  for (const Segment& tick : p.ticks) strokeSegment(cr, tick);
  fillArrowhead(cr, p.motionTip, p.motion.east, p.motion.north, u);
  cairo_new_sub_path(cr);
  cairo_arc(cr, p.periastron.at.x, p.periastron.at.y, kPeriastronRadius * u, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
}

void drawPoints(cairo_t* cr, const Picture& p) {
  const double u = p.unit;
  setColour(cr, kMeasure);
  cairo_set_line_width(cr, kThinLine * u);
  for (const Segment& m : p.measures) strokeSegment(cr, m);
  for (const Segment& m : p.measures) fillDot(cr, m.from, kMeasureRadius * u);
  // Flagged measures: a dashed O − C line and a ring.
  setColour(cr, kFlaggedMeasure);
  const double dash[] = {3 * u, 2 * u};
  cairo_set_dash(cr, dash, 2, 0);
  for (const Segment& m : p.flaggedMeasures) strokeSegment(cr, m);
  cairo_set_dash(cr, nullptr, 0, 0);
  for (const Segment& m : p.flaggedMeasures) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, m.from.x, m.from.y, kMeasureRadius * u, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
  }
  setColour(cr, kMark);
  for (const MarkedPlace& m : p.marks) fillDot(cr, m.at, kMarkRadius * u);
  setColour(cr, kInk);
  fillDot(cr, p.primary, kPrimaryRadius * u);
}

void drawTexts(cairo_t* cr, const Picture& p) {
  setColour(cr, kGridText);
  for (const Label& l : p.gridLabels) drawLabel(cr, l);
  setColour(cr, kInk);
  for (const Label& l : p.tickLabels) drawLabel(cr, l);
  drawLabel(cr, p.periastron.label);
  for (const Label& l : p.texts) drawLabel(cr, l);
  cairo_set_line_width(cr, kTickWidth * p.unit);
  drawArrow(cr, p.north, p.unit);
  drawArrow(cr, p.east, p.unit);
  setColour(cr, kMark);
  for (const MarkedPlace& m : p.marks) drawLabel(cr, m.label);
}

void draw(cairo_t* cr, const Picture& p) {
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
  drawOrbit(cr, p);
  drawPoints(cr, p);
  cairo_restore(cr);
  drawTexts(cr, p);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

using SurfacePointer = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPointer = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

SurfacePointer surfaceFor(Format format, std::string& bytes, int size) {
  switch (format) {
    case Format::kSvg: {
      cairo_surface_t* s = cairo_svg_surface_create_for_stream(appendBytes, &bytes, size, size);
      // Pixels, so that a browser shows the picture at its size (cairo's own unit is the point).
      cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
      return {s, cairo_surface_destroy};
    }
    case Format::kPdf:
      return {cairo_pdf_surface_create_for_stream(appendBytes, &bytes, size, size), cairo_surface_destroy};
    case Format::kPng:
      break;
  }
  return {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy};
}

std::string lowerCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

bool keptInFileName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '_';
}

}  // namespace

std::optional<Format> formatOf(std::string_view path) {
  const std::string name = lowerCase(path);
  auto endsWith = [&](std::string_view ending) {
    return name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (endsWith(".svg")) return Format::kSvg;
  if (endsWith(".png")) return Format::kPng;
  if (endsWith(".pdf")) return Format::kPdf;
  return std::nullopt;
}

std::string defaultFileName(std::string_view star) {
  constexpr std::size_t kLongestStem = 64;
  std::string stem;
  for (const char c : star.substr(0, kLongestStem)) stem += keptInFileName(c) ? c : '_';
  if (stem.find_first_not_of('_') == std::string::npos) stem = "orbit";
  return stem + ".svg";
}

Rendering render(const Picture& picture, Format format) {
  Rendering out;
  SurfacePointer surface = surfaceFor(format, out.bytes, picture.size);
  ContextPointer cr(cairo_create(surface.get()), cairo_destroy);
  draw(cr.get(), picture);
  cairo_status_t status = cairo_status(cr.get());
  cr.reset();
  if (status == CAIRO_STATUS_SUCCESS && format == Format::kPng)
    status = cairo_surface_write_to_png_stream(surface.get(), appendBytes, &out.bytes);
  cairo_surface_finish(surface.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    out.bytes.clear();
    out.error = std::string("cannot draw the picture: ") + cairo_status_to_string(status);
  }
  return out;
}

std::string writePicture(const Picture& picture, const std::string& path) {
  const std::optional<Format> format = formatOf(path);
  if (!format) return "cannot tell the format of " + path + ": its name must end in .svg, .png or .pdf";
  const Rendering rendering = render(picture, *format);
  if (!rendering.error.empty()) return rendering.error;
  return text::writeFileAtomically(path, rendering.bytes);
}

}  // namespace plot
