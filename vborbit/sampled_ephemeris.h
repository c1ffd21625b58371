// ephem --orbit SAMPLES.csv: the ephemeris of sampled orbits (the samples'
// file of vborbit sample), each epoch's ρ and θ as the samples' median
// with their 68 % and 95 % intervals, as text, CSV or JSON.
#pragma once

#include <string>

#include "sky/epoch.h"
#include "vborbit/subcommands.h"

namespace vborbit {

// Whether the file at path begins as a samples' file does (else it is
// taken for a fit's JSON).
bool isSamplesFile(const std::string& path);

int sampledEphemeris(const Common& c, const Ephem& e, const sky::Epochs& epochs);

}  // namespace vborbit
