// The picture of the radial velocities: the curves and the velocities
// where the conventions put them, an instrument's offset taken off, and
// the picture drawn in SVG (its texts as text), PNG and PDF.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/velocity_curve.h"
#include "plot/velocity_drawing.h"

namespace {

constexpr double kPi = 3.141592653589793;
const core::OrbitalElements kElements{10, 2000.0, 0.3, 0.4, 70, 120, 40};

fitting::VelocityElements velocities() {
  fitting::VelocityElements v;
  v.k1 = 6, v.k2 = 9, v.gamma = 2, v.hasA = v.hasB = true;
  v.instruments = {"CfA", "ELODIE"};
  v.offsets = {1.5};
  return v;
}

measures::Velocity measured(double t, double v, measures::Component c, const char* instrument) {
  measures::Velocity m;
  m.epoch = t, m.velocity = v, m.error = 0.5, m.component = c, m.instrument = instrument;
  return m;
}

}  // namespace

TEST(VelocityCurve, CurvesAndVelocitiesStandWhereTheConventionsPutThem) {
  // At periastron (ν = 0) V_A = γ − K1 (1 + e) cos ω_B and V_B = γ + K2
  // (1 + e) cos ω_B; a quarter of a period on, phase 0.25.
  const double w = kElements.periastronLongitude * kPi / 180, e = kElements.eccentricity;
  const std::vector<measures::Velocity> ms = {measured(2002.5, 3.0, measures::Component::kA, "CfA"),
                                              measured(2002.5, 4.5, measures::Component::kB, "ELODIE"),
                                              measured(2012.5, 3.0, measures::Component::kA, "other")};
  plot::VelocityCurveRequest r{kElements, velocities(), &ms, 500, {"title"}, {"caption"}};
  const plot::VelocityPicture p = plot::layOutVelocities(r);
  ASSERT_EQ(p.curveA.size(), static_cast<std::size_t>(plot::kCurveSamples + 1));
  const plot::PicturePoint a0 = plot::velocityPlace(p, 0, 2 - 6 * (1 + e) * std::cos(w));
  const plot::PicturePoint b0 = plot::velocityPlace(p, 0, 2 + 9 * (1 + e) * std::cos(w));
  EXPECT_NEAR(p.curveA.front().x, a0.x, 1e-9);
  EXPECT_NEAR(p.curveA.front().y, a0.y, 1e-9);
  EXPECT_NEAR(p.curveB.front().y, b0.y, 1e-9);
  EXPECT_NEAR(p.curveA.back().y, a0.y, 1e-9);  // a whole revolution
  // The velocities at phase 0.25: ELODIE's less its 1.5 km/s, an
  // instrument the fit does not know as it is; the bars ± 0.5 km/s.
  ASSERT_EQ(p.marks.size(), 3u);
  const struct {
    double velocity;
    bool ofB;
  } expected[] = {{3.0, false}, {3.0, true}, {3.0, false}};
  for (std::size_t k = 0; k < 3; ++k) {
    const plot::PicturePoint at = plot::velocityPlace(p, 0.25, expected[k].velocity);
    EXPECT_NEAR(p.marks[k].at.x, at.x, 1e-6) << k;
    EXPECT_NEAR(p.marks[k].at.y, at.y, 1e-6) << k;
    EXPECT_EQ(p.marks[k].ofB, expected[k].ofB);
    ASSERT_TRUE(p.marks[k].bar);
    EXPECT_NEAR(p.marks[k].bar->from.y - p.marks[k].bar->to.y,
                plot::velocityPlace(p, 0, 2.5).y - plot::velocityPlace(p, 0, 3.5).y, 1e-9);
  }
  // Every curve and velocity within the frame.
  for (const auto* curve : {&p.curveA, &p.curveB})
    for (const plot::PicturePoint& q : *curve) {
      EXPECT_GE(q.y, p.frame.top - 1e-9);
      EXPECT_LE(q.y, p.frame.bottom + 1e-9);
    }
}

TEST(VelocityCurve, IsDrawnInEveryFormat) {
  const std::vector<measures::Velocity> ms = {measured(2001, 1.0, measures::Component::kA, "CfA"),
                                              measured(2003, -2.0, measures::Component::kB, "CfA")};
  plot::VelocityCurveRequest r{kElements, velocities(), &ms, 300, {"radial velocities & <fit>"}, {}};
  const plot::VelocityPicture p = plot::layOutVelocities(r, plot::velocityTextWidth());
  const plot::Rendering svg = plot::renderVelocities(p, plot::Format::kSvg);
  ASSERT_EQ(svg.error, "");
  EXPECT_NE(svg.bytes.find("<text"), std::string::npos);
  EXPECT_NE(svg.bytes.find("radial velocities &amp; &lt;fit&gt;"), std::string::npos);
  std::size_t circles = 0;
  for (std::size_t at = 0; (at = svg.bytes.find("<circle", at)) != std::string::npos; ++at) ++circles;
  EXPECT_EQ(circles, 2u);
  const plot::Rendering png = plot::renderVelocities(p, plot::Format::kPng);
  ASSERT_EQ(png.error, "");
  EXPECT_EQ(png.bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const plot::Rendering pdf = plot::renderVelocities(p, plot::Format::kPdf);
  ASSERT_EQ(pdf.error, "");
  EXPECT_EQ(pdf.bytes.substr(0, 5), "%PDF-");
}
