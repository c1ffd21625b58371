// The program's entry and the spine of every run: the introduction, the
// command line, the request, the header and one report line per epoch.
#pragma once

#include "vbephem/request.h"

namespace vbephem {

// The whole run, which never returns: it ends the process through endRun,
// with status 0 after the report, the usage screen or a refusal, and 100
// after the fatal read error (or hands that status to the hook of setEndHook).
[[noreturn]] void runEphemeris(int argc, const char* const* argv);

// The usage screen; ends the run with status 0.
[[noreturn]] void printUsage();

}  // namespace vbephem
