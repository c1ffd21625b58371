/*
 * Keeps the caller's argv pointer without copying the strings, so argv must outlive every read and
 * setCommandLine must come first.
 */
#include "vbephem/command_line.h"

namespace vbephem {
namespace {
int count = 0;
const char* const* values = nullptr;
}  // namespace

void setCommandLine(int argc, const char* const* argv) {
  count = argc > 0 ? argc - 1 : 0;
  values = argv;
}

int parameterCount() { return count; }

text::ShortString commandLineParameter(int n) {
  if (n < 1 || n > count) return {};
  return text::ShortString(values[n]);
}

}  // namespace vbephem
