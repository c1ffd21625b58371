// The starts of a fit with radial velocities: a grid over the period, the
// eccentricity and the time of periastron; at each node the velocities'
// γ, offsets and K cos ω, K sin ω of each component, and the points' four
// Thiele-Innes constants, solved linearly by weighted least squares, the
// node scored by the sum of both χ². Its best nodes of distinct periods,
// each as elements with the velocity elements, are the starts of the
// refinement of the combined model.
#pragma once

#include <optional>
#include <vector>

#include "core/orbit.h"
#include "fitting/problem.h"
#include "fitting/radial_velocity.h"
#include "fitting/result.h"

namespace fitting {

// The grid's steps: the period by a phase drift of kPhaseDrift over the
// span, kEccentricitySteps eccentricities from 0 to 0.9 and
// kPhaseSteps times of periastron over a period; kVelocityStarts starts.
constexpr double kPhaseDrift = 0.02;
constexpr int kEccentricitySteps = 10, kPhaseSteps = 24;
constexpr std::size_t kVelocityStarts = 6;
// The periods the grid takes without a range given, at most: some 150,
// as many as the span's third to four times it takes.
constexpr std::size_t kMostDefaultPeriods = 150;

struct VelocityStart {
  core::OrbitalElements elements;  // a, i, Ω from the constants where the problem has points, else 0
  VelocityElements velocities;
};

struct VelocitySearch {
  std::vector<VelocityStart> starts;
  PeriodRange range;
  std::size_t nodes = 0;
  std::optional<FitFailure> failure;
};

// The grid over the periods of the range (else kShortestSearchedSpan to
// kLongestSearchedSpan times the span of the points and velocities),
// shared out among threads.
VelocitySearch searchVelocityGrid(const Problem& problem, const std::optional<PeriodRange>& periods, unsigned threads);

// The velocity elements of the velocities at the elements' P, T0, e and ω,
// by linear least squares (K1, K2, γ and offsets); where the semi-amplitudes
// come out negative, the elements turned to Ω + 180°, ω + 180° and the
// semi-amplitudes with them, which fits the points as well.
VelocityStart velocityStartAt(const Problem& problem, core::OrbitalElements elements);

}  // namespace fitting
