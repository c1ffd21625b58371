// The precession of a position angle: a pair's position angle measured
// against the north of one equinox differs from the angle against the north
// of another by the turn of the meridians between them.
#pragma once

#include <optional>
#include <string_view>

namespace sky {

// Degrees a year: the precession in right ascension, 20.05" a year, as it
// turns the north direction at a star.
constexpr long double kPositionAngleRate = 0.00557L;

// The equinox of elements whose EQUINOX is blank, as the catalogue's own
// ephemerides take it.
constexpr double kBlankEquinox = 2000;

// The years an EQUINOX may be; beyond them the text is a fault of the record
// ("1e30"), not an equinox.
constexpr double kEarliestEquinox = 1000, kLatestEquinox = 3000;

// The equinox the elements of a catalogue orbit refer to, from its EQUINOX
// text (blanks around it ignored): kBlankEquinox when the text is blank;
// nothing when it is no number or one outside kEarliestEquinox to
// kLatestEquinox.
std::optional<double> equinoxYear(std::string_view text);

// Δθ = 0.00557° · sin α · sec δ · (to − from), in degrees: what turns a
// position angle for the equinox from into one for the equinox to (decimal
// years; the equinox of date is the epoch itself). ra and dec are the star's
// right ascension and declination in degrees. A first-order formula: good to
// a few hundredths of a degree over a century away from the poles, and
// growing without bound at them. Turned back, the shift is the same number
// with the other sign, to the last bit.
double positionAngleShift(double ra, double dec, double from, double to);

// The largest shift, in degrees either way, that the first-order formula is
// taken to give. Over a century (0.557° · sec δ a century at sin α = ±1) it
// allows |δ| up to about 86.8°; at δ = 89.99° the formula would give 3191°.
constexpr double kMostShift = 10;

// Whether a shift of positionAngleShift holds: a finite number of at most
// kMostShift degrees either way (sec δ is infinite at δ = ±90°).
bool shiftHolds(double shift);

// theta + shift brought into [0°, 360°] by whole turns; a theta of 360 that
// is not moved stays 360, as the solver gives it.
double shiftedPositionAngle(double theta, double shift);

// A position angle theta for the equinox from, turned to the equinox to:
// theta shifted by positionAngleShift. The one precession of the programs,
// from an orbit's equinox to the date of an epoch and from the date of a
// measure back to the orbit's equinox.
double precessedPositionAngle(double theta, double ra, double dec, double from, double to);

}  // namespace sky
