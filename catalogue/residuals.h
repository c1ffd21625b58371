// Residuals of measures against an orbit: observed minus computed (O − C) in
// position angle, in separation and as a distance on the sky, and their
// count, mean and root mean square.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace residuals {

struct Residual {
  double theta = 0;     // θo − θc, degrees, wrapped into (−180°, 180°]
  double rho = 0;       // ρo − ρc, arcseconds
  double distance = 0;  // between the measured and the computed place, arcseconds, never negative
};

// An angle in degrees brought into (−180°, 180°] by whole turns.
double wrapAngle(double degrees);

// The residual of a measure (θo degrees, ρo arcseconds) against the orbit's
// place at its epoch (θc, ρc).
Residual observedMinusComputed(double thetaObserved, double rhoObserved, double thetaComputed,
                               double rhoComputed);

struct Statistics {
  double mean = 0;
  double rms = 0;  // the root of the mean square, about 0
};

struct Summary {
  std::size_t count = 0;
  // None when there is no residual: no mean, and no fit to call good or bad.
  std::optional<Statistics> theta, rho, distance;
};

Summary summarise(const std::vector<Residual>& residuals);

}  // namespace residuals
