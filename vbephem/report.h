// The printed ephemeris: a header naming the star with its elements and
// coordinates, then one line per epoch, the lines grouped in fives.
#pragma once

#include "vbephem/request.h"

namespace vbephem {

// The sixteen header lines.
void printReportHeader(const EphemerisRequest& request);
// Starts a new series of lines: the next line opens the first group.
void resetLineCount();
// One report line, after an empty line when it opens a group of five.
void printReportLine(const core::EphemerisPoint& point);

}  // namespace vbephem
