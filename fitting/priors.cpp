/*
 * Evaluates prior densities as natural logarithms with constant terms dropped, so the values serve
 * only for differences between orbits under the same priors. The density functions divide by the
 * sigmas without checking them, so priorsProblem has to return nullptr first.
 */
#include "fitting/priors.h"

#include <cmath>
#include <limits>

namespace fitting {

PeriodRange defaultPriorPeriods(double shortest, double span) { return {shortest, span * kLongestPriorSpan}; }

const char* priorsProblem(const Priors& p) {
  // The test is negated as a whole so that a NaN, which fails every comparison, is refused too;
  // shortest needs no finiteness test, being below a finite longest.
  if (!(p.periods.shortest > 0 && p.periods.shortest < p.periods.longest && std::isfinite(p.periods.longest)))
    return "the periods must be finite, with 0 < MIN < MAX";
  if (!(p.highestEccentricity > 0 && p.highestEccentricity <= kHighestEccentricity))
    return "the highest eccentricity must lie above 0 and at most 0.99";
  if (p.semiaxes && !(p.semiaxes->shortest > 0 && p.semiaxes->shortest < p.semiaxes->longest &&
                      std::isfinite(p.semiaxes->longest)))
    return "the semi-axes must be finite, with 0 < MIN < MAX";
  for (const auto& g : {p.parallax, p.mass})
    if (g && !(g->value > 0 && g->sigma > 0 && std::isfinite(g->value) && std::isfinite(g->sigma)))
      return "a parallax or a mass must be a value above 0 with a sigma above 0";
  if (p.mass && !p.parallax) return "a mass prior bounds a only with a parallax: give --parallax too";
  return nullptr;
}

double totalMass(double semiaxis, double period, double parallaxMas) {
  // The factor 1000 turns arcseconds into mas: a = 0.5 at 50 mas is 10 au, and with P = 10 the
  // mass is 1000/100 = 10.
  const long double au = static_cast<long double>(semiaxis) * 1000 / parallaxMas;
  return static_cast<double>(au * au * au / (static_cast<long double>(period) * period));
}

double logSemiaxisPrior(const Priors& p, double a, double period, double parallaxMas) {
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  if (!(a > 0) || (p.semiaxes && !(a >= p.semiaxes->shortest && a <= p.semiaxes->longest))) return kNone;
  if (!p.mass) return -std::log(a);
  // Reached only with a mass prior; without one the parallax plays no part here.
  if (!(parallaxMas > 0)) return kNone;
  // The density of M = (a/ϖ)³/P² carried to a: N(M) |dM/da| = N(M) 3M/a.
  const double M = totalMass(a, period, parallaxMas), z = (M - p.mass->value) / p.mass->sigma;
  return -z * z / 2 + std::log(3 * M / a);
}

double logParallaxPrior(const Priors& p, double parallaxMas) {
  if (!p.parallax) return 0;
  const double z = (parallaxMas - p.parallax->value) / p.parallax->sigma;
  return -z * z / 2;
}

}  // namespace fitting
