// vborbit.fit: the seven elements fitted to measures, with their errors,
// covariance, χ², what was done with flips and outliers, and every
// measure's O - C against the orbit.
#include <pybind11/stl.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

#include "python/measures.h"
#include "text/plain_text.h"
#ifdef VBEPHEM_WITH_FIT
#include "fitting/fit.h"
#include "fitting/messages.h"
#endif

namespace vbpython {
#ifndef VBEPHEM_WITH_FIT
// The same function exists in both builds, so its caller needs no #ifdef of its own. This one
// still registers fit, so that a call explains what is lacking instead of ending in an
// AttributeError; it takes any arguments, as a mismatch would raise a TypeError before the
// message.
void bindFit(py::module_& m) {
  m.def("fit", [](py::args, py::kwargs) -> py::object {
    throw Failure("this vborbit was built without Eigen (Debian: libeigen3-dev): it fits no orbits");
  });
}
#else
namespace {

// As vborbit: the threads this process may run on, at most kMostFitThreads.
constexpr unsigned kMostFitThreads = 4;
// With 16 usable processors this gives 4, with 2 it gives 2. It is only the default: a number the
// caller gives is not held to this limit.
unsigned fitThreads() { return std::min(usableProcessors(), kMostFitThreads); }

// What Python sees as a Fit. It holds a Python dict, so it must be made, copied and destroyed with
// the GIL held. The shared pointer keeps the measures alive for as long as the fit, even when the
// caller has dropped them.
struct PyFit {
  PyOrbit orbit;
  fitting::FittedOrbit fitted;
  std::vector<fitting::Handled> handled;
  std::vector<std::string> warnings;
  py::dict residuals;
  std::shared_ptr<PyMeasures> measures;
};

// Copies into a new numpy array at each call, so covariance and correlation can be altered by the
// caller without touching the fit.
py::array_t<double> matrix(const core::ElementCovariance& c) {
  py::array_t<double> a({7, 7});
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < 7; ++k) a.mutable_at(r, k) = c[r][k];
  return a;
}

// Python's repr keeps the numbers in messages as a Python user would write them: 5 becomes 5.0,
// not 5.000000.
std::string numberText(double x) { return py::repr(py::float_(x)).cast<std::string>(); }

// All options are checked before the fit starts, so a bad argument fails at once and not after a
// long computation. Then the fit runs without the GIL, and its results are gathered into a PyFit
// with the GIL held again.
PyFit fitOf(const std::shared_ptr<PyMeasures>& m, const py::object& period, const std::optional<PyOrbit>& start,
            const std::string& loss, const std::string& flips, const std::string& outliers, double clip,
            const std::optional<unsigned>& threads, const py::object& fix) {
  fitting::FitOptions options;
  if (!fix.is_none()) {
    // A text of names parted by commas, or a sequence of names.
    std::string names;
    // The test for a string must come first, since a Python string is itself a sequence: "P,e"
    // taken letter by letter would be joined as "P,,,e". A list such as ["P", "T0", "e"] becomes
    // "P,T0,e", so both forms go through the same parser.
    if (py::isinstance<py::str>(fix)) names = py::cast<std::string>(fix);
    else
      for (const py::handle name : fix) names += (names.empty() ? "" : ",") + py::cast<std::string>(name);
    std::string problem;
    const std::optional<fitting::FixedElements> fixed = fitting::fixedElementsNamed(names, problem);
    if (!fixed) throw Failure("fix " + problem);
    // A fixed element keeps the value it has in the start, so without a start there would be
    // nothing to hold it at.
    if (!start) throw Failure("fix holds elements at the start's values: give start");
    options.fixed = *fixed;
  }
  // How the request is worded should the fit be refused: plain "period" when none was given, and
  // for period=(20, 400) the text "period (20.0, 400.0)".
  std::string periodAsked = "period";
  if (!period.is_none()) {
    const auto range = py::cast<std::pair<double, double>>(period);
    options.periods = fitting::PeriodRange{range.first, range.second};
    periodAsked = "period (" + numberText(range.first) + ", " + numberText(range.second) + ")";
  }
  // A start skips the search over periods, so a range given beside it would have no effect; the
  // pair is refused rather than one of them ignored.
  if (start && options.periods) throw Failure("period is the grid's, which a start replaces: give one");
  if (start) {
    // An orbit from the catalogue may carry elements that cannot be computed. Its own explanation
    // is passed on here instead of letting the fit fail on them.
    if (!start->value.problem.empty()) throw Failure("the start cannot be computed: " + start->value.problem);
    options.start = start->value.elements;
  }
  // For this option and the two below, the default's name is accepted without setting anything.
  // FitOptions must therefore start out as least-squares, correct and leave-out; if its defaults
  // change, these names would mean something else.
  if (loss == "huber") options.loss = fitting::LossKind::kHuber;
  else if (loss == "cauchy") options.loss = fitting::LossKind::kCauchy;
  else if (loss != "least-squares") throw Failure("loss " + text::shown(loss) + " is none of least-squares, huber and cauchy");
  if (flips == "leave-out") options.robust.flips = fitting::FlipHandling::kLeaveOut;
  else if (flips != "correct") throw Failure("flips " + text::shown(flips) + " is neither correct nor leave-out");
  if (outliers == "keep") options.robust.outliers = fitting::OutlierHandling::kKeep;
  else if (outliers != "leave-out") throw Failure("outliers " + text::shown(outliers) + " is neither leave-out nor keep");
  // Written as a negation so that NaN is caught too, since every comparison with NaN is false.
  // Infinity passes the first test and is stopped by isfinite.
  if (!(clip > 0) || !std::isfinite(clip)) throw Failure("clip " + numberText(clip) + " is no number above 0");
  options.robust.clip = clip;
  options.threads = threads.value_or(fitThreads());
  // Reached by threads=0 from the caller, and also if the default itself came out as zero.
  if (options.threads == 0) throw Failure("threads must be 1 or more");

  fitting::MeasuresFit fit;
  {
    // Other Python threads run while the fit computes. Nothing in this block may touch a Python
    // object; the measures and options used here are plain C++ data.
    py::gil_scoped_release released;
    fit = fitting::fitMeasures(m->file.measures, options);
  }
  // Either an orbit or a failure is expected: the failure is dereferenced only when there is no
  // orbit.
  if (!fit.outcome.orbit)
    throw Failure(fitting::refusalText(text::shown(m->path), *fit.outcome.failure, periodAsked, "period"));
  PyFit result;
  result.fitted = *fit.outcome.orbit;
  result.handled = std::move(fit.handled);
  result.warnings = fitting::warningsOf(fit, "period");
  result.measures = m;
  // Of the start's star where it has one, else named by the measures file.
  catalogue::Identity identity{std::filesystem::path(m->path).filename().string(), {}, {}, {}, {}, {}};
  std::optional<catalogue::SkyPlace> place;
  // Only a start with a record number lends its identity and place. A start made by hand, even a
  // named one, leaves the fit called after the measures: "data/star.csv" gives "star.csv", and
  // measures made from arrays give "the measures".
  if (start && start->value.record) identity = start->value.identity, place = start->value.place;
  result.orbit.value = fitting::orbitValueOf(result.fitted, identity, place);
  // From here on readyStar keeps this orbit to its own equinox and refuses "date", even if a place
  // was taken over from the start.
  result.orbit.fitted = true;
  // θ of the measures is for their own equinox: the orbit's.
  const sky::StarEphemeris star{core::prepareOrbit(result.fitted.elements), sky::Equinox::kOrbit};
  // The same clip is used as in the fit, so the residuals are flagged by the limit the fit was
  // given. The remedy is empty because residualsDict would have the caller switch to the orbit's
  // equinox, which is already in use.
  result.residuals = residualsDict(star, *m, clip, "");
  return result;
}

// There is no default case, so a compiler that warns about unhandled enumerators will point here
// when Handled::What grows.
const char* handledText(fitting::Handled::What w) {
  switch (w) {
    case fitting::Handled::kFlipCorrected: return "flip corrected";
    case fitting::Handled::kFlipLeftOut: return "flip left out";
    case fitting::Handled::kOutlierLeftOut: return "outlier left out";
  }
  return "";
}

}  // namespace

