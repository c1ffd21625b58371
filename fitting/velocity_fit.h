// The fit of an orbit to measures and radial velocities together (the
// combined model, combined_model.h), or to radial velocities alone (a
// spectroscopic orbit: P, T0, e, ω, K1[, K2], γ).
//
// The measures' flips and outliers are first found and handled by the
// visual fit (fit.h) where there are enough of them, and where they give
// no σ their weights are scaled by that fit's χ²/ν, so that measures and
// velocities count each as their scatter says. The starts are the grid's
// best nodes (velocity_grid.h) and the visual fit's orbit, each with the
// velocity elements solved linearly at its P, T0, e and ω (Ω and ω turned
// by 180° where the semi-amplitudes come out negative), or the start
// given; the best refinement of the combined model is the orbit, its Ω in
// 0-360°, K1 and K2 not below 0, and its derived quantities
// (orbit_masses.h).
#pragma once

#include <optional>
#include <vector>

#include "fitting/fit.h"
#include "fitting/velocity_result.h"
#include "measures/measures.h"

namespace fitting {

struct CombinedFit {
  FitOutcome outcome;
  std::optional<VelocityOrbit> velocities;  // with the orbit
  std::vector<Handled> handled;             // of the measures, in their order
};

// The velocities fix nothing with fewer than this many more of them than
// the velocity parameters: a fit of velocities alone with fewer is refused.
constexpr std::size_t kFewestSpareVelocities = 1;

// The fewest velocities that fix the velocity parameters of these (K1, K2,
// γ, the offsets), with kFewestSpareVelocities to spare; beside measures,
// fewer are not fitted.
std::size_t fewestVelocities(const std::vector<measures::Velocity>& velocities);

CombinedFit fitWithVelocities(const std::vector<measures::Measure>& measures,
                              const std::vector<measures::Velocity>& velocities, const FitOptions& options,
                              const std::optional<Parallax>& parallax = std::nullopt);

// The measures as the visual fit handled them: flips corrected (θ + 180°)
// or left out, outliers left out.
std::vector<measures::Measure> asHandled(std::vector<measures::Measure> measures, const std::vector<Handled>& handled);

}  // namespace fitting
