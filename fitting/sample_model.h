// What a sampler asks of the model, many epochs at a time: the places of
// the unit orbit (for the Thiele-Innes step) and the χ² of a whole orbit.
// These two functions are the seam where a faster model goes in; today
// they take a Kepler equation of their own in double precision and the
// visual model.
#pragma once

#include <span>

#include "core/orbit.h"
#include "fitting/problem.h"

namespace fitting {

// The eccentric anomaly E (radians, −π to π) of the mean anomaly M
// (radians) at e below 1, in double precision: the solver's own within
// 1e-12.
double eccentricAnomalyFast(double meanAnomaly, double eccentricity);

// X = cos E − e and Y = √(1 − e²) sin E of the orbit (P, T0, e) at each
// epoch, into X and Y (as many as the epochs).
void unitOrbit(std::span<const double> epochs, double period, double periastronTime, double eccentricity,
               std::span<double> X, std::span<double> Y);

// χ² of the orbit against the problem's points: the sum of the visual
// model's squared whitened residuals (visual_model.h), with the solver's
// own places.
double chiSquareOf(const Problem& problem, const core::OrbitalElements& elements);

// The same χ² in double precision from the Thiele-Innes form and
// unitOrbit, for a sampler's many evaluations; X and Y are room for the
// points' unit orbit.
double fastChiSquareOf(const Problem& problem, const core::OrbitalElements& elements, std::span<double> X,
                       std::span<double> Y);

// χ² of the orbit and its velocity values (K1, K2, γ and the offsets, in
// the order of layoutOf: combined_model.h) against the problem's radial
// velocities, with the solver's own anomalies (radial_velocity.h).
double velocityChiSquareOf(const Problem& problem, const core::OrbitalElements& elements, const double* velocity);

// The same in double precision from solveKepler's anomalies, for a
// sampler's many evaluations.
double fastVelocityChiSquareOf(const Problem& problem, const core::OrbitalElements& elements, const double* velocity);

}  // namespace fitting
