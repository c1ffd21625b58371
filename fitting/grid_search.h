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
#include "fitting/period_search.h"
#include "fitting/problem.h"
#include "fitting/result.h"

namespace fitting {

// The most periods the grid of nodes takes (the default range takes some
// 140 from a third of the span up, and the windows of the coarse search's
// minima below it at most 180); a range that asks for more is refused, so
// that a fit's time and memory stay bounded.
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

// The grid over the periods of the range (else defaultPeriods, its
// shortest raised where the coarse search's work asks), from a third of
// the span up every period of the grid, below it the windows of the coarse
// search's minima (period_search.h); the periods shared out among threads
// (at most); the same search whatever their number. A range whose coarse
// search asks for more than kMostCoarseWork is refused (kSearchTooWide),
// the failure's searched the range that would do.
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
