// vborbit.sample: posterior samples of the orbit of measures, as vborbit
// sample draws them (fitting/sampling.h), the same samples for the same
// seed and options, as numpy arrays keyed as the samples' CSV.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "python/measures.h"
#include "text/plain_text.h"
#ifdef VBEPHEM_WITH_FIT
#include "fitting/messages.h"
#include "fitting/sample_summary.h"
#include "fitting/sampling.h"
#endif

namespace vbpython {
#ifndef VBEPHEM_WITH_FIT
// Lets Python draw posterior orbit samples and read them back as dictionaries and numpy arrays.
// The call runs in one direction: the Python arguments are checked and turned into sampler
// options, the sampler runs without the interpreter lock, and the run is stored with its summary
// and warnings in one result object. That object keeps C++ data, which its properties convert to
// Python values when they are read. Bad arguments and failed runs both leave as a Failure carrying
// a message. Without the fitting code, a stub takes the same name, so that the call explains what
// the build lacks.
void bindSample(py::module_& m) {
  // Takes whatever arguments are given, so that a call gets this message and not a complaint about
  // its signature.
  m.def("sample", [](py::args, py::kwargs) -> py::object {
    throw Failure("this vborbit was built without Eigen (Debian: libeigen3-dev): it samples no orbits");
  });
}
#else
namespace {

// What one call returns to Python. The summary and warnings are derived from run once, in
// sampleOf, and the properties only read them.
struct PySamples {
  fitting::SampleRun run;
  fitting::SampleSummary summary;
  std::vector<std::string> warnings;
};

// Python's own repr, so that a refused number reads in the message as the caller would see it
// printed: 0.1 stays 0.1. It makes Python objects, so the interpreter lock must be held.
std::string numberText(double x) { return py::repr(py::float_(x)).cast<std::string>(); }

// (low, high) of name, 0 < low < high, both finite.
fitting::PeriodRange rangeOf(const char* name, const py::object& given) {
  const auto r = py::cast<std::pair<double, double>>(given);
  // Written as a negated condition so that a NaN, which fails every comparison, is refused.
  // Testing the upper end for finiteness is enough, since the lower end is below it. (5, 5) is
  // refused because the ends must differ.
  if (!(r.first > 0 && r.first < r.second && std::isfinite(r.second)))
    throw Failure(std::string(name) + " (" + numberText(r.first) + ", " + numberText(r.second) +
                  ") takes (MIN, MAX) with 0 < MIN < MAX");
  return {r.first, r.second};
}

// (value, sigma) of name, both above 0.
fitting::GaussianValue gaussianOf(const char* name, const py::object& given) {
  const auto g = py::cast<std::pair<double, double>>(given);
  // Neither number bounds the other here, so both need the test for finiteness.
  if (!(g.first > 0 && g.second > 0 && std::isfinite(g.first) && std::isfinite(g.second)))
    throw Failure(std::string(name) + " (" + numberText(g.first) + ", " + numberText(g.second) +
                  ") takes (VALUE, SIGMA), both above 0");
  return {g.first, g.second};
}

// An empty result stands for "auto" and leaves the choice to the sampler; an unknown name throws
// instead of falling back to it.
std::optional<fitting::SampleMethod> methodOf(const std::string& name) {
  if (name == "thiele-innes") return fitting::SampleMethod::kThieleInnes;
  if (name == "ensemble") return fitting::SampleMethod::kEnsemble;
  if (name != "auto") throw Failure("method " + text::shown(name) + " is none of auto, thiele-innes and ensemble");
  return std::nullopt;
}

py::dict intervalDict(const fitting::Interval& i) {
  py::dict d;
  d["median"] = i.median, d["low68"] = i.low68, d["high68"] = i.high68, d["low95"] = i.low95, d["high95"] = i.high95;
  return d;
}

// The samples' columns as arrays, keyed as the samples' CSV names them.
py::dict columnsOf(const std::vector<fitting::Sample>& samples) {
  // Copies one value of each sample into a new array of its own, so writing to it from Python
  // leaves the stored samples unchanged. No samples give an array of length 0.
  const auto column = [&](auto value) {
    py::array_t<double> a(static_cast<py::ssize_t>(samples.size()));
    for (std::size_t k = 0; k < samples.size(); ++k) a.mutable_at(static_cast<py::ssize_t>(k)) = value(samples[k]);
    return a;
  };
  py::dict d;
  // Key and member pointer come from the same table entry, so a column cannot be filed under
  // another element's name.
  for (const core::ElementDefinition& e : core::kElements)
    d[py::str(std::string(e.key))] = column([&](const fitting::Sample& s) { return s.elements.*e.value; });
  d["chi_square"] = column([](const fitting::Sample& s) { return s.chiSquare; });
  return d;
}

PySamples sampleOf(const std::shared_ptr<PyMeasures>& m, const py::object& period, const py::object& semiaxis,
                   double eccentricityBelow, const py::object& parallax, const py::object& mass,
                   const std::string& method, std::size_t samples, std::uint64_t seed,
                   const std::optional<unsigned>& threads, std::size_t walkers, std::size_t steps,
                   const std::optional<PyOrbit>& start) {
  fitting::SamplerOptions options;
  fitting::Priors& p = options.priors;
  if (!period.is_none()) {
    p.periods = rangeOf("period", period);
    // rangeOf has already put MIN below MAX, so testing MIN holds both ends to the limit.
    if (p.periods.shortest < core::kShortestPeriod)
      throw Failure("period: MIN must be at least " + numberText(core::kShortestPeriod) + " y");
  }
  if (!semiaxis.is_none()) p.semiaxes = rangeOf("semiaxis", semiaxis);
  if (!(eccentricityBelow > 0 && eccentricityBelow <= fitting::kHighestEccentricity))
    throw Failure("eccentricity_below takes a number above 0 and at most 0.99, not " + numberText(eccentricityBelow));
  p.highestEccentricity = eccentricityBelow;
  if (!parallax.is_none()) p.parallax = gaussianOf("parallax", parallax);
  if (!mass.is_none()) p.mass = gaussianOf("mass", mass);
  if (p.mass && !p.parallax) throw Failure("mass bounds a only through a parallax: give parallax too");
  if (samples == 0) throw Failure("samples must be 1 or more");
  if (walkers < 16) throw Failure("walkers must be 16 or more");
  if (steps < 100) throw Failure("steps must be 100 or more");
  options.samples = samples, options.seed = seed, options.walkers = walkers, options.steps = steps;
  // With no count given, 8 usable processors give 4 threads and 2 give 2. A count the caller gives
  // is not capped, and the test for 0 covers both cases.
  options.threads = threads.value_or(std::min(usableProcessors(), 4u));
  if (options.threads == 0) throw Failure("threads must be 1 or more");
  if (start) {
    if (!start->value.problem.empty()) throw Failure("the start cannot be computed: " + start->value.problem);
    options.start = start->value.elements;
  }
  const std::optional<fitting::SampleMethod> chosen = methodOf(method);

  PySamples result;
  {
    // Other Python threads can run while the sampler works. Inside this block no Python object may
    // be touched, which is why every argument is converted before it; the lock is back before the
    // messages below are built.
    py::gil_scoped_release released;
    result.run = fitting::sampleMeasures(m->file.measures, chosen, options);
  }
  // Comes before the summary, so that only a run without a failure is summarised.
  if (result.run.failure) throw Failure(fitting::sampleRefusalText(text::shown(m->path), *result.run.failure, ""));
  result.summary = fitting::summaryOf(result.run.samples);
  // Gets the number of samples asked for, alongside what the run holds.
  result.warnings = fitting::sampleWarningsOf(result.run, samples, "");
  return result;
}

py::dict convergenceDict(const fitting::Convergence& c) {
  py::dict d;
  // Taken from the run and not from the argument, so it names a method even when the caller passed
  // "auto".
  d["method"] = c.method == fitting::SampleMethod::kEnsemble ? "ensemble" : "thiele-innes";
  d["effective"] = c.effective;
  d["enough"] = c.enough;
  // The keys depend on the method: draws and distinct belong to thiele-innes, the walker and
  // autocorrelation figures to ensemble. Python code should look at "method" before reading them.
  if (c.method == fitting::SampleMethod::kThieleInnes) {
    d["draws"] = c.draws;
    d["distinct"] = c.distinct;
  } else {
    d["walkers"] = c.walkers, d["steps"] = c.steps, d["acceptance"] = c.acceptance;
    py::dict tau;
    // Pairs values with names by index, so the autocorrelation array must keep the order of
    // core::kElements.
    for (std::size_t k = 0; k < core::kElementCount; ++k)
      tau[py::str(std::string(core::kElements[k].key))] = c.autocorrelation[k];
    d["autocorrelation"] = tau;
    d["autocorrelation_reliable"] = c.autocorrelationReliable;
  }
  return d;
}

}  // namespace

void bindSample(py::module_& m) {
  // Registered before the function that returns it, so that pybind11 can write the Python name in
  // the function's signature. Each read of samples builds fresh arrays; keep the dictionary in a
  // variable when reading several columns.
  py::class_<PySamples>(m, "Samples",
                        "Posterior samples of an orbit: samples (a dict of numpy arrays keyed as the samples' CSV:\n"
                        "the seven elements and chi_square), summary (each element's median and 68 % and 95 %\n"
                        "intervals), best (the elements of greatest likelihood), convergence and warnings.")
      .def_property_readonly("samples", [](const PySamples& s) { return columnsOf(s.run.samples); })
      .def_property_readonly("summary",
                             [](const PySamples& s) {
                               py::dict d;
                               // The summary's elements are matched to their keys by index too.
                               for (std::size_t k = 0; k < core::kElementCount; ++k)
                                 d[py::str(std::string(core::kElements[k].key))] = intervalDict(s.summary.elements[k]);
                               return d;
                             })
      .def_property_readonly("best", [](const PySamples& s) { return elementsDict(s.run.best.elements); })
      .def_property_readonly("best_chi2", [](const PySamples& s) { return s.run.best.chiSquare; })
      .def_property_readonly("convergence", [](const PySamples& s) { return convergenceDict(s.run.convergence); })
      .def_property_readonly("warnings", [](const PySamples& s) { return s.warnings; });
  // The names are bound to sampleOf's parameters by position, so both lists must change together:
  // swapping walkers and steps here would still compile. Everything after measures must be passed
  // by keyword.
  m.def("sample", &sampleOf, py::arg("measures"), py::kw_only(), py::arg("period") = py::none(),
        py::arg("semiaxis") = py::none(), py::arg("eccentricity_below") = 0.99, py::arg("parallax") = py::none(),
        py::arg("mass") = py::none(), py::arg("method") = "auto", py::arg("samples") = 10000, py::arg("seed") = 1,
        py::arg("threads") = py::none(), py::arg("walkers") = 64, py::arg("steps") = 20000,
        py::arg("start") = py::none(),
        "Posterior samples of the orbit of the measures (read_measures; each needs sigma_theta and\n"
        "sigma_rho), as vborbit sample draws them: the same samples for the same seed and options,\n"
        "whatever the threads. Priors: P log-uniform over period=(MIN, MAX) years (by default a third\n"
        "of the span to 20 times it), e uniform below eccentricity_below, a log-uniform (within\n"
        "semiaxis=(MIN, MAX) arcsec), cos i, node, omega and phase uniform; parallax=(mas, sigma)\n"
        "and mass=(solar masses, sigma) as vborbit's --parallax and --mass. method: auto,\n"
        "thiele-innes or ensemble; start: an Orbit for some of the ensemble's walkers.");
}
#endif

}  // namespace vbpython
