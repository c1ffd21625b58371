// vborbit find QUERY: every orbit the query matches, listed.

#include "vborbit/common.h"
#include "vborbit/find_writer.h"

namespace vborbit {

int runFind(const Common& c) {
  if (const std::string problem = askedProblem(c, "QUERY"); !problem.empty()) return fail(problem);
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const std::optional<std::vector<catalogue::Orbit>> orbits = matchingOrbits(*catalogue, c);
  if (!orbits) return kExitError;
  // No value and an empty list end differently: the first is a failure and gives kExitError, the
  // second is a completed search that matched nothing and takes its status from noMatch.
  if (orbits->empty()) return noMatch(c);
  writeOrbits(standardOutput(), formatOf(c.format), catalogue->path(), *orbits);
  return finish();
}

}  // namespace vborbit
