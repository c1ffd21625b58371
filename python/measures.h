// The measures the module reads, shared by the residuals and the fit.
#pragma once

#include <string>

#include "measures/measures.h"
#include "python/module.h"

namespace vbpython {

struct PyMeasures {
  std::string path;
  measures::MeasureFile file;
};

// The residuals of the measures against the star as a dict of arrays and
// summaries; a precession refused says remedy after why.
py::dict residualsDict(const sky::StarEphemeris& star, const PyMeasures& m, double clip, const std::string& remedy);

}  // namespace vbpython
