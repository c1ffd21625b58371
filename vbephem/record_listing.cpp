/*
 * Lists the table reader's current record, so a record must have been read and the table must
 * still be open.
 */
#include "vbephem/record_listing.h"

#include <string>
#include <string_view>

#include "vbephem/output.h"
#include "vbephem/table_reader.h"

namespace vbephem {
namespace {

// text, one blank, and blanks up to width when text is narrower.
void writeColumn(std::string_view text, std::size_t width) {
  static const std::string blanks(text::kMaxLength + 1, ' ');
  writeBytes(text);
  // Name ADS over a field of length 5 gets 5 - 3 + 1 = 3 blanks; a five-byte text below gets one,
  // so both columns take six.
  writeBytes(std::string_view(blanks).substr(0, text.size() < width ? width - text.size() + 1 : 1));
}

}  // namespace

void printWholeRecord(std::int32_t n) {
  writeBytes("The whole record No." + std::to_string(n) + " is");
  endLine();
  for (std::size_t i = 1; i <= fieldCount(); ++i)
    writeColumn(fieldInfo(i).name.view(), fieldInfo(i).length);
  endLine();
  for (std::size_t i = 1; i <= fieldCount(); ++i)
    writeColumn(fieldTexts()[i].view(), fieldInfo(i).name.size());
  endLine();
}

}  // namespace vbephem
