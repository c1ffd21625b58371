/*
 * Finds a star by reading the table from record 1 upwards and comparing one field's text with the
 * key. The key is first brought into the field's layout, and its kind decides which field is
 * compared. The table reader holds the current record between calls, so coordinate reads whichever
 * record the scan stopped on.
 */
#include "vbephem/catalogue_lookup.h"

#include <cstring>

#include "catalogue/catalogue.h"
#include "text/number_reading.h"
#include "vbephem/output.h"
#include "vbephem/table_reader.h"
#include "vbephem/table_search.h"

namespace vbephem {
namespace {

constexpr std::uint8_t kNumberKeyWidth = 5;

// The first key.size() bytes of text equal the key.
bool beginsWith(const text::ShortString& text, const text::ShortString& key) {
  // An empty key fits any text; the size test keeps memcmp within the text's length.
  return text.size() >= key.size() && std::memcmp(text.bytes.data(), key.bytes.data(), key.size()) == 0;
}

}  // namespace

std::string foundNowhereLine() {
  return "Dblstars.dbf found nowhere in directories .\\;" + std::string(searchDirectories) + "!";
}

double coordinate(catalogue::Field field) {
  return catalogue::coordinateDegrees(fieldValue(field.name(), dbase::kTrimLeading).view());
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
  if (!openTableOnPath(searchDirectories, catalogue::kCatalogueFileName)) {
    // openTableOnPath has already written its own message, so this is a further line.
    writeBytes(foundNowhereLine());
    endLine();
    return false;
  }
  const bool numberKey = text::parseUnsigned(key.view()).ok();
  if (numberKey) {
    // Key 123 becomes two blanks and 123, so it cannot match a text beginning 12345.
    key = justifyText(key, ' ', kNumberKeyWidth, kRightAligned);
  } else {
    for (std::size_t i = 0; i < key.size(); ++i)
      if (key[i] == '_') key[i] = ' ';
  }
  const std::uint8_t compared = fieldNumber((numberKey ? catalogue::field::ADS : catalogue::field::NAME).name());
  // The record number is 16 bits wide: after 65535 it wraps to 0, which no
  // table has, so the scan ends there.
  for (;; ++recordNumber) {
    // Past the last record the lookup fails with ra and dec still 0 and the table still open.
    if (!readRecord(recordNumber)) return false;
    if (beginsWith(fieldTexts()[compared], key)) break;
  }
  ra = coordinate(catalogue::field::ALPHA);
  dec = coordinate(catalogue::field::DELTA);
  return true;
}

}  // namespace vbephem
