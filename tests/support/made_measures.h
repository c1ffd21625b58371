// A measure made from known elements for the fit's tests: placed by the
// tests' own solver (thiele_innes.h), θ and ρ each with Gaussian noise of
// the σ the row gives.
#pragma once

#include <cmath>

#include "measures/measures.h"
#include "tests/support/noise.h"
#include "tests/support/thiele_innes.h"

namespace testsupport {

// el holds P, T0, e, a, i, Ω, ω as thieleInnesPosition takes them; the
// measure at epoch t, on line of its file.
inline measures::Measure madeMeasure(const double el[7], double t, double sigmaTheta, double sigmaRho, Noise& noise,
                                     long line) {
  measures::Measure m;
  m.line = line;
  m.epoch = t;
  const SkyPosition p = thieleInnesPosition(el, t);
  long double theta = p.theta + sigmaTheta * noise.normal();
  theta = std::fmod(theta, 360.0L);
  if (theta < 0) theta += 360;
  m.theta = static_cast<double>(theta);
  m.rho = static_cast<double>(std::fabs(p.rho + sigmaRho * noise.normal()));
  m.sigmaTheta = sigmaTheta;
  m.sigmaRho = sigmaRho;
  return m;
}

}  // namespace testsupport
