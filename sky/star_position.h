// The place of a star's companion at an epoch, its position angle for the
// equinox of the orbit's elements or for the equinox of date.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/orbit.h"
#include "core/solver.h"
#include "sky/epoch.h"

namespace sky {

enum class Equinox {
  kOrbit,  // θ as the elements give it, as vbephem prints it
  kDate,   // θ precessed from the orbit's equinox to the epoch (precession.h)
};

// What stays the same at every epoch of a run.
struct StarEphemeris {
  core::PreparedOrbit orbit;
  Equinox equinox = Equinox::kOrbit;
  double ra = 0, dec = 0;      // degrees
  double orbitEquinox = 2000;  // the year the elements refer to, as EQUINOX names it (sky::equinoxEpoch)
};

// ρ and θ at epoch t.
core::EphemerisPoint positionAt(const StarEphemeris& star, double t);

// positionAt at each of the epochs, into points (of the same size): the
// same values, the orbit's places computed several epochs side by side.
void positionsAt(const StarEphemeris& star, std::span<const double> epochs, std::span<core::EphemerisPoint> points);

// Whether p can be given: ρ and θ are finite numbers (an orbit's numbers may
// overflow at some epochs).
bool isFinitePlace(const core::EphemerisPoint& p);

// Whether θ at epoch t can be given: for the equinox of date the star must
// lie farther than kPoleDistanceLimit from the pole of the orbit's equinox
// and of t; always for kOrbit.
bool precessionHolds(const StarEphemeris& star, double t);

// The first epoch of an ephemeris found at which the precession does not
// hold, or none. An interval is not tried epoch by epoch: the star's
// distance from the pole changes by at most kPoleDrift a year, so a part of
// the interval whose ends lie far enough from the pole is passed over whole.
std::optional<double> precessionFailsAt(const StarEphemeris& star, const Epochs& epochs);

// Degrees a year by which a star's distance from the pole of date may
// change at most: the general precession (50.3" a year) times the sine of
// the obliquity (at most 24.5° over the epochs' range) is 20.9"; with room.
constexpr double kPoleDrift = 25.0 / 3600;

// Why the place at epoch t cannot be given: it is no finite number.
std::string notFiniteText(double t);

// Why θ of the star at epoch t cannot be given for the equinox of date: how
// near the pole it lies then (or at the orbit's equinox, where that is
// what fails), without the remedy, which the caller names.
std::string precessionFailureText(const StarEphemeris& star, double t);

}  // namespace sky
