// The process's command line, parameters numbered from 1, each cut to its
// first 255 bytes.
#pragma once

#include "text/short_string.h"

namespace vbephem {

void setCommandLine(int argc, const char* const* argv);
int parameterCount();
// Parameter n (1-based); the empty text beyond the count.
text::ShortString commandLineParameter(int n);

}  // namespace vbephem
