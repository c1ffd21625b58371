/*
 * Turns a finished sampling run into a report for a reader or a program. writeSampleSummary takes
 * a SampleReport, which refers to the caller's run, summary and priors without owning them, and
 * hands it to writeText or writeJson. The text path rounds by the width of the intervals and
 * gathers the rows in a Table before writing them; the JSON path hands the numbers to a JsonWriter
 * without that rounding. Both walk core::kElements, so its order is the order of the elements in
 * either form, and the velocity rows come from the run's keys, matched by index with the summary's
 * intervals.
 */
#include "vborbit/sample_writer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/elements.h"
#include "text/json_writer.h"
#include "text/number_text.h"

namespace vborbit {
namespace {

// x to two significant digits of width (the half-width of its 68 %
// interval), as a fit gives an element to two of its error.
std::string shownTo(double x, double width) {
  // The first of the two digits stands at the power floor(log10(width)), so one more decimal than
  // its place is kept: a width of 0.034 gives floor(-1.47) = -2 and 3 decimals, a width of 34
  // gives 0. A width of 250 would give -1, which the clamp raises to 0. A zero, infinite or NaN
  // width has no such power and takes 6 decimals; without that test log10(0) would be cast to int
  // from minus infinity, which is undefined.
  const int decimals =
      width > 0 && std::isfinite(width) ? std::clamp(1 - static_cast<int>(std::floor(std::log10(width))), 0, 12) : 6;
  return text::formatFixed(x, 0, decimals);
}

// Appends three cells to a row that already holds its name, to fill the four columns of the table.
// The 68 % half-width sets the decimals of the 95 % bounds too, so the numbers of a row line up
// and compare directly.
void intervalCells(const fitting::Interval& i, std::vector<std::string>& row) {
  const double width = (i.high68 - i.low68) / 2;
  row.push_back(shownTo(i.median, width));
  row.push_back(shownTo(i.low68, width) + " to " + shownTo(i.high68, width));
  row.push_back(shownTo(i.low95, width) + " to " + shownTo(i.high95, width));
}

// A prior's bound to four significant digits.
std::string bound(double x) { return fixed(x, significantDecimals(x, 0, 4, 12)); }

// A velocity value's row name from its key.
std::string velocityName(const std::string& key) {
  // The three fixed keys are tested first, since whatever is left is taken for an offset and loses
  // its first 11 characters: "offset_kms_2" becomes "offset 2 (km/s)". The min keeps substr from
  // throwing on a key shorter than that prefix.
  if (key == "k1_kms") return "K1 (km/s)";
  if (key == "k2_kms") return "K2 (km/s)";
  if (key == "gamma_kms") return "\u03b3 (km/s)";
  constexpr std::string_view kOffset = "offset_kms_";
  return "offset " + key.substr(std::min(key.size(), kOffset.size())) + " (km/s)";
}

// The prior of a is said from one source: a mass goes before a range of a, and with neither it is
// log-uniform without bounds named. The velocities flag changes only the closing list of uniform
// priors.
std::string priorsText(const fitting::Priors& p, bool velocities) {
  std::string s = "P log-uniform from " + bound(p.periods.shortest) + " to " +
                  bound(p.periods.longest) + " y; e uniform below " +
                  text::shortestText(p.highestEccentricity) + "; ";
  if (p.mass)
    s += "a from the total mass " + bound(p.mass->value) + " \u00b1 " + bound(p.mass->sigma) +
         " M\u2609";
  else if (p.semiaxes)
    s += "a log-uniform from " + bound(p.semiaxes->shortest) + " to " +
         bound(p.semiaxes->longest) + "\u2033";
  else
    s += "a log-uniform";
  // The parallax is said apart from the mass, because it can be given without one.
  if (p.parallax)
    s += "; parallax " + bound(p.parallax->value) + " \u00b1 " + bound(p.parallax->sigma) +
         " mas";
  if (velocities)
    return s + "; cos i, \u03a9 (0-360\u00b0), \u03c9, the phase of periastron, K1 and K2 (not below 0), \u03b3 and the "
               "offsets uniform";
  return s + "; cos i, \u03a9, \u03c9 and the phase of periastron uniform";
}

// The two methods fill different figures of Convergence, so the method must be tested before any
// but the effective samples are read.
std::string convergenceText(const fitting::Convergence& c) {
  if (c.method == fitting::SampleMethod::kThieleInnes)
    return std::to_string(c.draws) + " draws, " + text::formatFixed(c.effective, 0, 0) + " effective samples, " +
           std::to_string(c.distinct) + " distinct orbits among the samples";
  // The slowest parameter is the one that limits the chain, so the longest time stands for them
  // all. A NaN among the times is passed over, as the comparison in std::max is then false and
  // keeps the earlier value.
  double longest = 0;
  for (double t : c.autocorrelation) longest = std::max(longest, t);
  return std::to_string(c.walkers) + " walkers, " + std::to_string(c.steps) +
         " steps after the burn-in, acceptance " + text::formatFixed(c.acceptance, 0, 3) +
         ", longest autocorrelation time " + text::formatFixed(longest, 0, 1) + " steps, " +
         text::formatFixed(c.effective, 0, 0) + " effective samples";
}

void writeText(Output& out, const SampleReport& r) {
  const fitting::Convergence& c = r.run.convergence;
  out << "samples of the orbit of " << r.measuresFile << ": " << r.run.samples.size() << " from " << r.measures
      << " measures";
  if (r.velocities > 0) out << " and " << r.velocities << (r.velocities == 1 ? " radial velocity" : " radial velocities");
  out << ", by the " << (c.method == fitting::SampleMethod::kThieleInnes ? "Thiele-Innes sampler" : "ensemble MCMC")
      << ", seed " << r.seed << '\n';
  out << "convergence: " << convergenceText(c) << '\n';
  // The run's velocity keys, not the count of velocities, decide whether the velocity priors are
  // named, as they also decide the velocity rows below.
  out << "priors: " << priorsText(r.priors, !r.run.velocityKeys.empty()) << '\n';
  Table t;
  t.right = {false, true, true, true};
  t.rows.push_back({"", "median", "68 %", "95 %"});
  for (std::size_t j = 0; j < core::kElementCount; ++j) {
    const core::ElementDefinition& d = core::kElements[j];
    std::vector<std::string> row{std::string(d.symbol) + (d.unit.empty() ? "" : " (" + std::string(d.unit) + ")")};
    intervalCells(r.summary.elements[j], row);
    t.rows.push_back(row);
  }
  std::vector<std::string> cube{"a\u00b3/P\u00b2 (arcsec\u00b3/y\u00b2)"};
  intervalCells(r.summary.cubeOverSquare, cube);
  t.rows.push_back(cube);
  // The mass alone is tested, yet the parallax is dereferenced with it: a summary that holds a
  // mass must hold a parallax too.
  if (r.summary.mass) {
    std::vector<std::string> parallax{"parallax (mas)"}, mass{"mass (M\u2609)"};
    intervalCells(*r.summary.parallax, parallax);
    intervalCells(*r.summary.mass, mass);
    t.rows.push_back(parallax);
    t.rows.push_back(mass);
  }
  // Keys and intervals belong together by index; stopping at the shorter of the two keeps both
  // reads in range.
  for (std::size_t k = 0; k < r.run.velocityKeys.size() && k < r.summary.velocity.size(); ++k) {
    std::vector<std::string> row{velocityName(r.run.velocityKeys[k])};
    intervalCells(r.summary.velocity[k], row);
    t.rows.push_back(row);
  }
  writeTable(out, t);
  out << "greatest likelihood: \u03c7\u00b2 = " << text::formatFixed(r.run.best.chiSquare, 0, 3);
  for (std::size_t j = 0; j < core::kElementCount; ++j) {
    const core::ElementDefinition& d = core::kElements[j];
    const fitting::Interval& i = r.summary.elements[j];
    // Dividing by 20 instead of 2 passes a tenth of the half-width, which gives one decimal more
    // than the table: an interval 0.4 wide shows the median to 2 decimals and the best orbit to 3,
    // within the limits of shownTo. The best orbit is one exact solution, and rounding it as
    // coarsely as a median would spoil its χ².
    out << "   " << d.symbol << " = " << shownTo(r.run.best.elements.*d.value, (i.high68 - i.low68) / 20) << d.mark;
  }
  out << '\n';
}

// epochs says that the values are epochs (T0), never in exponent form.
void intervalJson(text::JsonWriter& j, const fitting::Interval& i, bool epochs = false) {
  j.beginObject();
  // The 68 % interval runs from the 16th to the 84th percentile and the 95 % one from the 2.5th to
  // the 97.5th, hence the keys.
  for (const auto& [key, x] : {std::pair{"median", i.median}, std::pair{"p16", i.low68}, std::pair{"p84", i.high68},
                               std::pair{"p2.5", i.low95}, std::pair{"p97.5", i.high95}}) {
    j.key(key);
    if (epochs)
      j.epoch(x);
    else
      j.value(x);
  }
  j.endObject();
}

void rangeJson(text::JsonWriter& j, const char* key, double low, double high) {
  j.key(key);
  j.beginArray();
  j.value(low), j.value(high);
  j.endArray();
}

// The order of the calls is the order of the document, and each key must be followed by its one
// value, object or array before the next key. Members that depend on the run, such as the
// velocities or the mass, are left out where there are none, not written as null.
void writeJson(Output& out, const SampleReport& r) {
  const fitting::Convergence& c = r.run.convergence;
  const fitting::Priors& p = r.priors;
  text::JsonWriter j(out);
  j.beginObject();
  j.member("format", "vborbit-samples/1");
  j.member("measures_file", r.measuresFile);
  j.member("measures", r.measures);
  if (r.velocities > 0) j.member("radial_velocities", r.velocities);
  j.member("method", methodName(c.method));
  j.member("seed", r.seed);
  j.member("samples", r.run.samples.size());
  j.key("convergence");
  j.beginObject();
  j.member("effective_samples", c.effective);
  j.member("enough", c.enough);
  if (c.method == fitting::SampleMethod::kThieleInnes) {
    j.member("draws", c.draws);
    j.member("distinct", c.distinct);
  } else {
    j.member("walkers", c.walkers);
    j.member("steps", c.steps);
    j.member("acceptance", c.acceptance);
    j.key("autocorrelation_steps");
    j.beginObject();
    // The times are read by the index of the element, so the array must follow the order of
    // core::kElements and hold at least kElementCount entries.
    for (std::size_t k = 0; k < core::kElementCount; ++k) j.member(core::kElements[k].key, c.autocorrelation[k]);
    j.endObject();
    j.member("autocorrelation_reliable", c.autocorrelationReliable);
  }
  j.endObject();
  j.key("priors");
  j.beginObject();
  rangeJson(j, "period_y", p.periods.shortest, p.periods.longest);
  j.member("eccentricity_below", p.highestEccentricity);
  if (p.semiaxes) rangeJson(j, "semiaxis_arcsec", p.semiaxes->shortest, p.semiaxes->longest);
  // Both priors have the same shape, so one loop writes them; an absent one leaves no key behind.
  for (const auto& [key, g] : {std::pair{"parallax_mas", p.parallax}, std::pair{"mass_msun", p.mass}})
    if (g) {
      j.key(key);
      j.beginObject();
      j.member("value", g->value);
      j.member("sigma", g->sigma);
      j.endObject();
    }
  j.endObject();
  j.key("elements");
  j.beginObject();
  for (std::size_t k = 0; k < core::kElementCount; ++k) {
    j.key(core::kElements[k].key);
    // The pointer to member tells T0 from the other elements, so this holds even if the order of
    // the table changes.
    intervalJson(j, r.summary.elements[k], core::kElements[k].value == &core::OrbitalElements::periastronTime);
  }
  j.endObject();
  j.key("derived");
  j.beginObject();
  j.key("a3_p2_arcsec3_y2");
  intervalJson(j, r.summary.cubeOverSquare);
  if (r.summary.mass) {
    j.key("parallax_mas");
    intervalJson(j, *r.summary.parallax);
    j.key("mass_msun");
    intervalJson(j, *r.summary.mass);
  }
  j.endObject();
  if (!r.run.velocityKeys.empty()) {
    j.key("velocities");
    j.beginObject();
    for (std::size_t k = 0; k < r.run.velocityKeys.size() && k < r.summary.velocity.size(); ++k) {
      j.key(r.run.velocityKeys[k]);
      intervalJson(j, r.summary.velocity[k]);
    }
    j.endObject();
  }
  j.key("greatest_likelihood");
  j.beginObject();
  j.member("chi_square", r.run.best.chiSquare);
  j.key("elements");
  j.beginObject();
  for (const core::ElementDefinition& d : core::kElements) {
    j.key(d.key);
    if (d.value == &core::OrbitalElements::periastronTime)
      j.epoch(r.run.best.elements.*d.value);
    else
      j.value(r.run.best.elements.*d.value);
  }
  j.endObject();
  if (!r.run.velocityKeys.empty()) {
    j.key("velocities");
    j.beginObject();
    // The best orbit's velocity values share the keys of the intervals above, but have a length of
    // their own to be checked.
    for (std::size_t k = 0; k < r.run.velocityKeys.size() && k < r.run.best.velocity.size(); ++k)
      j.member(r.run.velocityKeys[k], r.run.best.velocity[k]);
    j.endObject();
  }
  j.endObject();
  j.member("warnings", r.warnings);
  j.endObject();
  j.endDocument();
}

}  // namespace

// The counterpart of methodOf in sample.cpp: a name changed here must be changed there. Any method
// other than Thiele-Innes is called the ensemble, so a third method would need its own case.
const char* methodName(fitting::SampleMethod method) {
  return method == fitting::SampleMethod::kThieleInnes ? "thiele-innes" : "ensemble";
}

// Every format but JSON falls to the text; runSample has already returned for csv, where it writes
// the samples themselves.
void writeSampleSummary(Output& out, Format format, const SampleReport& r) {
  if (format == Format::kJson) return writeJson(out, r);
  writeText(out, r);
}

}  // namespace vborbit
