#include "catalogue/catalogue.h"

#include <cstring>

#include "app/numbers.h"
#include "app/output.h"
#include "dbase/table.h"
#include "dbase/table_search.h"

namespace catalogue {
namespace {

constexpr std::uint8_t kNumberKeyWidth = 5;
constexpr long double kCoordinateDivisor = 1000.0L;  // the table holds 1/1000 degree

// The first key.size() bytes of text equal the key.
bool beginsWith(const text::ShortString& text, const text::ShortString& key) {
  return text.size() >= key.size() && std::memcmp(text.bytes.data(), key.bytes.data(), key.size()) == 0;
}

}  // namespace

std::string foundNowhereLine() {
  return "Dblstars.dbf found nowhere in directories .\\;" + std::string(dbase::searchDirectories) + "!";
}

double coordinate(Field field) {
  const double value = numbers::parseReal(dbase::fieldValue(field.name(), dbase::kTrimLeading).view()).value;
  return static_cast<double>(value / kCoordinateDivisor);
}

text::ShortString justifyText(const text::ShortString& text, char fill, std::uint8_t width,
                              std::uint8_t justification) {
  if (justification != kRightAligned || text.size() >= width) return text;
  text::ShortString justified(std::string(width - text.size(), fill));
  justified.append(text.view());
  return justified;
}

bool findCatalogueStar(text::ShortString& key, double& ra, double& dec, std::uint16_t& recordNumber) {
  recordNumber = 1;
  ra = 0;
  dec = 0;
  if (!dbase::openTableOnPath(dbase::searchDirectories, kCatalogueFileName)) {
    output::writeBytes(foundNowhereLine());
    output::endLine();
    return false;
  }
  const bool numberKey = numbers::parseUnsigned(key.view()).ok();
  if (numberKey) {
    key = justifyText(key, ' ', kNumberKeyWidth, kRightAligned);
  } else {
    for (std::size_t i = 0; i < key.size(); ++i)
      if (key[i] == '_') key[i] = ' ';
  }
  const std::uint8_t compared = dbase::fieldNumber((numberKey ? field::ADS : field::NAME).name());
  // The record number is 16 bits wide: after 65535 it wraps to 0, which no
  // table has, so the scan ends there.
  for (;; ++recordNumber) {
    if (!dbase::readRecord(recordNumber)) return false;
    if (beginsWith(dbase::fieldTexts()[compared], key)) break;
  }
  ra = coordinate(field::ALPHA);
  dec = coordinate(field::DELTA);
  return true;
}

}  // namespace catalogue
