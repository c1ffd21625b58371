// The radial velocities of the two components of a pair from its orbit.
//
// Conventions (the fit's output and vborbit(1) say them too):
// - A velocity is positive receding from the observer.
// - The elements are those of the secondary B about the primary A, as a
//   visual orbit gives them: ω is B's (ω_B); the primary's, the
//   spectroscopic convention, is ω_A = ω_B + 180°.
// - The ascending node Ω is the node at which B recedes from the observer:
//   the distance of B behind A is z = r sin(ν + ω_B) sin i, and with
//   velocities the node is fixed in 0-360°.
// - K1 and K2 (km/s) are the semi-amplitudes of A and B, not below 0:
//     V_A = γ − K1 (cos(ν + ω_B) + e cos ω_B)
//     V_B = γ + K2 (cos(ν + ω_B) + e cos ω_B)
//   (the same as γ + K1 (cos(ν + ω_A) + e cos ω_A) for A), γ the systemic
//   velocity, plus the offset of the velocity's instrument.
#pragma once

#include <string>
#include <vector>

#include "core/extended_real.h"
#include "core/orbit.h"
#include "measures/measures.h"

namespace fitting {

// The velocity part of an orbit: the semi-amplitudes of A and B (0 where
// that component has no velocities), the systemic velocity, and the offset
// of each instrument after the first (whose velocities define γ), km/s.
struct VelocityElements {
  double k1 = 0, k2 = 0, gamma = 0;
  bool hasA = false, hasB = false;  // which semi-amplitudes were fitted
  std::vector<std::string> instruments;  // the labels, the first the reference (perhaps empty)
  std::vector<double> offsets;           // of instruments[1], instruments[2], ...
};

// cos(ν + ω) + e cos ω of the elements at epoch t (Besselian year), and its
// derivatives by P (per year), T0 (per year), e and ω (per degree), where
// the true anomaly ν comes from the solver's eccentric anomaly.
struct VelocityShape {
  core::Real value = 0;
  core::Real byPeriod = 0, byPeriastronTime = 0, byEccentricity = 0, byOmega = 0;
};
VelocityShape velocityShape(const core::OrbitalElements& elements, double t);

struct ComponentVelocities {
  double a = 0, b = 0;  // km/s, without any instrument's offset
};
// V_A and V_B at epoch t.
ComponentVelocities velocitiesAt(const core::OrbitalElements& elements, const VelocityElements& v, double t);

// The velocity of a component measured with an instrument at t: V_A or
// V_B plus the instrument's offset (none for the first or an instrument
// the orbit does not know).
double velocityOf(const core::OrbitalElements& elements, const VelocityElements& v, measures::Component component,
                  const std::string& instrument, double t);

// A velocity against the orbit: observed, computed and O − C, km/s.
struct VelocityResidual {
  const measures::Velocity* velocity = nullptr;
  double computed = 0, residual = 0;
  double phase = 0;  // (t − T0)/P within one revolution, from 0
};
std::vector<VelocityResidual> velocityResiduals(const core::OrbitalElements& elements, const VelocityElements& v,
                                                const std::vector<measures::Velocity>& velocities);

}  // namespace fitting
