// A fit's problem: the used measures of a pair as points in the plane of
// the sky, each with the weights of its residual along the radius and
// across it, and the elements the fit holds fixed.
//
// A fit of seven elements to fewer than kFewestMeasures measures, to
// measures over less than kShortestSpan, or to measures that all give one
// place, is refused before any orbit is sought (whyNoFit).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/elements.h"
#include "core/extended_real.h"
#include "core/solver.h"
#include "fitting/result.h"
#include "fitting/velocity_points.h"
#include "measures/measures.h"

namespace fitting {

// A measure gives two numbers, θ and ρ, but a fit of seven elements to
// fewer than eight measures fixes nothing worth the name: fewer are refused.
constexpr std::size_t kFewestMeasures = 8;
// Measures over a shorter span fix no period: a third of the span, three
// revolutions among them, is shorter than any period the solver takes
// (core::kShortestPeriod). Some 95 seconds.
constexpr double kShortestSpan = 3 * core::kShortestPeriod;
// Measures whose places (ρ cos θ, ρ sin θ) all lie within this share of
// the widest ρ of one another show no motion: no orbit is fitted to one
// place. (Two places a measures file tells apart differ by far more: its
// digits, some 1e-7 of ρ at their finest.)
constexpr double kSamePlace = 1e-9;

// A used measure as the fit takes it: its place in the plane of the sky and
// the weights of its residual along the radius (ρ) and across it (θ).
struct Point {
  double t = 0;
  core::Real x = 0, y = 0;  // ρ cos θ, ρ sin θ
  core::Real cosTheta = 0, sinTheta = 0;
  core::Real radial = 0, tangential = 0;  // the weights, 1/σ² (times the row's weight)
  double theta = 0, rho = 0;
};

// Which of the seven elements (in the order of core::kElements) the fit
// holds at the value it starts from.
using FixedElements = std::array<bool, core::kElementCount>;

// The elements FixedElements holds fixed, counted.
std::size_t fixedCount(const FixedElements& fixed);

// The elements named in names, parted by commas, as the elements' table
// names them (P, T0, e, a, i, node, omega) or by their symbols, each at
// most once and not all seven; nothing where they are not, with why in
// problem (the names given quoted: "P,x": "x" is none of the elements ...).
std::optional<FixedElements> fixedElementsNamed(std::string_view names, std::string& problem);

// A refinement whose period leaves the range its starts were searched in
// by more than this factor has run away from every node of the grid: it is
// abandoned at once.
constexpr double kPeriodMargin = 1.5;

struct Problem {
  std::vector<Point> points;
  bool scaled = false;  // weights alone (not every measure gives both errors): the covariance is scaled by χ²/ν
  FixedElements fixed{};
  VelocityPoints velocities;  // radial velocities fitted beside the points (combined_model.h)
  // The periods the starts were searched in (none from a start given): a
  // refinement whose P leaves them by more than kPeriodMargin is abandoned.
  std::optional<PeriodRange> periods;
  // The points with each one's weights multiplied by its factor.
  Problem reweighted(const std::vector<core::Real>& factors) const;
};

// The used measures as points: weighted by 1/σ² along and across the
// radius where every used measure gives both σθ and σρ (across it σθ
// turned to a length, ρ σθ), else by their rows' weights alone (1 where
// none), the covariance then scaled.
Problem problemOf(const std::vector<measures::Measure>& measures);

// Why the points fix no orbit before any is sought: too few of them, too
// short a span of their epochs (kShortestSpan), or one place for all.
std::optional<FitFailure> whyNoFit(const std::vector<Point>& points);

}  // namespace fitting