// No constructor is bound, so Python code gets a Fit only from fit(). Most properties compute
// their Python value from the stored result at each access; residuals is the dict built once in
// fitOf, and changes a caller makes to it remain.
void bindFit(py::module_& m) {
  py::class_<PyFit>(m, "Fit",
                    "An orbit fitted to measures: the orbit (an Orbit, its covariance included), its elements\n"
                    "and their errors keyed as in JSON, the covariance and correlations (7 x 7 numpy arrays in\n"
                    "the elements' order), chi2, reduced_chi2, freedom, count, the RMS of O - C, what was\n"
                    "done with flips and outliers (handled), warnings and the residuals.")
      .def_readonly("orbit", &PyFit::orbit)
      .def_property_readonly("elements", [](const PyFit& f) { return elementsDict(f.fitted.elements); })
      .def_property_readonly("element_errors", [](const PyFit& f) { return errorsDict(f.fitted.uncertainties()); })
      .def_property_readonly("covariance", [](const PyFit& f) { return matrix(f.fitted.covariance); })
      .def_property_readonly("correlation", [](const PyFit& f) { return matrix(f.fitted.correlation); })
      .def_property_readonly("chi2", [](const PyFit& f) { return f.fitted.chiSquare; })
      .def_property_readonly("reduced_chi2", [](const PyFit& f) { return f.fitted.reducedChiSquare; })
      .def_property_readonly("freedom", [](const PyFit& f) { return f.fitted.freedom; })
      .def_property_readonly("count", [](const PyFit& f) { return f.fitted.count; }, "The measures used.")
      .def_property_readonly("errors_scaled", [](const PyFit& f) { return f.fitted.errorsScaled; },
                             "Whether the covariance is scaled by chi2/nu (not every measure gives both errors).")
      .def_property_readonly("node_turned", [](const PyFit& f) { return f.fitted.nodeTurned; })
      .def_property_readonly("rms_theta_deg", [](const PyFit& f) { return f.fitted.rmsTheta; })
      .def_property_readonly("rms_rho_arcsec", [](const PyFit& f) { return f.fitted.rmsRho; })
      .def_property_readonly("span_y", [](const PyFit& f) { return f.fitted.span; })
      .def_property_readonly("fixed", [](const PyFit& f) {
        // The flags and core::kElements share one order, so the index k pairs each flag with its
        // key.
        py::list names;
        for (std::size_t k = 0; k < core::kElementCount; ++k)
          if (f.fitted.fixed[k]) names.append(std::string(core::kElements[k].key));
        return names;
      }, "The elements held at the start's values, by their keys as in JSON (period_y, ...).")
      .def_property_readonly("warnings", [](const PyFit& f) { return f.warnings; })
      .def_property_readonly("handled", [](const PyFit& f) {
        py::list rows;
        for (const fitting::Handled& h : f.handled) {
          py::dict d;
          d["line"] = h.line;
          d["handled"] = handledText(h.what);
          rows.append(d);
        }
        return rows;
      }, "The measures corrected or left out, each {line, handled}.")
      .def_property_readonly("residuals", [](const PyFit& f) { return f.residuals; },
                             "Every measure against the fitted orbit, as residuals() gives them.")
      .def_readonly("measures", &PyFit::measures);
  // Everything after measures must be named in the call, so options can be added or reordered
  // without breaking callers. The defaults for loss, flips and outliers are the names that fitOf
  // accepts without setting anything.
  m.def("fit", &fitOf, py::arg("measures"), py::kw_only(), py::arg("period") = py::none(),
        py::arg("start") = py::none(), py::arg("loss") = "least-squares", py::arg("flips") = "correct",
        py::arg("outliers") = "leave-out", py::arg("clip") = measures::kDefaultClip, py::arg("threads") = py::none(),
        py::arg("fix") = py::none(),
        "The orbit fitted to the measures (read_measures), as vborbit fit fits it: a grid over\n"
        "period=(shortest, longest) years (by default from the measures' span), or the refinement\n"
        "alone from start (an Orbit); loss least-squares, huber or cauchy; flips correct or leave-out;\n"
        "outliers leave-out or keep, beyond clip times their error; threads as many as vborbit takes\n"
        "by default (the fit is the same for any number); fix: elements held at start's values\n"
        "(\"P,T0,e\" or [\"P\", \"T0\", \"e\"], named as --fix names them). Error, with vborbit's message, where the\n"
        "measures fix no orbit.");
}
#endif

}  // namespace vbpython
