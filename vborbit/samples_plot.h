// vborbit plot --orbit SAMPLES.csv and plot --corner SAMPLES.csv: the
// pictures of posterior samples (plot/samples_drawing.h).
#pragma once

#include "vborbit/subcommands.h"

namespace vborbit {

int runSamplesPlot(const Common& c, const Plot& p);

}  // namespace vborbit
