/*
 * Turns measured velocities into weighted points in their given order, numbering instruments by
 * first appearance and noting which components occur.
 */
#include "fitting/velocity_points.h"

#include <algorithm>

namespace fitting {

VelocityPoints velocityPointsOf(const std::vector<measures::Velocity>& velocities) {
  VelocityPoints p;
  for (const measures::Velocity& v : velocities) {
    VelocityPoint q;
    q.t = v.epoch;
    q.velocity = v.velocity;
    q.ofB = v.component == measures::Component::kB;
    q.line = v.line;
    // An error of 0.5 km/s gives weight 4.
    if (v.error) {
      q.weight = 1 / (core::Real{*v.error} * *v.error);
    } else {
      p.allErrors = false;
    }
    // The index is taken before a new label is appended, so labels a, b, a give 0, 1, 0.
    const auto at = std::find(p.instruments.begin(), p.instruments.end(), v.instrument);
    q.instrument = static_cast<std::size_t>(at - p.instruments.begin());
    if (at == p.instruments.end()) p.instruments.push_back(v.instrument);
    (q.ofB ? p.hasB : p.hasA) = true;
    p.points.push_back(q);
  }
  return p;
}

}  // namespace fitting
