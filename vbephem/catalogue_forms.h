// The short form of the command line, in which parameter 1 picks a star of
// the catalogue dblstars.dbf by record number, ADS number or name.
#pragma once

#include "vbephem/request.h"

namespace vbephem {

// Reads parameter 1 and completes the request from the star's catalogue
// record (elements, coordinates, label, record number), or shows the usage
// screen, or ends the run with a message.
void fetchFromCatalogue(EphemerisRequest& request);

// The closing block of a catalogue run: two empty lines, the listing of the
// star's record, one empty line; then the table is closed.
void closeCatalogueRun(const EphemerisRequest& request);

}  // namespace vbephem
