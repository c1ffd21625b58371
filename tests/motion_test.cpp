// The rates of ρ and θ, held against an independent method: the
// ephemeris's own places an hour either side, differenced (a central
// difference, whose error over two hours is far below the tolerance).
#include <gtest/gtest.h>

#include <cmath>

#include "core/solver.h"
#include "sky/motion.h"
#include "sky/star_position.h"

namespace {

TEST(Motion, RatesAreThoseOfTheEphemerisItself) {
  const struct {
    core::OrbitalElements el;
    double ra, dec, equinox, t;
  } cases[] = {
      {{50.09, 1994.543, 0.5923, 7.5, 136.53, 44.57, 147.27}, 101.287, -16.716, 2000, 2026.98},  // Sirius
      {{88.38, 1895.94, 0.499, 4.554, 121.16, 302.12, 14.0}, 271.36, 2.5, 2000, 2026.5},          // 70 Oph
      {{1.834, 1992.29, 0.61, 0.054, 91, 318, 324}, 169.54, 31.53, 1950, 2026.1},                // fast, edge-on
      {{100, 2000, 0.3, 1.5, 40, 70, 20}, 90, 85, 2000, 2026.5},                                 // near the pole
  };
  constexpr double kHour = 1 / 8766.0;  // an hour, in years
  for (const auto& c : cases)
    for (const sky::Equinox equinox : {sky::Equinox::kOrbit, sky::Equinox::kDate}) {
      const sky::StarEphemeris star{core::prepareOrbit(c.el), equinox, c.ra, c.dec, c.equinox};
      const core::EphemerisPoint a = sky::positionAt(star, c.t - kHour), b = sky::positionAt(star, c.t + kHour);
      double dTheta = b.theta - a.theta;
      if (dTheta > 180) dTheta -= 360;
      if (dTheta < -180) dTheta += 360;
      const sky::Motion m = sky::motionAt(c.el, star, c.t);
      EXPECT_NEAR(m.rho, (b.rho - a.rho) / (2 * kHour), 1e-6 + 1e-5 * std::fabs(m.rho)) << c.el.period;
      EXPECT_NEAR(m.theta, dTheta / (2 * kHour), 1e-5 + 1e-5 * std::fabs(m.theta)) << c.el.period << " " << (equinox == sky::Equinox::kDate);
    }
}

}  // namespace
