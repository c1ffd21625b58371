// The global search of a visual orbit: a grid over the period, the
// eccentricity and the time of periastron, the four Thiele-Innes constants
// solved linearly at each node by weighted least squares, the way of
// Hartkopf, McAlister and Franz (1989). Its best distinct nodes are the
// starts of the refinement.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/orbit.h"
#include "fitting/problem.h"
#include "fitting/result.h"

namespace fitting {

// The periods searched without a range given: from a third of the
// measures' span (three revolutions among them) to four times the span (a
// quarter of a revolution seen).
constexpr double kShortestSearchedSpan = 1.0 / 3, kLongestSearchedSpan = 4;
// The most periods the grid takes (the default range takes about 70); a
// range that asks for more is refused, so that a fit's time and memory stay
// bounded.
constexpr std::size_t kMostGridPeriods = 2000;

// What the grid gives: the starts of the refinement (their elements), the
// range and the nodes searched, and whether the best lay at an end; or why
// it gives none.
struct Search {
  std::vector<core::OrbitalElements> starts;
  PeriodRange range;
  std::size_t nodes = 0;
  bool atEdge = false;
  std::optional<FitFailure> failure;
};

// The grid over the periods of the range (else kShortestSearchedSpan to
// kLongestSearchedSpan times the span of the points), the periods shared
// out among threads (at most); the same search whatever their number.
Search searchGrid(const std::vector<Point>& points, const std::optional<PeriodRange>& periods, unsigned threads);

// The four Thiele-Innes constants (arcseconds): x = ρ cos θ = A X + F Y
// (north), y = ρ sin θ = B X + G Y (east), X = cos E − e, Y = √(1−e²) sin E.
struct ThieleInnes {
  long double A = 0, B = 0, F = 0, G = 0;
};
// a, i, Ω, ω of the constants (Ω in 0-360°, ω in 0-360°, i in 0-180°),
// beside the P, T0 and e given. Of the two orbits that give the constants,
// (Ω, ω) and (Ω + 180°, ω + 180°), the one with Ω below 180°.
core::OrbitalElements elementsOf(const ThieleInnes& constants, double period, double periastronTime,
                                 double eccentricity);

}  // namespace fitting
