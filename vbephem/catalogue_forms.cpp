#include "vbephem/catalogue_forms.h"

#include <string>
#include <string_view>

#include "vbephem/command_line.h"
#include "vbephem/driver.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "vbephem/output.h"
#include "vbephem/run_end.h"
#include "vbephem/catalogue_lookup.h"
#include "vbephem/record_listing.h"
#include "vbephem/table_reader.h"
#include "vbephem/table_search.h"

namespace vbephem {
namespace {

constexpr std::size_t kAdsPrefixLength = 3;
constexpr std::size_t kAdsNumberLength = 5;  // the ADS field holds at most five characters

// The record-number form: the catalogue opened here, the record read by its
// number, the coordinates taken from it.
void openRecord(EphemerisRequest& request) {
  if (!openTableOnPath(searchDirectories, catalogue::kCatalogueFileName))
    refuse(foundNowhereLine());
  if (!readRecord(request.recordNumber))
    refuse("There is no record " + std::to_string(request.recordNumber) + " in Dblstars.dbf!");
  request.ra = coordinate(catalogue::field::ALPHA);
  request.dec = coordinate(catalogue::field::DELTA);
}

bool findStar(text::ShortString& key, EphemerisRequest& request) {
  return findCatalogueStar(key, request.ra, request.dec, request.recordNumber);
}

// The key form: "ADS" and a number in any letter case, a request for the
// usage screen, or a name.
void findByKey(const text::ShortString& parameter, EphemerisRequest& request) {
  const std::string_view text = parameter.view();
  if (text.size() >= kAdsPrefixLength &&
      dbase::adjustText(text.substr(0, kAdsPrefixLength), dbase::kCapitals).view() == "ADS") {
    text::ShortString key(text.substr(kAdsPrefixLength, kAdsNumberLength));
    // The published text, kept on purpose: no blank after "number".
    if (!findStar(key, request)) refuse("The ADS number" + key.str() + " not found!");
    return;
  }
  if (text.find('?') != std::string_view::npos || text.find("-h") != std::string_view::npos)
    printUsage();
  text::ShortString key = parameter;
  if (!findStar(key, request)) refuse(key.str() + " not found!");
}

// The star's designation: its ADS text as stored, or its NAME when that is
// blank, cut to the label's length.
text::ShortString starLabel() {
  const auto stored = [](catalogue::Field field) {
    const text::ShortString& text = fieldTexts()[fieldNumber(field.name())];
    return text::ShortString(text.view().substr(0, kStarLabelLength));
  };
  const text::ShortString ads = stored(catalogue::field::ADS);
  return dbase::adjustText(ads, dbase::kTrimBoth).empty() ? stored(catalogue::field::NAME) : ads;
}

// An orbital element of the current record: blank reads as 0, as stored
// tables rely on (a circular orbit's LNGPER); any other text that is no
// number (an overflow mark such as ********, stray letters) ends the run, so
// that no ephemeris is made from an element the table does not hold.
double element(catalogue::Field field, std::uint16_t recordNumber) {
  const text::ShortString text = fieldValue(field.name(), dbase::kTrimBoth);
  const auto reading = text::parseReal(text.view());
  if (!reading.ok() && !text.empty())
    refuse("Field " + std::string(field.name()) + " of record " + std::to_string(recordNumber) + ": " +
                text.str() + " is no number, but should be!");
  return reading.value;
}

}  // namespace

void fetchFromCatalogue(EphemerisRequest& request) {
  const text::ShortString parameter = commandLineParameter(1);
  const auto number = text::parseUnsigned(parameter.view());
  request.recordNumber = number.ok() ? static_cast<std::uint16_t>(number.value & 0xFFFF) : 0;
  if (request.recordNumber != 0) {
    openRecord(request);
  } else {
    findByKey(parameter, request);
  }
  request.starLabel = starLabel();
  namespace f = catalogue::field;
  const auto read = [&request](catalogue::Field field) { return element(field, request.recordNumber); };
  request.elements = {read(f::PERIOD_Y), read(f::PERIAS_T), read(f::ECCEN), read(f::SEMIAX),
                      read(f::INCLIN),   read(f::NODE),     read(f::LNGPER)};
  request.listRecord = request.recordNumber > 0;
}

void closeCatalogueRun(const EphemerisRequest& request) {
  endLine();
  endLine();
  printWholeRecord(request.recordNumber);
  endLine();
  closeTable();
}

}  // namespace vbephem
