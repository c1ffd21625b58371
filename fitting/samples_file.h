// The samples' file: CSV, a header and then one orbit a row, the seven
// elements under their keys (core::kElements), then chi_square and
// a3_p2_arcsec3_y2 (a³/P²) and, with a parallax, parallax_mas and
// mass_msun, and with radial velocities the velocity values under their
// keys (k1_kms, k2_kms, gamma_kms, offset_kms_LABEL: sample.h); every number the shortest text that reads back as the same
// double. It is read back by the names of its columns.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "fitting/samples.h"

namespace fitting {

void writeSamples(std::ostream& out, const std::vector<Sample>& samples,
                  const std::vector<std::string>& velocityKeys = {});

// Whether a file's first line is the header of a samples' file.
bool isSamplesHeader(const std::string& line);

struct SamplesRead {
  std::vector<Sample> samples;
  std::vector<std::string> velocityKeys;  // the velocity values' columns, in the file's order
  std::string problem;  // why the file gives no samples, with its line ("line 3: ..."); empty when it does
};
// The samples of a file, at most most of them (more is a problem).
SamplesRead readSamples(std::istream& in, std::size_t most);

}  // namespace fitting
