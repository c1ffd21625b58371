// The precession of a position angle: a pair's position angle measured
// against the north of one equinox differs from the angle against the north
// of another by the turn of the meridians between them. The sky is turned
// by ERFA's precession matrices, rigorously: no first-order formula.
#pragma once

#include "sky/equinox.h"

namespace sky {

// Where the IAU 2006 precession (ERFA pmat06, the frame bias included) is
// used: from the year 1000 to 3000, where its polynomials hold. Beyond, up
// to the epochs' limits of ±100000, the long-term precession of Vondrák,
// Capitaine and Wallace (2011; ERFA ltpb), which agrees with it to a few
// milliarcseconds around J2000 and stays valid for 200 000 years.
constexpr double kIau2006From = 1000, kIau2006To = 3000;

// A position angle needs a north: within this angle of a celestial pole
// (one arcsecond, in degrees) it is refused. There a tenth of an arcsecond
// in the star's place, as the catalogue gives it, turns the north by
// several degrees.
constexpr double kPoleDistanceLimit = 1.0 / 3600;

// The Besselian year of the equinox an orbit's EQUINOX names: from 1984,
// when the IAU's Julian epochs came into use, a Julian year (2000 is
// J2000.0, B2000.0012775); before, the Besselian year itself (1950 is
// B1950.0, 1900 B1900.0).
constexpr double kFirstJulianEquinox = 1984;
double equinoxEpoch(double equinoxYear);

// The distance in degrees of the star at J2000 right ascension ra and
// declination dec (degrees) from the nearer celestial pole of the mean
// equator of epoch t (a Besselian year).
double poleDistance(double ra, double dec, double t);

// Whether a position angle can be turned between the equinoxes from and to:
// the star lies farther than kPoleDistanceLimit from the pole of both.
bool precessionHolds(double ra, double dec, double from, double to);

// A position angle theta (degrees) against the north of the mean equator
// and equinox of the Besselian year from, turned to the mean equator and
// equinox of the year to, for the star at J2000 right ascension ra and
// declination dec (degrees; the catalogue's place, its proper motion left
// out). The star's direction and a point displaced from it along theta are
// both rotated from one equator to the other, and theta is read again
// between them (ERFA pap). The one precession of the programs: from an
// orbit's equinox to the date of an epoch, and from the date of a measure
// back to the orbit's equinox. theta itself where from equals to; else in
// [0°, 360°).
double precessedPositionAngle(double theta, double ra, double dec, double from, double to);

// precessedPositionAngle for one star and equinox from and many epochs: what
// depends on from alone (the star's direction in its frame, north and east
// there, the rotation out of it) worked out once. to gives the very value
// precessedPositionAngle gives.
class PositionAngleTurn {
 public:
  PositionAngleTurn(double ra, double dec, double from);
  double to(double theta, double to) const;

 private:
  double from_;
  double back_[3][3];  // from the frame of from to the ICRS
  double star_[3];
  long double north_[3], east_[3];
};

}  // namespace sky
