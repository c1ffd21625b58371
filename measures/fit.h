// The seven elements of a visual orbit fitted to one's own measures: a
// global search over the period, the eccentricity and the time of
// periastron, with the four Thiele-Innes constants solved linearly at each
// node of the grid, then Levenberg-Marquardt (Eigen) on all seven elements,
// the residuals taken in the plane of the sky; the covariance of the
// elements, their errors and correlations.
//
// The grid with the linear Thiele-Innes solution at each node is the way of
// Hartkopf, McAlister and Franz (1989); Eigen's
// Levenberg-Marquardt is a port of MINPACK's lmder (Moré, 1978). The model
// places are the solver's own (core::orbitPosition); the Jacobian is
// analytic (core::planeDerivatives). Every sum is carried in long double. Elements, in this order
// wherever they are numbered: P (years), T0 (Besselian year), e, a
// (arcseconds), i, Ω, ω (degrees).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/orbit.h"
#include "measures/measures.h"

namespace measures {

constexpr std::size_t kElementCount = 7;
// A measure gives two numbers, θ and ρ, but a fit of seven elements to
// fewer than eight measures fixes nothing worth the name: fewer are refused.
constexpr std::size_t kFewestMeasures = 8;
// An eccentricity the fit drives to this or beyond is no orbit the measures
// determine (the solver's Kepler iteration and the elements' errors lose
// their meaning on the way to a parabola): refused.
constexpr double kHighestEccentricity = 0.99;
// The periods searched without --period: from a third of the measures'
// span (three revolutions among them) to four times the span (a quarter of
// a revolution seen).
constexpr double kShortestSearchedSpan = 1.0 / 3, kLongestSearchedSpan = 4;

// The most periods the grid takes (the default range takes about 70); a
// range that asks for more is refused, so that a fit's time and memory stay
// bounded.
constexpr std::size_t kMostGridPeriods = 2000;

struct PeriodRange {
  double shortest = 0, longest = 0;  // years
};

using Matrix7 = std::array<std::array<double, kElementCount>, kElementCount>;

struct FittedOrbit {
  core::OrbitalElements elements;
  std::array<double, kElementCount> errors{};  // 1σ, each in its element's unit
  Matrix7 covariance{}, correlation{};
  std::size_t count = 0;    // N, the measures used
  std::size_t freedom = 0;  // ν = 2N − 7: each measure gives two numbers
  double chiSquare = 0;     // Σ of the squared residuals over their σ² (or times the weights)
  double reducedChiSquare = 0;  // χ²/ν
  // Not every measure gives both sigma_theta and sigma_rho: the residuals
  // are weighted by the weights alone and the covariance is scaled by χ²/ν.
  bool errorsScaled = false;
  // Ω was brought into 0-180° and ω turned by 180° with it: the measures
  // alone cannot tell the ascending node from the descending one.
  bool nodeTurned = false;
  double rmsTheta = 0, rmsRho = 0;  // of O − C, degrees and arcseconds, unweighted
  double span = 0;                  // last epoch − first, years
  std::optional<PeriodRange> searched;  // the periods of the grid (none for a refinement)
  bool periodBeyondSpan = false;  // P exceeds the span: less than one revolution was seen
  bool periodAtSearchEdge = false;  // the best node of the grid lay at an end of the range
};

struct FitFailure {
  enum Why {
    kTooFewMeasures,    // fewer than kFewestMeasures used measures (count)
    kBadPeriodRange,    // the range is no finite 0 < shortest < longest, or below core::kShortestPeriod
    kSearchTooWide,     // the range asks for more than kMostGridPeriods periods of the grid
    kNoSpan,            // every measure has the same epoch
    kEccentricity,      // the fit drove e to kHighestEccentricity or beyond (eccentricity)
    kUndetermined,      // the elements are not fixed by the measures: no finite fit or covariance
  } why = kUndetermined;
  std::size_t count = 0;
  double eccentricity = 0;
};

struct FitOutcome {
  std::optional<FittedOrbit> orbit;
  std::optional<FitFailure> failure;  // exactly one of the two
};

// The orbit fitted to the used measures without a starting orbit: the
// grid over periods (periods, else kShortestSearchedSpan to
// kLongestSearchedSpan times the span), eccentricities and times of
// periastron, then the refinement from its best distinct nodes.
FitOutcome fitOrbit(const std::vector<Measure>& measures, const std::optional<PeriodRange>& periods = std::nullopt);

// The refinement alone, from start.
FitOutcome refineOrbit(const std::vector<Measure>& measures, const core::OrbitalElements& start);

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

}  // namespace measures
