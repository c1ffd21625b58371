// An observer's place on the Earth, as a plan of the night takes it.
#pragma once

#include <string>
#include <string_view>

namespace sky {

// A place on the WGS 84 ellipsoid: geodetic latitude and longitude in
// degrees (north and east positive), height above the ellipsoid in metres.
struct Site {
  double latitude = 0, longitude = 0, height = 0;
};

// The heights a site may have: from below the shore of the Dead Sea
// (-430 m) to above the top of Everest (8849 m).
constexpr double kLowestHeight = -500, kHighestHeight = 9000;

// A site read from its text, or why it is none.
struct SiteReading {
  Site site;
  std::string error;  // empty when the text was read
  bool offEarth = false;  // the text gave numbers, but no place on Earth
  bool ok() const { return error.empty(); }
};

// Reads "LAT,LON" or "LAT,LON,HEIGHT": decimal degrees (text::parseReal)
// with north and east positive, the height in metres (0 when not given).
// Refused: another shape, a piece that is no number, a latitude beyond
// ±90°, a longitude beyond ±180° and a height outside kLowestHeight to
// kHighestHeight.
SiteReading parseSite(std::string_view text);

}  // namespace sky
