#include "catalogue/star_plot.h"

#include <cmath>

#include "app/extended_real.h"
#include "app/numbers.h"
#include "app/orbit_report.h"
#include "catalogue/precession.h"

namespace catalogue {
namespace {

using extended::Real;

constexpr int kRangeDecimals = 1;  // the caption's epochs, decimal years

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : between) + p;
  return s;
}

std::vector<std::string> titleOf(const Orbit& o) {
  const std::string e = orbitReport::shortest(o.elements.eccentricity);
  return {orbitReport::starLine(o),
          orbitReport::pieces({{"grade ", o.grade},
                               {"reference ", o.reference},
                               {"P = ", o.period.empty() ? std::string() : o.period + " y"},
                               {"a = ", o.semiaxis.empty() ? std::string() : o.semiaxis + "\u2033"},
                               {"e = ", e}})};
}

// The measure's observed place, its position angle turned to the orbit's
// equinox where it is for the equinox of date.
plot::SkyOffset observedPlace(const measures::Measure& m, const StarEphemeris& star, Equinox equinox) {
  double theta = m.theta;
  if (equinox == Equinox::kDate)
    theta = precession::shiftedPositionAngle(
        theta, -precession::positionAngleShift(star.ra, star.dec, star.orbitEquinox, m.epoch));
  return plot::skyOffset(m.rho, theta);
}

std::string measuresCaption(const orbitReport::ResidualReport& report, const PlotOptions& options) {
  const residuals::Summary& s = report.summary;
  const std::string count = std::to_string(s.count) + (s.count == 1 ? " measure" : " measures");
  const std::string equinox = options.measuresEquinox == Equinox::kDate ? "equinox of date" : "orbit's equinox";
  if (!s.theta || !s.rho || !s.distance) return count + " in " + options.measuresName;
  return count + " in " + options.measuresName + " (" + equinox + "), O\u2212C RMS: \u03b8 " +
         numbers::formatFixed(s.theta->rms, 0, 2) + "\u00b0, \u03c1 " + numbers::formatFixed(s.rho->rms, 0, 3) +
         "\u2033, distance " + numbers::formatFixed(s.distance->rms, 0, 3) + "\u2033";
}

}  // namespace

Range plotRange(const OrbitalElements& elements, const PlotOptions& options) {
  const Real period = fabsl(static_cast<Real>(elements.period));
  Range r;
  if (options.from && options.to) {
    r = {*options.from, *options.to, {}};
  } else if (options.from) {
    r = {*options.from, static_cast<double>(*options.from + period), {}};
  } else if (options.to) {
    r = {static_cast<double>(*options.to - period), *options.to, {}};
  } else {
    r = {static_cast<double>(options.now - period / 2), static_cast<double>(options.now + period / 2), {}};
  }
  if (r.to < r.from) r.error = "--to is before --from";
  return r;
}

StarPlot starPlot(const Orbit& orbit, const PlotOptions& options) {
  StarPlot out;
  const Range range = plotRange(orbit.elements, options);
  if (!range.error.empty()) return {{}, range.error};
  const Equinox equinox = options.measures != nullptr ? options.measuresEquinox : Equinox::kOrbit;
  const PreparedStar star = prepareStar(orbit, equinox);
  if (!star.error.empty()) return {{}, "record " + std::to_string(orbit.record) + " cannot be drawn: " + star.error};

  plot::PlotRequest& r = out.request;
  r.orbit = star.ephemeris.orbit;
  r.from = range.from, r.to = range.to;
  r.marks = options.marks.empty() ? std::vector<double>{options.now} : options.marks;
  r.size = options.size;
  r.title = titleOf(orbit);
  std::vector<std::string> marks;
  for (const double t : r.marks) {
    if (std::string problem = positionProblem(positionAt(star.ephemeris, t)); !problem.empty()) return {{}, problem};
    marks.push_back(plot::epochText(t, plot::kMarkDecimals));
  }
  r.caption = {"ticks " + plot::epochText(range.from, kRangeDecimals) + " to " +
               plot::epochText(range.to, kRangeDecimals) + ", marked " + joined(marks, ", ") +
               "; elements for the equinox " + orbitReport::equinoxText(orbit.equinox)};
  if (options.measures != nullptr) {
    const orbitReport::ResidualReport report =
        orbitReport::residualReport(star.ephemeris, *options.measures, options.measuresName);
    if (!report.problem.empty()) return {{}, report.problem};
    for (const measures::Measure& m : options.measures->measures)
      r.measures.push_back({observedPlace(m, star.ephemeris, equinox),
                            plot::skyOffset(solver::orbitPosition(r.orbit, m.epoch))});
    r.caption.push_back(measuresCaption(report, options));
  }
  return out;
}

}  // namespace catalogue
