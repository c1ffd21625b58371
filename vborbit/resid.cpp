// vborbit resid STAR MEASURES: O − C of one's own measures.
#include <fstream>
#include <iostream>

#include "measures/residuals.h"
#include "vborbit/common.h"

namespace vborbit {

int runResid(const Common& c, const Resid& r) {
  if (r.measures.empty()) {
    // The one operand was taken for STAR; a file of that name is more likely MEASURES without a STAR.
    if (!c.record && std::ifstream(c.star)) return fail("no STAR given before MEASURES " + c.star + ": name one, or --record N");
    return fail("no MEASURES file given");
  }
  std::ifstream in(r.measures, std::ios::binary);
  if (!in) return fail(r.measures + " cannot be read");
  const measures::MeasureFile file = measures::readMeasures(in);
  if (!file.error.empty()) return fail(r.measures + ": " + file.error);
  for (const measures::BadRow& b : file.badRows)
    std::cerr << r.measures << ':' << b.line << ": " << b.reason << "; row skipped\n";
  if (file.measures.empty()) return fail(noMeasureIn(r.measures));
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Ready ready = readyStar(*catalogue, c);
  if (!ready.orbit) return ready.status;
  const measures::ResidualReport report = measures::residualsOf(ready.star, file);
  if (report.problem) return fail(residualProblem(r.measures, *report.problem, ready.star));
  writeResiduals(std::cout, formatOf(c.format), {*ready.orbit, catalogue->path(), ready.star.equinox},
                 {r.measures, file, report});
  return finish();
}

}  // namespace vborbit
