#include "plot/samples_drawing.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/elements.h"
#include "core/solver.h"
#include "plot/surface.h"
#include "text/number_text.h"

namespace plot {
namespace {

constexpr double kRadian = 3.14159265358979323846 / 180;
constexpr int kCurvePoints = 240;

// Draws with paint on a white page of width × height; the bytes, or what failed.
template <class Paint>
Rendering rendered(Format format, double width, double height, const Paint& paint) {
  return renderOnSurface(format, width, height, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    paint(cr);
  });
}

void text(cairo_t* cr, double x, double y, const std::string& s, double size, double anchor) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  cairo_move_to(cr, x - anchor * e.x_advance, y);
  cairo_show_text(cr, s.c_str());
}

// The indices of at most most samples of n, spread evenly.
std::vector<std::size_t> spread(std::size_t n, std::size_t most) {
  std::vector<std::size_t> at;
  const std::size_t m = std::min(n, most);
  for (std::size_t k = 0; k < m; ++k) at.push_back(m > 1 ? k * (n - 1) / (m - 1) : 0);
  return at;
}

// A number for an axis: three significant digits.
std::string axisText(double x) {
  const double magnitude = x != 0 ? std::floor(std::log10(std::fabs(x))) : 0;
  return text::formatFixed(x, 0, static_cast<int>(std::clamp(2 - magnitude, 0.0, 6.0)));
}

}  // namespace

Rendering drawSampledOrbits(const std::vector<core::OrbitalElements>& samples, const std::vector<SkyPlace>& measures,
                            const std::string& title, Format format, double width) {
  // The curves in the sky, and the square about them, the measures and the primary.
  std::vector<std::vector<SkyPlace>> curves;
  double reach = 0;
  for (std::size_t k : spread(samples.size(), kDrawnOrbits)) {
    const core::PreparedOrbit orbit = core::prepareOrbit(samples[k]);
    std::vector<SkyPlace> curve;
    for (int j = 0; j <= kCurvePoints; ++j) {
      const core::EphemerisPoint p =
          core::orbitPosition(orbit, samples[k].periastronTime + samples[k].period * j / kCurvePoints);
      if (!std::isfinite(p.rho) || !std::isfinite(p.theta)) continue;
      curve.push_back({p.rho * std::cos(p.theta * kRadian), p.rho * std::sin(p.theta * kRadian)});
      reach = std::max({reach, std::fabs(curve.back().north), std::fabs(curve.back().east)});
    }
    curves.push_back(std::move(curve));
  }
  for (const SkyPlace& m : measures) reach = std::max({reach, std::fabs(m.north), std::fabs(m.east)});
  if (!(reach > 0)) reach = 1;
  reach *= 1.08;
  const double unit = std::sqrt(width / kColumnWidth), margin = 30 * unit, top = 22 * unit;
  const double side = width - 2 * margin, height = top + side + margin;
  // East to the left, north up.
  const auto x = [&](const SkyPlace& p) { return margin + side / 2 - p.east / reach * side / 2; };
  const auto y = [&](const SkyPlace& p) { return top + side / 2 - p.north / reach * side / 2; };
  return rendered(format, width, height, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, width / 2, top * 0.6, title, kTitleFont * unit, 0.5);
    cairo_set_line_width(cr, kThinLine * unit);
    cairo_rectangle(cr, margin, top, side, side);
    cairo_stroke(cr);
    for (const double v : {-reach / 1.08, 0.0, reach / 1.08}) {
      text(cr, x({0, v}), top + side + 10 * unit, axisText(v) + "\u2033", kSmallFont * unit, 0.5);
      text(cr, margin - 3 * unit, y({v, 0}) + 2 * unit, axisText(v), kSmallFont * unit, 1);
    }
    text(cr, margin + 4 * unit, top + 10 * unit, "E \u2190", kSmallFont * unit, 0);
    text(cr, margin + side - 4 * unit, top + 10 * unit, "N \u2191", kSmallFont * unit, 1);
    cairo_set_source_rgba(cr, 0.1, 0.3, 0.8, 0.25);
    cairo_set_line_width(cr, 0.5 * kThinLine * unit);
    for (const auto& curve : curves) {
      for (std::size_t j = 0; j < curve.size(); ++j)
        (j == 0 ? cairo_move_to : cairo_line_to)(cr, x(curve[j]), y(curve[j]));
      cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    for (const SkyPlace& m : measures) {
      cairo_arc(cr, x(m), y(m), kMeasureRadius * unit, 0, 2 * 3.14159265358979323846);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_arc(cr, x({0, 0}), y({0, 0}), kPrimaryRadius * unit, 0, 2 * 3.14159265358979323846);
    cairo_fill(cr);
  });
}

