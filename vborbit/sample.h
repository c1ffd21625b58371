// vborbit sample's options on its command line.
#pragma once

#include "vborbit/subcommands.h"

namespace CLI {
class App;
}

namespace vborbit {

// The options of sample (but for the measures' reading and the format,
// which the subcommands share) into s.
void addSampleOptions(CLI::App* sub, Sampling& s);

}  // namespace vborbit
