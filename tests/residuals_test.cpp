// The equinox of an orbit's elements, and the residuals of measures.
// Expected values are worked by hand from the geometry of two places on
// the sky, and the precession of θ taken from astropy (precession_test).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/angle_wrap.h"
#include "core/solver.h"
#include "measures/residuals.h"
#include "sky/precession.h"

namespace {

TEST(Precession, EquinoxOfTheElements) {
  EXPECT_EQ(sky::equinoxYear(""), 2000);
  EXPECT_EQ(sky::equinoxYear("    "), 2000);
  EXPECT_EQ(sky::equinoxYear("1950"), 1950);
  EXPECT_EQ(sky::equinoxYear(" 1900 "), 1900);
  EXPECT_EQ(sky::equinoxYear("J2000"), std::nullopt);
  for (const char* fault : {"1e30", "999", "3000.5", "-2000"}) EXPECT_EQ(sky::equinoxYear(fault), std::nullopt) << fault;
  EXPECT_EQ(sky::equinoxYear("3000"), 3000);
}

TEST(Residuals, WrapAngle) {
  const struct {
    double in, out;
  } cases[] = {{0, 0}, {180, 180}, {-180, 180}, {190, -170}, {-190, 170}, {359.5, -0.5},
               {540, 180}, {-540, 180}, {720.25, 0.25}, {-0.25, -0.25}};
  for (const auto& c : cases) EXPECT_EQ(core::wrapAngle(c.in), c.out) << c.in;
}

TEST(Residuals, ObservedMinusComputed) {
  const struct {
    double thetaO, rhoO, thetaC, rhoC;
    measures::Residual expected;
  } cases[] = {
      {10, 1, 350, 1, {20, 0, 0.34729635533386}},   // across north: a chord of 2 sin 10°
      {350, 1, 10, 1, {-20, 0, 0.34729635533386}},
      {90, 3, 0, 4, {90, -1, 5}},                    // at right angles: 3, 4, 5
      {0, 1, 180, 1, {180, 0, 2}},                   // opposite places
      {123.4, 2.5, 123.4, 2.5, {0, 0, 0}},
      {100, 1.2, 100, 1, {0, 0.2, 0.2}},
  };
  for (const auto& c : cases) {
    const measures::Residual r = measures::observedMinusComputed(c.thetaO, c.rhoO, c.thetaC, c.rhoC);
    EXPECT_NEAR(r.theta, c.expected.theta, 1e-12) << c.thetaO << " " << c.thetaC;
    EXPECT_NEAR(r.rho, c.expected.rho, 1e-15) << c.thetaO << " " << c.thetaC;
    EXPECT_NEAR(r.distance, c.expected.distance, 1e-13) << c.thetaO << " " << c.thetaC;
  }
  // A tiny residual keeps its digits: 0.001° at 10" is 10 · 0.001 · π/180.
  EXPECT_NEAR(measures::observedMinusComputed(45.001, 10, 45, 10).distance, 1.7453292519943e-4, 1e-12);
}

TEST(Residuals, CountMeanAndRootMeanSquare) {
  const measures::Summary s = measures::summarise({{1, 0.5, 2}, {-1, -0.5, 1}, {3, 0, 3}});
  EXPECT_EQ(s.count, 3u);
  ASSERT_TRUE(s.theta && s.rho && s.distance);
  EXPECT_DOUBLE_EQ(s.theta->mean, 1);
  EXPECT_DOUBLE_EQ(s.theta->rms, std::sqrt(11.0 / 3));   // (1 + 1 + 9) / 3
  EXPECT_DOUBLE_EQ(s.rho->mean, 0);
  EXPECT_DOUBLE_EQ(s.rho->rms, std::sqrt(0.5 / 3));
  EXPECT_DOUBLE_EQ(s.distance->mean, 2);
  EXPECT_DOUBLE_EQ(s.distance->rms, std::sqrt(14.0 / 3));
  const measures::Summary none = measures::summarise({});
  EXPECT_EQ(none.count, 0u);
  // No measure is no fit: neither mean nor RMS, where 0 would read as a perfect one.
  EXPECT_FALSE(none.theta || none.rho || none.distance);
}

// A face-on circular orbit of 10 years and 1": the companion stands at 1"
// and moves from north through east, a quarter turn in 2.5 years, so every
// computed place is known without the solver.
// The pole of the mean equator of 2100 in J2000 places (astropy: the FK5
// point (0°, 90°) of equinox B2100 turned to the ICRS).
constexpr double kPoleOf2100Ra = 359.3580464856, kPoleOf2100Dec = 89.4434273540;

sky::StarEphemeris faceOnCircle(sky::Equinox equinox, double ra = 90, double dec = 0) {
  const core::OrbitalElements el{10, 2000, 0, 1, 0, 0, 0};
  return {core::prepareOrbit(el), equinox, ra, dec, 2000};
}

measures::MeasureFile measuresOf(const std::string& csv) {
  std::istringstream in(csv);
  return measures::readMeasures(in);
}

TEST(ResidualsOfAFile, EachMeasureAgainstItsComputedPlace) {
  const measures::MeasureFile file =
      measuresOf("epoch,theta,rho,who\n2002.5,90,1,a\n2005,181,1.1,b\nbad,1,1,c\n2007.5,269,0.9,d\n");
  ASSERT_EQ(file.measures.size(), 3u);
  const measures::ResidualReport r = measures::residualsOf(faceOnCircle(sky::Equinox::kOrbit), file);
  ASSERT_FALSE(r.problem) << r.problem->line;
  ASSERT_EQ(r.rows.size(), 3u);
  const struct {
    long line;
    double thetaC, thetaOC, rhoOC;
  } rows[] = {{2, 90, 0, 0}, {3, 180, 1, 0.1}, {5, 270, -1, -0.1}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(r.rows[k].measure.line, rows[k].line);
    EXPECT_NEAR(r.rows[k].computed.theta, rows[k].thetaC, 1e-9) << k;
    EXPECT_NEAR(r.rows[k].computed.rho, 1, 1e-12) << k;
    EXPECT_NEAR(r.rows[k].residual.theta, rows[k].thetaOC, 1e-9) << k;
    EXPECT_NEAR(r.rows[k].residual.rho, rows[k].rhoOC, 1e-12) << k;
  }
  EXPECT_EQ(r.summary.count, 3u);
  ASSERT_TRUE(r.summary.theta);
  EXPECT_NEAR(r.summary.theta->mean, 0, 1e-9);
  EXPECT_NEAR(r.summary.theta->rms, std::sqrt(2.0 / 3), 1e-9);

  // For the equinox of date the computed θ is turned from the equinox
  // J2000.0 to each measure's epoch: at B2002.5 on the equator at α = 90°,
  // astropy's FK5 gives 90.0139105148.
  const measures::ResidualReport dated = measures::residualsOf(faceOnCircle(sky::Equinox::kDate), file);
  ASSERT_FALSE(dated.problem);
  EXPECT_NEAR(dated.rows[0].computed.theta, 90.0139105148, 1e-6);
}

TEST(ResidualsOfAFile, TheFirstMeasureWithoutAResidualIsNamed) {
  // A star at the pole of 2100 has no
  // north then: that measure is named, though a later one comes first in
  // the file.
  const measures::MeasureFile file = measuresOf("epoch,theta,rho\n2001,10,1\n2100,10,1\n1900,10,1\n");
  const measures::ResidualReport r =
      measures::residualsOf(faceOnCircle(sky::Equinox::kDate, kPoleOf2100Ra, kPoleOf2100Dec), file);
  ASSERT_TRUE(r.problem);
  EXPECT_EQ(r.problem->line, 3);
  EXPECT_EQ(r.problem->why, measures::ResidualProblem::kPrecessionFails);
  EXPECT_EQ(r.problem->epoch, 2100);
  EXPECT_TRUE(r.rows.empty());
  EXPECT_EQ(r.summary.count, 0u);
  // For the orbit's equinox there is no precession to refuse.
  EXPECT_FALSE(measures::residualsOf(faceOnCircle(sky::Equinox::kOrbit, kPoleOf2100Ra, kPoleOf2100Dec), file).problem);
}

}  // namespace
