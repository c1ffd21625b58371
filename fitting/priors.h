// The priors of a sampler, said and selectable: P log-uniform within a
// range; e uniform below a bound; a log-uniform (within a range, where one
// is given); cos i uniform in −1 to 1 (i from 0° to 180°); Ω uniform in
// 0-180° (the measures cannot tell the ascending node from the descending
// one); ω uniform in 0-360°; the phase of periastron uniform (T0 uniform
// over one period about the measures' mean epoch). Optionally a parallax
// (Gaussian, mas), and with it a total mass (Gaussian, solar masses),
// which then takes the place of a's prior: M = (a/ϖ)³/P², so that a and P
// are bounded together.
#pragma once

#include <optional>

#include "core/orbit.h"
#include "fitting/result.h"

namespace fitting {

struct GaussianValue {
  double value = 0, sigma = 0;
};

struct Priors {
  PeriodRange periods;               // years
  double highestEccentricity = 0.99;  // e uniform in [0, this)
  std::optional<PeriodRange> semiaxes;  // arcsec: a log-uniform within them; else over all a > 0
  std::optional<GaussianValue> parallax;  // mas
  std::optional<GaussianValue> mass;      // solar masses; with a parallax only
};

// The prior's periods by default, for measures over span years: from the
// shortest period their sampling shows (shortest, the fit's default of
// period_search.h, so that measures over many revolutions keep their
// orbit inside) to kLongestPriorSpan times the span.
constexpr double kLongestPriorSpan = 20;
PeriodRange defaultPriorPeriods(double shortest, double span);

// Why the priors cannot be sampled from; empty when they can.
const char* priorsProblem(const Priors& priors);

// The total mass in solar masses of a (arcsec) and P (years) at a parallax
// ϖ (mas): (a/ϖ)³/P², a/ϖ in astronomical units.
double totalMass(double semiaxis, double period, double parallaxMas);

// ln of the prior density of a (arcsec) given P and the parallax (mas), up
// to a constant: −ln a, or the mass prior's ln N(M) + ln(3M/a); −∞ outside
// the range of a or where the parallax is not positive.
double logSemiaxisPrior(const Priors& priors, double semiaxis, double period, double parallaxMas);

// ln of the parallax prior (Gaussian) at parallaxMas, up to a constant.
double logParallaxPrior(const Priors& priors, double parallaxMas);

}  // namespace fitting
