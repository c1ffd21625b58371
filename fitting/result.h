// What a fit gives: the fitted orbit, its seven elements with their errors,
// covariance and correlations, the fit's summaries (χ², ν, the RMS of
// O − C) and warnings; or why no orbit was fitted.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "catalogue/orbit_value.h"
#include "core/elements.h"
#include "core/orbit.h"
#include "core/position_errors.h"

namespace fitting {

struct PeriodRange {
  double shortest = 0, longest = 0;  // years
};

// The loss of a measure's residual: plain least squares (its square), or a
// loss that weighs large residuals less (fitting/loss.h).
enum class LossKind { kLeastSquares, kHuber, kCauchy };

// An eccentricity the fit drives to this or beyond is no orbit the measures
// determine (the solver's Kepler iteration and the elements' errors lose
// their meaning on the way to a parabola): refused.
constexpr double kHighestEccentricity = 0.99;

// Warnings of a fitted inclination: within kFaceOnTolerance (or twice its
// σ) of 0° or 180°, the orbit is seen nearly face-on and Ω and ω are fixed
// only as their sum (or difference); within kEdgeOnTolerance (or twice its
// σ) of 90°, it is seen edge-on, the companion moves to and fro along a
// line and θ takes two values only.
constexpr double kFaceOnTolerance = 5, kEdgeOnTolerance = 1;  // degrees

struct FittedOrbit {
  core::OrbitalElements elements;
  core::ElementValues errors{};  // 1σ, each in its element's unit, in the order of core::kElements
  core::ElementCovariance covariance{}, correlation{};
  std::size_t count = 0;    // N, the measures used
  std::size_t freedom = 0;  // ν = 2N − the elements fitted: each measure gives two numbers
  // The elements held at the start's values (in the order of
  // core::kElements): their errors, covariances and correlations are 0.
  std::array<bool, core::kElementCount> fixed{};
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
  std::size_t nodes = 0;                // the nodes of the grid searched (none for a refinement)
  LossKind loss = LossKind::kLeastSquares;
  double lossSum = 0;  // Σ of the losses (χ² for least squares), in χ²'s units
  bool faceOn = false, edgeOn = false;  // the inclination's warnings (kFaceOnTolerance, kEdgeOnTolerance)
  bool periodBeyondSpan = false;  // P exceeds the span: less than one revolution was seen
  bool periodAtSearchEdge = false;  // the best node of the grid lay at an end of the range
  // Measures the first orbit flagged as flips or outliers where they were
  // too many to be that (more than kMostHandledShare of them): none was
  // corrected or left out, as the orbit rather fits them poorly.
  std::size_t unhandledFlags = 0;

  // The errors as the uncertainties of the elements (each given).
  core::ElementUncertainties uncertainties() const;
};

// A fitted orbit as an orbit value, of the pair identity names, at place
// where one is known: its elements with their errors and covariance,
// referred to the equinox of the measures' position angles, its reference
// "fit".
catalogue::OrbitValue orbitValueOf(const FittedOrbit& orbit, catalogue::Identity identity,
                                   std::optional<catalogue::SkyPlace> place);

struct FitFailure {
  enum Why {
    kTooFewMeasures,    // fewer than kFewestMeasures used measures (count)
    kBadPeriodRange,    // the range is no finite 0 < shortest < longest, or below core::kShortestPeriod
    kSearchTooWide,     // the range asks for more than kMostGridPeriods periods of the grid
    kNoSpan,            // the measures span less than kShortestSpan (span), or no time at all
    kNoMotion,          // every measure gives the same place (kSamePlace)
    kEccentricity,      // the fit drove e to kHighestEccentricity or beyond (eccentricity)
    kUndetermined,      // the elements are not fixed by the measures: no finite fit or covariance
    kFixedWithoutStart,  // elements held fixed without a start to hold them at
    kPeriodLeft,        // every refinement took the period out of the range searched (searched)
  } why = kUndetermined;
  std::size_t count = 0;
  double eccentricity = 0;
  // The periods of the grid, where the fit searched one (kEccentricity,
  // kUndetermined): the orbit may lie outside them.
  std::optional<PeriodRange> searched;
  double span = 0;  // last epoch − first, years (kNoSpan)
};

struct FitOutcome {
  std::optional<FittedOrbit> orbit;
  std::optional<FitFailure> failure;  // exactly one of the two
  // The evaluations of the residuals and of their Jacobian the refinement
  // took, over every start and pass: the fit's work beside the grid's.
  std::size_t evaluations = 0;
};

}  // namespace fitting
