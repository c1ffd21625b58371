// An orbit as the solver takes it, one evaluation of it, and the published
// or fitted uncertainty of each element.
#pragma once

#include <optional>

namespace core {

// The seven classical elements of a visual binary.
struct OrbitalElements {
  double period = 0;               // P, years
  double periastronTime = 0;       // T0, decimal year
  double eccentricity = 0;         // e
  double semiaxis = 0;             // a, arcseconds
  double inclination = 0;          // i, degrees
  double node = 0;                 // Ω, position angle of the ascending node, degrees
  double periastronLongitude = 0;  // ω, degrees
};

// The uncertainty of each element, in the element's unit; empty where none
// is known (a catalogue that gives none, an orbit not yet fitted).
struct ElementUncertainties {
  std::optional<double> period, periastronTime, eccentricity, semiaxis, inclination, node, periastronLongitude;
};

// One evaluation of the orbit.
struct EphemerisPoint {
  double t = 0;      // epoch, decimal year
  double rho = 0;    // separation, arcseconds, never negative
  double theta = 0;  // position angle, degrees
};

}  // namespace core