Rendering drawPairPlot(const std::vector<core::OrbitalElements>& samples, const std::string& title, Format format,
                       double width) {
  // P, e, a, i, Ω, ω, T0: the elements' table's order with T0 last.
  constexpr std::array<std::size_t, core::kElementCount> kOrder = {0, 2, 3, 4, 5, 6, 1};
  constexpr std::size_t n = kOrder.size();
  std::array<std::vector<double>, n> values;
  std::array<std::pair<double, double>, n> ranges;
  for (std::size_t v = 0; v < n; ++v) {
    for (const core::OrbitalElements& s : samples) values[v].push_back(s.*core::kElements[kOrder[v]].value);
    const auto [lo, hi] = std::minmax_element(values[v].begin(), values[v].end());
    const double pad = std::max((*hi - *lo) * 0.05, 1e-12 * std::max(1.0, std::fabs(*lo)));
    ranges[v] = {*lo - pad, *hi + pad};
  }
  const double unit = std::sqrt(width / kColumnWidth), margin = 28 * unit, top = 20 * unit;
  const double cell = (width - margin - 6 * unit) / n, height = top + n * cell + margin;
  const auto cx = [&](std::size_t v, double x) {
    return margin + cell * (static_cast<double>(v) + 0.05 + 0.9 * (x - ranges[v].first) / (ranges[v].second - ranges[v].first));
  };
  const auto cy = [&](std::size_t row, double y) {
    return top + cell * (static_cast<double>(row) + 0.95 -
                         0.9 * (y - ranges[row].first) / (ranges[row].second - ranges[row].first));
  };
  const std::vector<std::size_t> dots = spread(samples.size(), kPairDots);
  return rendered(format, width, height, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, width / 2, top * 0.6, title, kTitleFont * unit, 0.5);
    for (std::size_t row = 0; row < n; ++row)
      for (std::size_t col = 0; col <= row; ++col) {
        const double x0 = margin + cell * static_cast<double>(col), y0 = top + cell * static_cast<double>(row);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, kThinLine * unit * 0.6);
        cairo_rectangle(cr, x0 + 0.02 * cell, y0 + 0.02 * cell, 0.96 * cell, 0.96 * cell);
        cairo_stroke(cr);
        if (row == col) {
          // The histogram, its tallest bin 0.9 of the cell.
          std::array<double, kHistogramBins> bins{};
          for (double x : values[col]) {
            const double at = (x - ranges[col].first) / (ranges[col].second - ranges[col].first) * kHistogramBins;
            bins[static_cast<std::size_t>(std::clamp(static_cast<int>(at), 0, kHistogramBins - 1))] += 1;
          }
          const double tallest = *std::max_element(bins.begin(), bins.end());
          cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
          for (int b = 0; b < kHistogramBins; ++b) {
            const double h = tallest > 0 ? bins[static_cast<std::size_t>(b)] / tallest * 0.9 * cell : 0;
            cairo_rectangle(cr, x0 + cell * (0.05 + 0.9 * b / kHistogramBins), y0 + 0.95 * cell - h,
                            0.9 * cell / kHistogramBins, h);
          }
          cairo_fill(cr);
        } else {
          cairo_set_source_rgba(cr, 0.1, 0.3, 0.8, 0.35);
          const double r = 0.4 * unit;
          for (std::size_t k : dots) cairo_rectangle(cr, cx(col, values[col][k]) - r, cy(row, values[row][k]) - r, 2 * r, 2 * r);
          cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        if (row == n - 1) {
          const core::ElementDefinition& d = core::kElements[kOrder[col]];
          text(cr, x0 + cell / 2, top + n * cell + 10 * unit,
               std::string(d.symbol) + (d.unit.empty() ? "" : " (" + std::string(d.unit) + ")"), kSmallFont * unit, 0.5);
          text(cr, x0 + 0.05 * cell, top + n * cell + 18 * unit, axisText(ranges[col].first + 0.05 * (ranges[col].second - ranges[col].first) / 1.1),
               kSmallFont * unit * 0.8, 0);
          text(cr, x0 + 0.95 * cell, top + n * cell + 18 * unit, axisText(ranges[col].second - 0.05 * (ranges[col].second - ranges[col].first) / 1.1),
               kSmallFont * unit * 0.8, 1);
        }
        if (col == 0 && row > 0) {
          cairo_save(cr);
          cairo_move_to(cr, margin - 6 * unit, y0 + cell / 2);
          cairo_rotate(cr, -3.14159265358979323846 / 2);
          const core::ElementDefinition& d = core::kElements[kOrder[row]];
          cairo_set_font_size(cr, kSmallFont * unit);
          cairo_text_extents_t e;
          const std::string label = std::string(d.symbol);
          cairo_text_extents(cr, label.c_str(), &e);
          cairo_rel_move_to(cr, -e.x_advance / 2, 0);
          cairo_show_text(cr, label.c_str());
          cairo_restore(cr);
        }
      }
  });
}

}  // namespace plot
