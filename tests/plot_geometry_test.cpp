// The geometry of the orbit picture: picture coordinates of known places in
// every orientation, the scale and grid, the tick epochs, the samples of the
// curve. Expected places are worked out by hand from the elements (the
// Thiele-Innes constants at periastron of a circular orbit, A and B below,
// or the circle's own geometry), not by the solver's route.
#include "plot/geometry.h"
#include "plot/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "sky/epoch.h"
#include "tests/support/thiele_innes.h"

namespace {

using plot::PicturePoint;
using plot::SkyOffset;

core::OrbitalElements orbit(double e, double a, double i, double node, double omega) {
  return {10, 2000, e, a, i, node, omega};
}

// A frame of 100 pixels an arcsecond with the primary at (400, 400).
plot::Frame testFrame() {
  plot::Frame f;
  f.box = {0, 0, 800, 800};
  f.pixelsPerArcsecond = 100;
  f.originX = f.originY = 400;
  return f;
}

PicturePoint pictureAt(const core::OrbitalElements& el, double t) {
  return plot::toPicture(testFrame(), plot::skyOffset(core::orbitPosition(el, t)));
}

TEST(PlotGeometry, NorthIsDownAndEastIsToTheRight) {
  const struct {
    double rho, theta, x, y;
  } cases[] = {
      {1, 0, 400, 500},    // North: straight down
      {1, 90, 500, 400},   // East: to the right
      {1, 180, 400, 300},  // South: up
      {1, 270, 300, 400},  // West: to the left
      {2, 30, 500, 400 + 200 * 0.8660254037844386},
  };
  for (const auto& c : cases) {
    const PicturePoint p = plot::toPicture(testFrame(), plot::skyOffset(c.rho, c.theta));
    EXPECT_NEAR(p.x, c.x, 1e-9) << c.theta;
    EXPECT_NEAR(p.y, c.y, 1e-9) << c.theta;
    const SkyOffset back = plot::toSky(testFrame(), p);
    EXPECT_NEAR(std::hypot(back.east, back.north), c.rho, 1e-12) << c.theta;
  }
}

// At periastron of a circular orbit (E = v = 0) the companion stands at
// north = A = a(cos ω cos Ω − sin ω sin Ω cos i) and
// east = B = a(cos ω sin Ω + sin ω cos Ω cos i); at a quarter period of a
// face-on orbit it has moved 90° on.
TEST(PlotGeometry, PicturePlacesInEveryOrientation) {
  const double h = 0.8660254037844386;  // √3/2
  const struct {
    const char* name;
    core::OrbitalElements el;
    double t, x, y;
  } cases[] = {
      {"face-on, periastron North", orbit(0, 1, 0, 0, 0), 2000, 400, 500},
      {"face-on, direct: a quarter on, East", orbit(0, 1, 0, 0, 0), 2002.5, 500, 400},
      {"i = 180, retrograde: a quarter on, West", orbit(0, 1, 180, 0, 0), 2002.5, 300, 400},
      {"edge-on, v = 45: on the node line at Ω", orbit(0, 1, 90, 30, 0), 2001.25, 400 + 50 * std::sqrt(0.5),
       400 + 100 * std::sqrt(0.5) * h},
      {"edge-on, v = 225: at Ω + 180", orbit(0, 1, 90, 30, 0), 2006.25, 400 - 50 * std::sqrt(0.5),
       400 - 100 * std::sqrt(0.5) * h},
      {"e = 0.95, periastron: r = a(1 - e)", orbit(0.95, 1, 0, 0, 0), 2000, 400, 405},
      {"e = 0.95, apastron: r = a(1 + e)", orbit(0.95, 1, 0, 0, 0), 2005, 400, 205},
      {"i = 60, Ω and ω in the first quadrant", orbit(0, 1, 60, 30, 60), 2000, 462.5, 400 + 100 * h / 4},
      {"i = 60, Ω and ω in the second quadrant", orbit(0, 1, 60, 120, 150), 2000, 312.5, 400 + 100 * h / 4},
      {"i = 60, Ω and ω in the third quadrant", orbit(0, 1, 60, 210, 210), 2000, 400 + 75 * h, 462.5},
      {"i = 60, Ω and ω in the fourth quadrant", orbit(0, 1, 60, 300, 300), 2000, 400 - 75 * h, 387.5},
      {"i = 120, retrograde", orbit(0, 1, 120, 30, 60), 2000, 387.5, 400 + 75 * h},
      {"a tiny orbit, a = 0.01\"", orbit(0, 0.01, 0, 0, 0), 2002.5, 401, 400},
      {"a wide orbit, a = 30\"", orbit(0, 30, 0, 0, 0), 2005, 400, 400 - 3000},
  };
  for (const auto& c : cases) {
    const PicturePoint p = pictureAt(c.el, c.t);
    EXPECT_NEAR(p.x, c.x, 1e-6) << c.name;
    EXPECT_NEAR(p.y, c.y, 1e-6) << c.name;
  }
}

TEST(PlotGeometry, DirectionOfMotion) {
  // At periastron (North of the primary) a direct orbit moves East, a
  // retrograde one West.
  const plot::Direction direct = plot::motionAt(core::prepareOrbit(orbit(0, 1, 0, 0, 0)), 2000);
  EXPECT_NEAR(direct.east, 1, 1e-9);
  EXPECT_NEAR(direct.north, 0, 1e-9);
  const plot::Direction retrograde = plot::motionAt(core::prepareOrbit(orbit(0, 1, 180, 0, 0)), 2000);
  EXPECT_NEAR(retrograde.east, -1, 1e-9);
}

TEST(PlotGeometry, LineOfNodesEndsOnTheOrbitAtTheNodes) {
  // e = 0.5, Ω = 30°, ω = 40°: the nodes at v = −40° and 140°, where
  // r = a(1 − e²)/(1 + e cos v) = 0.5422906" and 1.2156029".
  const plot::NodeLine nodes = plot::lineOfNodes(core::prepareOrbit(orbit(0.5, 1, 60, 30, 40)));
  EXPECT_NEAR(nodes.ascending.east, 0.5422906 * 0.5, 1e-6);
  EXPECT_NEAR(nodes.ascending.north, 0.5422906 * 0.8660254, 1e-6);
  EXPECT_NEAR(nodes.descending.east, -1.2156029 * 0.5, 1e-6);
  EXPECT_NEAR(nodes.descending.north, -1.2156029 * 0.8660254, 1e-6);
}

TEST(PlotGeometry, EpochOfAnEccentricAnomaly) {
  // E = 90°, e = 0.5: M = 90° − 0.5·(180/π)° = 61.352110°, a tenth of the
  // period per 36°.
  EXPECT_NEAR(plot::epochAtAnomaly(orbit(0.5, 1, 0, 0, 0), 90), 2000 + 61.3521102 / 36, 1e-8);
  EXPECT_EQ(plot::epochAtAnomaly(orbit(0.5, 1, 0, 0, 0), 0), 2000);
}

// Samples by eccentric anomaly keep the curve smooth where an eccentric
// orbit turns fast: at e = 0.99 no two chords meet at more than 2°, where
// samples even in time would leave the periastron a corner. Every sample
// is the companion's place at its epoch (the tests' own solver agrees).
TEST(PlotGeometry, OrbitSamplesAreSmoothAtPeriastronUpToE099) {
  for (const double e : {0.0, 0.5, 0.95, 0.99}) {
    const core::OrbitalElements el = orbit(e, 1, 0, 0, 0);
    const std::vector<SkyOffset> curve = plot::apparentOrbit(core::prepareOrbit(el));
    ASSERT_EQ(curve.size(), static_cast<std::size_t>(plot::kOrbitSamples));
    EXPECT_NEAR(curve[0].north, 1 - e, 1e-12) << e;                        // periastron first
    EXPECT_NEAR(curve[plot::kOrbitSamples / 2].north, -(1 + e), 1e-12) << e;  // apastron halfway
    double sharpest = 0;
    for (std::size_t k = 0; k < curve.size(); ++k) {
      const SkyOffset& a = curve[k];
      const SkyOffset& b = curve[(k + 1) % curve.size()];
      const SkyOffset& c = curve[(k + 2) % curve.size()];
      const double turn = std::remainder(std::atan2(c.north - b.north, c.east - b.east) -
                                             std::atan2(b.north - a.north, b.east - a.east),
                                         2 * M_PI);
      sharpest = std::max(sharpest, std::fabs(turn) * 180 / M_PI);
    }
    EXPECT_LT(sharpest, 2.0) << e;
  }
  const double el[7] = {10, 2000, 0.99, 1, 35, 100, 250};
  const core::OrbitalElements elements{el[0], el[1], el[2], el[3], el[4], el[5], el[6]};
  const std::vector<SkyOffset> curve = plot::apparentOrbit(core::prepareOrbit(elements), 8);
  for (int k = 0; k < 8; ++k) {
    const testsupport::SkyPosition p = testsupport::thieleInnesPosition(el, plot::epochAtAnomaly(elements, 45.0 * k));
    const SkyOffset s = plot::skyOffset(p.rho, p.theta);
    EXPECT_NEAR(curve[k].east, s.east, 1e-6) << k;
    EXPECT_NEAR(curve[k].north, s.north, 1e-6) << k;
  }
}

TEST(PlotGeometry, StepsOfTheOneTwoFiveSeries) {
  const struct {
    double span;
    int most, mantissa, power;
  } cases[] = {
      {10, 8, 2, 0},       // 10 parts of 1 are too many, 5 of 2 are not
      {8, 8, 1, 0},        // exactly the most
      {0.0224, 8, 5, -3},  // a tiny orbit's picture
      {67.2, 8, 1, 1},     // a wide one's
      {50, 12, 5, 0},      // fifty years of ticks
      {0.8, 12, 1, -1},
      {0, 8, 1, 0},        // nothing to divide
      {NAN, 8, 1, 0},
  };
  for (const auto& c : cases) {
    const plot::Step s = plot::niceStep(c.span, c.most);
    EXPECT_EQ(s.mantissa, c.mantissa) << c.span;
    EXPECT_EQ(s.power, c.power) << c.span;
  }
}

TEST(PlotGeometry, ScaleAndGridOfATinyAndAWideOrbit) {
  // Face-on circles fill ±a on both axes; with 6% of the span padded on
  // each side, 700 pixels show 1.12·2a.
  const struct {
    double a, scale;
    int mantissa, power;
    std::vector<double> lines;
  } cases[] = {
      {0.01, 700 / 0.0224, 5, -3, {-0.01, -0.005, 0, 0.005, 0.01}},
      {30, 700 / 67.2, 1, 1, {-30, -20, -10, 0, 10, 20, 30}},
  };
  for (const auto& c : cases) {
    const auto curve = plot::apparentOrbit(core::prepareOrbit(orbit(0, c.a, 0, 0, 0)));
    const plot::Frame f = plot::frameFor(plot::extentOf(curve), {50, 100, 750, 800});
    EXPECT_NEAR(f.pixelsPerArcsecond, c.scale, c.scale * 1e-9) << c.a;
    EXPECT_NEAR(f.originX, 400, 1e-6) << c.a;  // the circle centred in the box
    EXPECT_NEAR(f.originY, 450, 1e-6) << c.a;
    EXPECT_EQ(f.grid.mantissa, c.mantissa) << c.a;
    EXPECT_EQ(f.grid.power, c.power) << c.a;
    const plot::Grid g = plot::gridOf(f);
    EXPECT_EQ(g.east, c.lines) << c.a;
    EXPECT_EQ(g.north, c.lines) << c.a;
  }
  // An orbit of no size still gets a frame, one arcsecond across.
  const plot::Frame none = plot::frameFor(plot::extentOf({{0, 0}}), {0, 0, 112, 112});
  EXPECT_NEAR(none.pixelsPerArcsecond, 100, 1e-9);
}

TEST(PlotGeometry, TickEpochsAreRoundEpochs) {
  const struct {
    double first, last;
    std::vector<double> epochs;
    int decimals;
  } cases[] = {
      {2001, 2051, {2005, 2010, 2015, 2020, 2025, 2030, 2035, 2040, 2045, 2050}, 0},
      {2026.3, 2027.1, {2026.3, 2026.4, 2026.5, 2026.6, 2026.7, 2026.8, 2026.9, 2027, 2027.1}, 1},  // both ends
      {1900, 2900, {1900, 2000, 2100, 2200, 2300, 2400, 2500, 2600, 2700, 2800, 2900}, 0},
      {2000, 2000, {2000}, 0},
      {1e300, 1e300, {}, 0},  // an epoch past counting in steps: no ticks, and no endless loop
  };
  for (const auto& c : cases) {
    const plot::Ticks t = plot::tickEpochs(c.first, c.last);
    EXPECT_EQ(t.epochs, c.epochs) << c.first;
    EXPECT_EQ(t.step.decimals(), c.decimals) << c.first;
  }
}

TEST(PlotGeometry, LabelsThatWouldCrowdAreLeftOut) {
  // The last point is near the first, as the ends of a revolution's ticks are.
  const std::vector<PicturePoint> points = {{0, 0}, {10, 0}, {40, 0}, {45, 0}, {40, 35}, {2, 3}};
  EXPECT_EQ(plot::spacedLabels(points, 30), (std::vector<std::size_t>{0, 2, 4}));
}

// The whole picture in every orientation: the marked places where the tests'
// own solver puts the companion, the orbit inside the frame and filling it,
// a grid of a few lines each way.
TEST(PlotLayout, EveryOrientationFitsTheFrame) {
  const struct {
    const char* name;
    double el[7];
  } cases[] = {
      {"face-on", {10, 2000, 0, 1, 0, 30, 40}},
      {"edge-on", {10, 2000, 0.5, 1, 90, 30, 40}},
      {"i = 180", {10, 2000, 0.5, 1, 180, 30, 40}},
      {"e = 0.95", {10, 2000, 0.95, 1, 60, 30, 40}},
      {"quadrants 2", {10, 2000, 0.3, 1, 45, 120, 150}},
      {"quadrants 3", {10, 2000, 0.3, 1, 45, 210, 240}},
      {"quadrants 4", {10, 2000, 0.3, 1, 45, 300, 330}},
      {"retrograde", {10, 2000, 0.6, 1, 136, 45, 149}},
      {"tiny", {10, 2000, 0.4, 0.01, 30, 10, 20}},
      {"wide", {500, 2000, 0.4, 30, 30, 10, 20}},
  };
  for (const auto& c : cases) {
    plot::PlotRequest r;
    const core::OrbitalElements el{c.el[0], c.el[1], c.el[2], c.el[3], c.el[4], c.el[5], c.el[6]};
    r.orbits = {{core::prepareOrbit(el), ""}};
    r.from = 2000, r.to = 2000 + el.period;
    r.marks = {2000 + 0.3 * el.period, 2000 + 0.7 * el.period};
    const plot::Picture p = plot::layOut(r);
    const plot::Box& box = p.frame.box;
    EXPECT_NEAR(p.primary.x, p.frame.originX, 1e-9) << c.name;
    EXPECT_NEAR(p.primary.y, p.frame.originY, 1e-9) << c.name;
    for (std::size_t k = 0; k < 2; ++k) {
      const testsupport::SkyPosition s = testsupport::thieleInnesPosition(c.el, r.marks[k]);
      const PicturePoint expected = plot::toPicture(p.frame, plot::skyOffset(s.rho, s.theta));
      EXPECT_NEAR(p.orbits[0].marks[k].x, expected.x, 1e-3) << c.name << " mark " << k;
      EXPECT_NEAR(p.orbits[0].marks[k].y, expected.y, 1e-3) << c.name << " mark " << k;
    }
    double left = box.right, right = box.left, top = box.bottom, bottom = box.top;
    for (const PicturePoint& q : p.orbits[0].curve) {
      left = std::min(left, q.x), right = std::max(right, q.x);
      top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    }
    EXPECT_GE(left, box.left) << c.name;
    EXPECT_LE(right, box.right) << c.name;
    EXPECT_GE(top, box.top) << c.name;
    EXPECT_LE(bottom, box.bottom) << c.name;
    // Filling it but for the room its tick labels take.
    EXPECT_GT(std::max((right - left) / box.width(), (bottom - top) / box.height()), 0.7) << c.name;
    const plot::Grid g = plot::gridOf(p.frame);
    EXPECT_GE(std::max(g.east.size(), g.north.size()), 4u) << c.name;
    EXPECT_LE(std::max(g.east.size(), g.north.size()), static_cast<std::size_t>(plot::kMostGridLines) + 1) << c.name;
    EXPECT_FALSE(p.ticks.empty()) << c.name;
  }
}

// A flagged measure (a flip, an outlier, a row left out) is drawn apart and
// does not scale the frame: ten times as far as the orbit, the frame is the
// one of the orbit and the unflagged measure alone; unflagged, it widens it.
TEST(PlotLayout, FlaggedMeasuresDoNotScaleTheFrame) {
  plot::PlotRequest r;
  const core::OrbitalElements el{10, 2000, 0.3, 1, 45, 30, 40};
  r.orbits = {{core::prepareOrbit(el), ""}};
  r.from = 2000, r.to = 2010;
  r.marks = {2003};
  const plot::SkyOffset near = plot::skyOffset(core::orbitPosition(r.orbits[0].orbit, 2004));
  r.measures = {{near, near, false}};
  const plot::Picture clean = plot::layOut(r);
  const plot::MeasurePlace far{plot::skyOffset(10, 200), near, true};
  r.measures.push_back(far);
  const plot::Picture flagged = plot::layOut(r);
  EXPECT_EQ(flagged.frame.pixelsPerArcsecond, clean.frame.pixelsPerArcsecond);
  EXPECT_EQ(flagged.measures.size(), 1u);
  EXPECT_EQ(flagged.flaggedMeasures.size(), 1u);
  r.measures.back().flagged = false;
  EXPECT_LT(plot::layOut(r).frame.pixelsPerArcsecond, clean.frame.pixelsPerArcsecond / 3);
}

// The tick labels and the caption's words for them in each style. The
// dates are astropy's (Time(B, format="byear") for the range's ends, and
// the dates of modified Julian days 61410 to 61435, every 5); the phases
// are tenths of the revolution from T0.
TEST(PlotLayout, TicksAsYearsDatesAndPhase) {
  const struct {
    const char* name;
    plot::TickStyle style;
    double period, from, to;
    const char* first;
    const char* last;
    std::size_t count;
    const char* caption;
  } cases[] = {
      {"years", plot::TickStyle::kYears, 50, 1995, 2045, "1995", "2045", 11, "ticks every 5 y, 1995 to 2045"},
      {"dates", plot::TickStyle::kDates, 0.0849, 2027.0, 2027.0849, "2027-01-05", "2027-01-30", 6,
       "ticks every 5 days at 0 h UTC, 2027-01-05 to 2027-01-30"},
      // B2027.0 is 2026-12-31T13:44 UTC, B2027.9 2027-11-24
      {"months", plot::TickStyle::kDates, 0.9, 2027.0, 2027.9, "2027-01-01", "2027-11-01", 11,
       "ticks on the 1st of every month, 2027-01-01 to 2027-11-01"},
      {"phase", plot::TickStyle::kPhase, 0.05, 2027.0, 2027.05, "0.0", "0.0", 11,
       "ticks every 0.1 in phase from periastron (T0 = 2027.0000), 0.0 (2026-12-31) to 0.0 (2027-01-18)"},
  };
  for (const auto& c : cases) {
    plot::PlotRequest r;
    r.orbits = {{core::prepareOrbit({c.period, 2027.0, 0.3, 0.01, 45, 30, 40}), ""}};
    r.from = c.from, r.to = c.to;
    r.ticks = c.style;
    const plot::Picture p = plot::layOut(r);
    EXPECT_EQ(p.ticks.size(), c.count) << c.name;
    std::vector<std::string> ticks;
    for (const plot::Label& l : p.labels)
      if (l.role == plot::Label::kTick) ticks.push_back(l.text);
    ASSERT_FALSE(ticks.empty()) << c.name;
    EXPECT_EQ(ticks.front(), c.first) << c.name;
    bool said = false;
    for (const plot::Label& l : p.labels) said = said || l.text.find(c.caption) == 0;
    EXPECT_TRUE(said) << c.name << ": the caption says " << c.caption;
  }
  // A range from one date to another, 0 h UTC each (JD 2461406.5 and
  // 2461408.5, astropy's Time("2027-01-01").jd and "2027-01-03"), has
  // ticks at both ends.
  {
    plot::PlotRequest r;
    r.orbits = {{core::prepareOrbit({0.0849, 2027.0, 0.3, 0.01, 45, 30, 40}), ""}};
    r.from = sky::besselianYear(2461406.5L), r.to = sky::besselianYear(2461408.5L);
    r.ticks = plot::TickStyle::kDates;
    const plot::Picture p = plot::layOut(r);
    bool said = false;
    for (const plot::Label& l : p.labels)
      said = said || l.text.find("ticks every day at 0 h UTC, 2027-01-01 to 2027-01-03") == 0;
    EXPECT_TRUE(said) << "the ticks of both ends";
  }
  // Before the calendar ERFA knows (4713 BC), dates give way to years.
  {
    plot::PlotRequest r;
    r.orbits = {{core::prepareOrbit({0.0849, -6000.0, 0.3, 0.01, 45, 30, 40}), ""}};
    r.from = -6000.0, r.to = -5999.9151;
    r.ticks = plot::TickStyle::kDates;
    const plot::Picture p = plot::layOut(r);
    bool years = false;
    for (const plot::Label& l : p.labels)
      years = years || (l.text.find("ticks every ") == 0 && l.text.find(" y, -6000") != std::string::npos);
    EXPECT_TRUE(years) << "the ticks of 6000 BC in years";
  }
  EXPECT_EQ(plot::defaultTickStyle(1), plot::TickStyle::kYears);
  EXPECT_EQ(plot::defaultTickStyle(0.0849), plot::TickStyle::kDates);
  EXPECT_EQ(plot::defaultTickStyle(5 / 365.25), plot::TickStyle::kPhase);
}

// Near face-on the line of nodes is left out and the caption says why; at
// 2° it is drawn.
TEST(PlotLayout, NoLineOfNodesFaceOn) {
  for (const double i : {0.0, 0.5, 179.5, 2.0}) {
    plot::PlotRequest r;
    r.orbits = {{core::prepareOrbit({10, 2000, 0.3, 1, i, 30, 40}), ""}};
    r.from = 2000, r.to = 2010;
    const plot::Picture p = plot::layOut(r);
    bool said = false;
    for (const plot::Label& l : p.labels) said = said || l.text.find("no line of nodes") == 0;
    EXPECT_EQ(p.lineOfNodes.has_value(), i == 2.0) << i;
    EXPECT_EQ(said, i != 2.0) << i;
  }
}

TEST(PlotSize, PixelsForPngPointsOrLengthsForPdfAndSvg) {
  const struct {
    std::optional<std::string_view> text;  // none: not given
    plot::Format format;
    double width;  // 0: refused
  } cases[] = {
      {std::nullopt, plot::Format::kPng, 800},
      {std::nullopt, plot::Format::kPdf, 8.5 * 72 / 2.54},
      {std::nullopt, plot::Format::kSvg, 8.5 * 72 / 2.54},
      {"", plot::Format::kSvg, 0},
      {"640", plot::Format::kPng, 640},
      {"241", plot::Format::kPdf, 241},
      {"241pt", plot::Format::kSvg, 241},
      {"8.5cm", plot::Format::kPdf, 8.5 * 72 / 2.54},
      {"85mm", plot::Format::kPdf, 85 * 72 / 25.4},
      {"3.35in", plot::Format::kSvg, 3.35 * 72},
      {"8.5cm", plot::Format::kPng, 0},   // a PNG's size is pixels
      {"640.5", plot::Format::kPng, 0},
      {"199", plot::Format::kPng, 0},
      {"4001", plot::Format::kPng, 0},
      {"2cm", plot::Format::kPdf, 0},     // too narrow to read
      {"60cm", plot::Format::kPdf, 0},
      {"8.5 cm", plot::Format::kPdf, 0},
      {"-241", plot::Format::kPdf, 0},
      {"241px", plot::Format::kSvg, 0},
      {"cm", plot::Format::kPdf, 0},
      {"1e3", plot::Format::kPdf, 0},
  };
  for (const auto& c : cases) {
    const plot::SizeReading r = plot::readSize(c.text, c.format);
    const std::string_view named = c.text.value_or("(none)");
    if (c.width == 0) {
      EXPECT_NE(r.error, "") << named;
    } else {
      EXPECT_EQ(r.error, "") << named;
      EXPECT_NEAR(r.width, c.width, 1e-9) << named;
    }
  }
}

}  // namespace
