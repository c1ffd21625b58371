// vborbit fit with radial velocities: the velocities of --rv FILE (a bad
// line refuses the file, with its line), --parallax, and what a refusal of
// a fit with velocities says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fitting/result.h"
#include "fitting/velocity_result.h"
#include "measures/measures.h"
#include "vborbit/measures_file.h"

namespace vborbit {

// The velocities of the file at path, in any format of the measures; nothing
// after saying why there are none: the file cannot be read, a line holds
// no velocity that can be read (its line and why), or none is in it.
std::optional<std::vector<measures::Velocity>> readVelocityFile(const std::string& path, const MeasuresReading& reading);

// --parallax P,SIGMA (or P±SIGMA), mas: P above 0, SIGMA not below 0;
// nothing after saying why it is none.
std::optional<fitting::Parallax> parallaxOption(const std::string& text);

// Velocities too few to fix their own parameters beside measures (K1, K2,
// γ, the offsets: fitting::fewestVelocities) said on standard error as
// read and not done (path: the measures file; done: "fitted") and left out.
void leaveOutTooFewVelocities(const std::string& path, std::vector<measures::Velocity>& velocities, const char* done);

// Why a fit of velocities alone is refused: too few velocities for its
// parameters; empty for any other refusal, which the measures' words say.
std::string velocityRefusal(const std::string& path, const fitting::FitFailure& failure, bool velocitiesAlone);

}  // namespace vborbit
