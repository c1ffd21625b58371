// vbephem's lookup of a star in its catalogue dblstars.dbf (the fields in
// catalogue/schema.h) by its ADS number or by its name: the first record
// whose ADS or NAME text begins with the key, byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "text/short_string.h"
#include "catalogue/schema.h"

namespace vbephem {

// The line written when the catalogue cannot be opened anywhere.
std::string foundNowhereLine();

// A coordinate field (ALPHA or DELTA) of the current record in degrees: its
// text with the leading blanks removed, read as a real number (0 when it is
// none), divided by 1000.
double coordinate(catalogue::Field field);

// Finds the first record whose ADS field (for a key that is an unsigned whole
// number) or NAME field (any other key) begins with the key, byte for byte.
// The key is changed in place: a number is right-aligned to five characters
// with blanks, a name has its underscores turned into blanks. On success the
// table stays open with the star's record current, ra and dec are in degrees
// and recordNumber is the record's number. When the table cannot be opened
// the lookup says so in a line of its own.
bool findCatalogueStar(text::ShortString& key, double& ra, double& dec,
                       std::uint16_t& recordNumber);

// The justifications of justifyText; any other value leaves the text as it is.
enum Justification : std::uint8_t { kRightAligned = 1 };

// text right-aligned to width with fill when justification is kRightAligned
// and it is shorter; otherwise text unchanged.
text::ShortString justifyText(const text::ShortString& text, char fill, std::uint8_t width,
                              std::uint8_t justification);

}  // namespace vbephem
