// The Python module vborbit: the library's catalogue, positions, measures,
// fit and plan as numpy functions. Every function computes with the
// library itself, so that its values are the programs' to the last bit.
#include "python/module.h"

PYBIND11_MODULE(vborbit, m) {
  namespace py = pybind11;
  m.doc() =
      "The orbits of visual double stars: the catalogue (Catalogue), an orbit of\n"
      "one's own (Orbit), positions and their errors at numpy arrays of epochs\n"
      "(position, position_errors), measures in the field's formats\n"
      "(read_measures), their residuals, the fit of an orbit to them (fit) and a\n"
      "night's plan (plan). Failures raise vborbit.Error with the programs' messages.";
  py::register_exception<vbpython::Failure>(m, "Error", PyExc_ValueError);
  vbpython::bindCatalogue(m);
  vbpython::bindPosition(m);
  vbpython::bindMeasures(m);
  vbpython::bindFit(m);
  vbpython::bindPlan(m);
}
