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

double element(catalogue::Field field) {
  return numbers::parseReal(dbase::fieldValue(field.name(), dbase::kTrimBoth).view()).value;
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
  request.elements = {element(f::PERIOD_Y), element(f::PERIAS_T), element(f::ECCEN), element(f::SEMIAX),
                      element(f::INCLIN),   element(f::NODE),     element(f::LNGPER)};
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
