#include "app/catalogue_forms.h"

#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/driver.h"
#include "app/numbers.h"
#include "app/output.h"
#include "app/run_end.h"
#include "catalogue/catalogue.h"
#include "dbase/record_listing.h"
#include "dbase/table.h"
#include "dbase/table_search.h"

namespace catalogueForms {
namespace {

constexpr std::size_t kAdsPrefixLength = 3;
constexpr std::size_t kAdsNumberLength = 5;  // the ADS field holds at most five characters

// The record-number form: the catalogue opened here, the record read by its
// number, the coordinates taken from it.
void openRecord(EphemerisRequest& request) {
  if (!dbase::openTableOnPath(dbase::searchDirectories, catalogue::kCatalogueFileName))
    run::refuse(catalogue::foundNowhereLine());
  if (!dbase::readRecord(request.recordNumber))
    run::refuse("There is no record " + std::to_string(request.recordNumber) + " in Dblstars.dbf!");
  request.ra = catalogue::coordinate(catalogue::field::ALPHA);
  request.dec = catalogue::coordinate(catalogue::field::DELTA);
}

bool findStar(text::ShortString& key, EphemerisRequest& request) {
  return catalogue::findCatalogueStar(key, request.ra, request.dec, request.recordNumber);
}

// The key form: "ADS" and a number in any letter case, a request for the
// usage screen, or a name.
void findByKey(const text::ShortString& parameter, EphemerisRequest& request) {
  const std::string_view text = parameter.view();
  if (text.size() >= kAdsPrefixLength &&
      dbase::adjustText(text.substr(0, kAdsPrefixLength), dbase::kCapitals).view() == "ADS") {
    text::ShortString key(text.substr(kAdsPrefixLength, kAdsNumberLength));
    // The published text, kept on purpose: no blank after "number".
    if (!findStar(key, request)) run::refuse("The ADS number" + key.str() + " not found!");
    return;
  }
  if (text.find('?') != std::string_view::npos || text.find("-h") != std::string_view::npos)
    driver::printUsage();
  text::ShortString key = parameter;
  if (!findStar(key, request)) run::refuse(key.str() + " not found!");
}

// The star's designation: its ADS text as stored, or its NAME when that is
// blank, cut to the label's length.
text::ShortString starLabel() {
  const auto stored = [](catalogue::Field field) {
    const text::ShortString& text = dbase::fieldTexts()[dbase::fieldNumber(field.name())];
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
  const text::ShortString text = dbase::fieldValue(field.name(), dbase::kTrimBoth);
  const auto reading = numbers::parseReal(text.view());
  if (!reading.ok() && !text.empty())
    run::refuse("Field " + std::string(field.name()) + " of record " + std::to_string(recordNumber) + ": " +
                text.str() + " is no number, but should be!");
  return reading.value;
}

}  // namespace

void fetchFromCatalogue(EphemerisRequest& request) {
  const text::ShortString parameter = commandLine::parameter(1);
  const auto number = numbers::parseUnsigned(parameter.view());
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
  output::endLine();
  output::endLine();
  dbase::printWholeRecord(request.recordNumber);
  output::endLine();
  dbase::closeTable();
}

}  // namespace catalogueForms
