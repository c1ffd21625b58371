// The writer of vborbit sample: the summary of the samples (each element's
// median with its 68 % and 95 % intervals, a³/P² and the mass, the orbit
// of greatest likelihood, the priors and the convergence) as text or JSON.
// The samples themselves are the samples' file (fitting/samples_file.h).
#pragma once

#include "vborbit/output.h"
#include <string>
#include <vector>

#include "fitting/sample_summary.h"
#include "fitting/samples.h"
#include "vborbit/writing.h"

namespace vborbit {

struct SampleReport {
  std::string measuresFile;
  const fitting::SampleRun& run;
  const fitting::SampleSummary& summary;
  const fitting::Priors& priors;
  std::uint64_t seed = 0;
  std::size_t measures = 0;  // used
  std::size_t velocities = 0;  // the radial velocities sampled with them
  std::vector<std::string> warnings;
};

void writeSampleSummary(Output& out, Format format, const SampleReport& r);

// The method's name on the command line and in the JSON.
const char* methodName(fitting::SampleMethod method);

}  // namespace vborbit
