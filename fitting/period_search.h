// The coarse search of the period over short periods, where the measures
// span many revolutions: at each frequency of an even grid, the places
// fitted by weighted linear least squares with a constant and the first
// kHarmonics harmonics of the frequency in x and in y. An orbit is such a
// series in its mean anomaly, whatever its phase, so no time of periastron
// or eccentricity is searched here: a frequency costs one pass over the
// measures. The best of its minima are then searched finely on the grid
// of Thiele-Innes nodes (grid_search.h).
//
// The default range of periods, and the bound of the search's work, are
// here too.
#pragma once

#include <cstddef>
#include <vector>

#include "core/extended_real.h"
#include "fitting/problem.h"
#include "fitting/result.h"

namespace fitting {

// Harmonics of the coarse search: the motion of an orbit of e up to 0.7 or
// so lies mostly in its first three; a subharmonic of the true frequency
// (half or a third of it) fits as well through its higher harmonics, and is
// among the minima refined, where the grid of nodes tells them apart.
constexpr int kHarmonics = 3;
// The step of the coarse frequencies, in revolutions over the span: the
// third harmonic drifts by at most 0.12 revolution between two of them.
constexpr double kCoarseStep = 0.04;
// The minima of the coarse search refined on the grid of nodes, the best
// first, each over kCoarseWindow coarse steps either side.
constexpr std::size_t kCoarseMinima = 20;
constexpr double kCoarseWindow = 2;

// The coarse search's work, frequencies times measures, at most: some
// 0.3 s on one core. The default range's shortest period is raised as far
// as needed to keep within it; a range given that asks for more is refused.
constexpr double kMostCoarseWork = 4e7;

// The default range: from the shortest period the sampling shows,
// kGapsARevolution times the median interval between successive distinct
// epochs (a period under twice the interval is not sampled: evenly spaced
// measures show an alias of any at twice it, and clustered ones, as real
// measures come, show short periods within their clusters), to
// kLongestSearchedSpan times the span (a quarter of a revolution seen),
// the shortest no longer than a third of the span and no shorter than the
// solver takes (core::kShortestPeriod).
constexpr double kGapsARevolution = 2.5;
constexpr double kLongestSearchedSpan = 4;
PeriodRange defaultPeriods(const std::vector<Point>& points);

// The periods below which the coarse search replaces the grid of nodes: a
// third of the span (three revolutions among the measures), from which
// the grid's periods come close enough in frequency to cost little.
constexpr double kCoarseBelowSpan = 1.0 / 3;

// The coarse frequencies' work of a range (frequencies × points), 0 where
// it has none below kCoarseBelowSpan of the span.
double coarseWork(const PeriodRange& range, core::Real span, std::size_t points);

// The shortest period whose coarse search keeps within kMostCoarseWork for
// the points over span.
double shortestWithinWork(core::Real span, std::size_t points);

// The periods of the best minima of the coarse search over the range's
// periods below kCoarseBelowSpan of the span (at most kCoarseMinima, the
// best first), the frequencies shared out among threads; none where the
// range has none there.
std::vector<double> coarseMinima(const std::vector<Point>& points, core::Real first, core::Real span,
                                 const PeriodRange& range, unsigned threads);

}  // namespace fitting
