// The Python module vborbit: the library's catalogue, positions, measures,
// fit and plan as numpy functions. Every function computes with the
// library itself, so that its values are the programs' to the last bit.
#include "python/module.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned vbpython::usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cpus = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
  if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(cpus, 1));
}

PYBIND11_MODULE(vborbit, m) {
  namespace py = pybind11;
  m.doc() =
      "The orbits of visual double stars: the catalogue (Catalogue), an orbit of\n"
      "one's own (Orbit), positions and their errors at numpy arrays of epochs\n"
      "(position, position_errors), measures in the field's formats\n"
      "(read_measures), their residuals, the fit of an orbit to them (fit),\n"
      "posterior samples of it (sample) and a night's plan (plan). Failures raise\n"
      "vborbit.Error with the programs' messages.";
  py::register_exception<vbpython::Failure>(m, "Error", PyExc_ValueError);
  vbpython::bindCatalogue(m);
  vbpython::bindPosition(m);
  vbpython::bindMeasures(m);
  vbpython::bindFit(m);
  vbpython::bindPlan(m);
  vbpython::bindSample(m);
}
