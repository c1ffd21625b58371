/*
 * Draws a laid-out velocity picture, as SVG text written directly or through cairo for the other
 * formats. svgOf and draw are two versions of one drawing: they share the colours, font and dash
 * length and paint in the same order, so a change to one needs its match in the other. Positions
 * come ready from the VelocityPicture, while line widths, dashes and dot radii are scaled here by
 * its unit. renderVelocities chooses between the two.
 */
#include "plot/velocity_drawing.h"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "plot/surface.h"
#include "text/number_text.h"

namespace plot {
namespace {

// Channels run from 0 to 1, as cairo takes them; rgb scales them to 255 for SVG, so that kGrey's
// 0.55 becomes 140.
struct Colour {
  double r, g, b;
};
constexpr Colour kInk{0, 0, 0}, kA{0.0, 0.30, 0.65}, kB{0.75, 0.15, 0.10}, kGrey{0.55, 0.55, 0.55};
constexpr const char* kFont = "DejaVu Sans";
constexpr double kDash = 3;

std::string number(double x) { return text::formatFixed(x, 0, 3); }
std::string rgb(Colour c) {
  const auto channel = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
  return "rgb(" + channel(c.r) + "," + channel(c.g) + "," + channel(c.b) + ")";
}
// Titles and captions may hold characters that XML reserves, and one bare ampersand would make the
// document unreadable. Other bytes pass unchanged, so UTF-8 letters such as γ survive.
std::string escaped(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Later elements cover earlier ones, so the order is frame, ticks, systemic velocity, curves,
// measures and texts.
std::string svgOf(const VelocityPicture& p) {
  const double u = p.unit;
  // The viewBox repeats the size in points, so one unit of the coordinates below is one point.
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                  number(p.width) + "pt\" height=\"" + number(p.height) + "pt\" viewBox=\"0 0 " + number(p.width) + " " +
                  number(p.height) + "\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const Box& f = p.frame;
  s += "<rect x=\"" + number(f.left) + "\" y=\"" + number(f.top) + "\" width=\"" + number(f.width()) + "\" height=\"" +
       number(f.height()) + "\" fill=\"none\" stroke=\"black\" stroke-width=\"" + number(kThinLine * u) + "\"/>\n";
  const auto line = [&](const Segment& g, Colour c, double width, bool dashed) {
    s += "<line x1=\"" + number(g.from.x) + "\" y1=\"" + number(g.from.y) + "\" x2=\"" + number(g.to.x) + "\" y2=\"" +
         number(g.to.y) + "\" stroke=\"" + rgb(c) + "\" stroke-width=\"" + number(width * u) + "\"" +
         (dashed ? " stroke-dasharray=\"" + number(kDash * u) + "\"" : "") + "/>\n";
  };
  for (const Segment& t : p.ticks) line(t, kInk, kThinLine, false);
  line(p.gamma, kGrey, kThinLine, true);
  const auto curve = [&](const std::vector<PicturePoint>& c, Colour colour, bool dashed) {
    // A component without a semi-amplitude has no points and gets no element.
    if (c.empty()) return;
    s += "<polyline fill=\"none\" stroke=\"" + rgb(colour) + "\" stroke-width=\"" + number(kCurveWidth * u) + "\"" +
         (dashed ? " stroke-dasharray=\"" + number(2 * kDash * u) + "," + number(kDash * u) + "\"" : "") + " points=\"";
    for (const PicturePoint& q : c) s += number(q.x) + "," + number(q.y) + " ";
    s += "\"/>\n";
  };
  curve(p.curveA, kA, false);
  curve(p.curveB, kB, true);
  for (const VelocityMark& m : p.marks) {
    const Colour c = m.ofB ? kB : kA;
    // The bar goes first so that the dot lies over it; the white inside of B's ring then hides the
    // bar and curve behind it.
    if (m.bar) line(*m.bar, c, kThinLine, false);
    s += "<circle cx=\"" + number(m.at.x) + "\" cy=\"" + number(m.at.y) + "\" r=\"" + number(kMeasureRadius * u) +
         "\" " + (m.ofB ? "fill=\"white\" stroke=\"" + rgb(c) + "\" stroke-width=\"" + number(kThinLine * u) + "\""
                        : "fill=\"" + rgb(c) + "\"") +
         "/>\n";
  }
  s += "<g font-family=\"" + std::string(kFont) + ", sans-serif\">\n";
  for (const Label& l : p.labels) {
    const char* anchor = l.anchor == Label::kStart ? "start" : l.anchor == Label::kEnd ? "end" : "middle";
    // The label's point is the middle of the text's height, while SVG places the baseline. Moving
    // down by 0.36 of the font size, 3.6 for a size of 10, roughly centres the text; draw uses the
    // same shift.
    s += "<text x=\"" + number(l.at.x) + "\" y=\"" + number(l.at.y + l.fontSize * 0.36) + "\" font-size=\"" +
         number(l.fontSize) + "\" text-anchor=\"" + anchor + "\"" + (l.bold ? " font-weight=\"bold\"" : "") +
         " xml:space=\"preserve\">" + escaped(l.text) + "</text>\n";
  }
  return s + "</g>\n</svg>\n";
}

void colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void draw(cairo_t* cr, const VelocityPicture& p) {
  const double u = p.unit;
  // A new ARGB image is transparent, so the white ground has to be painted.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Strokes the path built since the last stroke or fill and clears it, so each path must be
  // complete before the call and gets one colour and width.
  const auto stroke = [&](Colour c, double width, std::initializer_list<double> dashes) {
    colour(cr, c);
    cairo_set_line_width(cr, width * u);
    std::vector<double> d;
    for (const double x : dashes) d.push_back(x * u);
    // An empty list turns dashing off; without this call the dashes of an earlier line would carry
    // over to the next.
    cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
    cairo_stroke(cr);
  };
  cairo_rectangle(cr, p.frame.left, p.frame.top, p.frame.width(), p.frame.height());
  stroke(kInk, kThinLine, {});
  // All ticks form one path of separate pieces, drawn by a single stroke.
  for (const Segment& t : p.ticks) cairo_move_to(cr, t.from.x, t.from.y), cairo_line_to(cr, t.to.x, t.to.y);
  stroke(kInk, kThinLine, {});
  cairo_move_to(cr, p.gamma.from.x, p.gamma.from.y);
  cairo_line_to(cr, p.gamma.to.x, p.gamma.to.y);
  stroke(kGrey, kThinLine, {kDash});
  const auto curve = [&](const std::vector<PicturePoint>& c, Colour col, std::initializer_list<double> dashes) {
    if (c.empty()) return;
    cairo_move_to(cr, c.front().x, c.front().y);
    for (const PicturePoint& q : c) cairo_line_to(cr, q.x, q.y);
    stroke(col, kCurveWidth, dashes);
  };
  curve(p.curveA, kA, {});
  curve(p.curveB, kB, {2 * kDash, kDash});
  for (const VelocityMark& m : p.marks) {
    const Colour c = m.ofB ? kB : kA;
    if (m.bar) {
      cairo_move_to(cr, m.bar->from.x, m.bar->from.y);
      cairo_line_to(cr, m.bar->to.x, m.bar->to.y);
      stroke(c, kThinLine, {});
    }
    // cairo_arc joins its start to a current point by a line; a new sub-path begins without one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, m.at.x, m.at.y, kMeasureRadius * u, 0, 2 * 3.141592653589793);
    if (m.ofB) {
      cairo_set_source_rgb(cr, 1, 1, 1);
      // The path is kept after the white fill so that the stroke can draw the ring's edge from it.
      cairo_fill_preserve(cr);
      stroke(c, kThinLine, {});
    } else {
      colour(cr, c);
      cairo_fill(cr);
    }
  }
  for (const Label& l : p.labels) {
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, l.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, l.fontSize);
    cairo_text_extents_t e;
    // The advance depends on the font and size chosen just above, so it is measured after them.
    // cairo has no text anchor and the start is moved by hand: with an advance of 30 at x = 100,
    // middle starts at 85 and end at 70.
    cairo_text_extents(cr, l.text.c_str(), &e);
    double x = l.at.x;
    if (l.anchor == Label::kMiddle) x -= e.x_advance / 2;
    if (l.anchor == Label::kEnd) x -= e.x_advance;
    colour(cr, kInk);
    cairo_move_to(cr, x, l.at.y + l.fontSize * 0.36);
    cairo_show_text(cr, l.text.c_str());
  }
}

}  // namespace

// Fits the second argument of layOutVelocities, in place of its default estimate of text widths.
TextWidth velocityTextWidth() { return drawnTextWidth(); }

// SVG never touches cairo here, so its error stays empty; for the other formats the error is
// whatever renderOnSurface reports.
Rendering renderVelocities(const VelocityPicture& p, Format format) {
  Rendering out;
  if (format == Format::kSvg) {
    out.bytes = svgOf(p);
    return out;
  }
  return renderOnSurface(format, p.width, p.height, [&](cairo_t* cr) { draw(cr, p); });
}

}  // namespace plot
