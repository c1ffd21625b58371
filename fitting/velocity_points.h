// Radial velocities as a fit takes them: each with its epoch, its weight
// and the index of its instrument among the labels the velocities give.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/extended_real.h"
#include "measures/measures.h"

namespace fitting {

struct VelocityPoint {
  double t = 0;             // Besselian year
  core::Real velocity = 0;  // km/s, positive receding
  core::Real weight = 1;    // 1/σ² (km/s)⁻²; 1 where the velocity gives no error
  bool ofB = false;         // of the secondary B, else of A
  std::size_t instrument = 0;  // among VelocityPoints::instruments; 0 the reference
  long line = 0;
};

struct VelocityPoints {
  std::vector<VelocityPoint> points;
  std::vector<std::string> instruments;  // in the order they first come; the first defines γ
  bool allErrors = true;  // every velocity gives its error
  bool hasA = false, hasB = false;
};

// An instrument's label as the output names it: "unlabelled" for none.
inline std::string instrumentName(const std::string& label) { return label.empty() ? "unlabelled" : label; }

VelocityPoints velocityPointsOf(const std::vector<measures::Velocity>& velocities);

}  // namespace fitting
