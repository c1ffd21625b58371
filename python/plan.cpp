#include "python/module.h"
namespace vbpython {
void bindPlan(py::module_&) {}
}
