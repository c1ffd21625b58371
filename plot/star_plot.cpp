/*
 * Turns an orbit and its plot options into the request for a picture, recording in the result
 * whatever stops it. starPlot takes its epochs from plotRange, prepares the orbit for one equinox,
 * tests the marks and then places the measures. addOrbit afterwards puts further orbits into the
 * same StarPlot and tests them at the marks stored there. Both work out the equinox from the
 * options, so addOrbit needs the same options as starPlot had.
 */
#include "plot/star_plot.h"

#include <cmath>

#include "catalogue/orbit_choice.h"
#include "catalogue/star.h"
#include "core/extended_real.h"
#include "sky/precession.h"

namespace plot {
namespace {

using core::Real;

// The measure's observed place, its position angle turned to the orbit's
// equinox where it is for the equinox of date.
SkyOffset observedPlace(const measures::Measure& m, const sky::StarEphemeris& star, sky::Equinox equinox) {
  double theta = m.theta;
  if (equinox == sky::Equinox::kDate)
    theta = sky::precessedPositionAngle(theta, star.ra, star.dec, m.epoch, sky::equinoxEpoch(star.orbitEquinox));
  return skyOffset(m.rho, theta);
}

}  // namespace

Range plotRange(const core::OrbitalElements& elements, const PlotOptions& options) {
  // Only the size of the period counts, so a negative one still gives a range that runs forwards.
  const Real period = fabsl(static_cast<Real>(elements.period));
  Range r;
  if (options.from && options.to) {
    r = {*options.from, *options.to};
  } else if (options.from) {
    r = {*options.from, static_cast<double>(*options.from + period)};
  } else if (options.to) {
    r = {static_cast<double>(*options.to - period), *options.to};
  } else {
    // With now at 2000 and a period of 80 years this gives 1960 to 2040.
    r = {static_cast<double>(options.now - period / 2), static_cast<double>(options.now + period / 2)};
  }
  // Equal ends are not backwards. A range built from the period runs forwards, so only two given
  // ends can set this.
  r.backwards = r.to < r.from;
  return r;
}

StarPlot starPlot(const catalogue::OrbitValue& orbit, const PlotOptions& options, const std::string& legend) {
  StarPlot out;
  out.range = plotRange(orbit.elements, options);
  if (out.range.backwards) return out;
  // Without measures, measuresEquinox has no effect. addOrbit chooses in the same way, so that all
  // orbits of a picture are drawn for one equinox.
  const sky::Equinox equinox = options.measures != nullptr ? options.measuresEquinox : sky::Equinox::kOrbit;
  const catalogue::PreparedStar star = catalogue::prepareStar(orbit, equinox);
  if (!star.error.empty()) {
    out.starProblem = star.error;
    return out;
  }

  out.star = star.ephemeris;
  PlotRequest& r = out.request;
  r.orbits = {{star.ephemeris.orbit, legend}};
  r.from = out.range.from, r.to = out.range.to;
  r.marks = options.marks.empty() ? std::vector<double>{options.now} : options.marks;
  r.width = options.width;
  r.ticks = options.ticks.value_or(defaultTickStyle(orbit.elements.period));
  // The first mark that fails ends the work before any measure is placed; later marks are not
  // looked at.
  for (const double t : r.marks)
    if (!sky::isFinitePlace(sky::positionAt(star.ephemeris, t))) {
      out.markNotFinite = t;
      return out;
    }
  if (options.measures != nullptr) {
    const measures::ResidualReport report = measures::residualsOf(star.ephemeris, *options.measures);
    if (report.problem) {
      out.measuresProblem = report.problem;
      return out;
    }
    for (const measures::MeasureResidual& row : report.rows) {
      const measures::Measure& m = row.measure;
      // The observed place, turned where needed, is paired with the prepared orbit's place at the
      // same epoch: the two ends of the O − C line.
      r.measures.push_back({observedPlace(m, star.ephemeris, equinox), skyOffset(core::orbitPosition(star.ephemeris.orbit, m.epoch)),
                            row.flags.any()});
      if (row.flags.any()) ++out.flagged;
    }
    out.residuals = report.summary;
    out.unflagged = report.unflagged;
  }
  return out;
}

}  // namespace plot

namespace plot {

std::string addOrbit(StarPlot& plot, const catalogue::OrbitValue& orbit, const PlotOptions& options,
                     const std::string& legend) {
  const sky::Equinox equinox = options.measures != nullptr ? options.measuresEquinox : sky::Equinox::kOrbit;
  const catalogue::PreparedStar star = catalogue::prepareStar(orbit, equinox);
  if (!star.error.empty()) return star.error;
  for (const double t : plot.request.marks)
    if (!sky::isFinitePlace(sky::positionAt(star.ephemeris, t)))
      return "its place at " + epochText(t, kMarkDecimals) + " is no finite number";
  // The two lists grow together: others[k] belongs to orbits[k + 1], since the picture's own orbit
  // has no entry in others.
  plot.request.orbits.push_back({star.ephemeris.orbit, legend});
  plot.others.push_back({orbit.grade, orbit.reference});
  if (plot.request.orbits.size() > kMostOrbits) {
    // The worst of the others: of two equals, the one added later.
    std::size_t worst = 0;
    for (std::size_t k = 1; k < plot.others.size(); ++k) {
      const StarPlot::Ranked &a = plot.others[worst], &b = plot.others[k];
      // A result of 0 means the worst so far is preferred to others[k], so k becomes the worst.
      if (catalogue::bestOrbit({{a.grade, a.reference}, {b.grade, b.reference}}) == 0) worst = k;
    }
    plot.others.erase(plot.others.begin() + static_cast<std::ptrdiff_t>(worst));
    // The + 1 steps over the picture's own orbit, which is never dropped: worst = 0 removes
    // orbits[1].
    plot.request.orbits.erase(plot.request.orbits.begin() + static_cast<std::ptrdiff_t>(worst) + 1);
    ++plot.request.orbitsLeftOut;
  }
  return {};
}

}  // namespace plot
