// The points of an ephemeris, computed and written in order. A long
// ephemeris is cut into chunks of epochs that worker threads compute and
// format side by side while the calling thread writes the finished chunks
// in their order, so that the lines are those one thread would write.
#pragma once

#include <optional>

#include "sky/epoch.h"
#include "sky/star_position.h"
#include "vborbit/ephem_writer.h"

namespace vborbit {

// Writes the lines of the star's points at the epochs to s.out, in order,
// up to the first epoch whose place is no finite number, which it returns;
// nothing when every point was written or a write failed (s.out says so).
std::optional<double> writeEphemerisLines(const EphemerisStream& s, const sky::StarEphemeris& star,
                                          const sky::Epochs& epochs);

}  // namespace vborbit
