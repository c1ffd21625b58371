// vbcatalog's reader of catalogue tables written by other dBase programs, in
// the test process, on small tables whose every byte the test sets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "catalogue/schema.h"
#include "tests/support/dbf_writer.h"
#include "vbcatalog/dbase_source.h"

namespace {

using testsupport::DbfField;
using testsupport::DbfOptions;
using testsupport::dbfTable;
namespace field = catalogue::field;

// What one call of readDbase leaves behind; error is empty when the table was read to its end.
struct Read {
  vbcatalog::DbaseLayout layout;
  std::vector<vbcatalog::DbaseRecord> records;
  std::string error;
};

// Runs the reader on bytes in memory, so no file is needed. The callback stores the records as
// they arrive, so those handed over before an error stay in records.
Read readBytes(const std::string& bytes) {
  Read r;
  std::istringstream in(bytes);
  r.error = vbcatalog::readDbase(in, r.layout, [&](vbcatalog::DbaseRecord&& record) { r.records.push_back(record); });
  return r;
}

// The elements fields of the catalogue in lower case, as numbers.
std::vector<DbfField> elementFields() {
  // The names are in lower or mixed case on purpose: the reader has to find them whatever their
  // case. The order is that of kElements, and the tests insert the two lists at matching places.
  return {{"period_y", 'N', 12, 4}, {"Perias_T", 'N', 12, 4}, {"eccen", 'N', 10, 5}, {"semiax", 'N', 10, 4},
          {"inclin", 'N', 10, 3},   {"node", 'N', 10, 3},     {"lngper", 'N', 10, 3}};
}
const std::vector<std::string> kElements = {"50.13", "1994.57", "0.5923", "7.50", "136.34", "44.57", "149.16"};

TEST(DbaseSource, TakesTheCataloguesFieldsByNameAndCarriesTheOthersOver) {
  // ADS as a number, NAME and the coordinates as wide character fields
  // (left-aligned, as GDAL writes text), the rest of other types.
  std::vector<DbfField> fields = {{"ads", 'N', 9, 0},      {"name", 'C', 80},      {"ALPHA", 'C', 80},
                                  {"delta", 'N', 20, 9},   {"remark", 'C', 12},    {"seen", 'D', 8},
                                  {"notes", 'M', 10},      {"count", 'I', 4},      {"ok", 'L', 1}};
  const auto elements = elementFields();
  // The elements go in after the four fields that identify the star, and the record lambda below
  // puts its values in the same order. Moving one without the other would shift every later value
  // into a wrong field.
  fields.insert(fields.begin() + 4, elements.begin(), elements.end());
  auto record = [&](std::string ads, std::string name, std::string alpha, std::string delta) {
    std::vector<std::string> r = {ads, name, alpha, delta};
    r.insert(r.end(), kElements.begin(), kElements.end());
    r.insert(r.end(), {"dog star", "20200102", "         1", "\x01\0\0\0", "T"});
    return r;
  };
  DbfOptions options;
  // The second record is deleted: it is counted in the layout but not handed over.
  options.deleted = {false, true, false};
  const auto read = readBytes(dbfTable(fields,
                                       {record("5423", "Sirius", "101287", "-16716.000000000"),
                                        record("1", "deleted", "1", "1"),
                                        record("*********", "alpha Cen AB", "219902   ", "-60834.500000000")},
                                       options));
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.layout.deleted, 1u);
  const auto& sirius = read.records[0].orbit;
  // The line number is the record's place in the file, counted from 1 with deleted records
  // included, so the second star delivered has number 3.
  EXPECT_EQ(sirius.lineNumber, 1);
  EXPECT_EQ(sirius.texts[field::ADS], "5423");
  EXPECT_EQ(sirius.texts[field::NAME], "Sirius");
  EXPECT_EQ(sirius.texts[field::ALPHA], "101287");
  EXPECT_EQ(sirius.texts[field::DELTA], "-16716");  // the zeros that would not fit the field dropped
  EXPECT_EQ(sirius.texts[field::PERIAS_T], "1994.57");
  // The table has no such field, which gives an empty text and no error.
  EXPECT_EQ(sirius.texts[field::WDS], "");
  const auto& alphaCen = read.records[1].orbit;
  EXPECT_EQ(alphaCen.lineNumber, 3);
  EXPECT_EQ(alphaCen.texts[field::ADS], "");  // a number field of asterisks holds none
  // ALPHA is a character field here, and the blanks after the digits are trimmed.
  EXPECT_EQ(alphaCen.texts[field::ALPHA], "219902");
  EXPECT_EQ(alphaCen.texts[field::DELTA], "-60834.5");

  ASSERT_EQ(read.layout.extras.size(), 3u);  // remark, seen, ok: as stored
  EXPECT_EQ(read.layout.extras[0].name, "remark");
  EXPECT_EQ(read.layout.extras[1].type, 'D');
  EXPECT_EQ(read.layout.extras[2].length, 1);
  // Fields the catalogue does not know keep their full stored width: "dog star" comes with the
  // four blanks that fill its 12 characters.
  EXPECT_EQ(read.records[0].extras, (std::vector<std::string>{"dog star    ", "20200102", "T"}));
  // Fields that cannot be carried over as text are named in a note each, and reading goes on.
  EXPECT_EQ(read.layout.notes, (std::vector<std::string>{
                                   "memo field notes left out: vbephem reads no memo file",
                                   "field count of type I left out: its bytes are no text"}));
}

TEST(DbaseSource, VisualFoxProTablesWithTheirAreaAfterTheDescriptors) {
  std::vector<DbfField> fields = {{"ADS", 'C', 5}, {"NAME", 'C', 20}, {"ALPHA", 'N', 10}, {"DELTA", 'N', 10}};
  const auto elements = elementFields();
  fields.insert(fields.end(), elements.begin(), elements.end());
  fields.push_back({"_NullFlags", '0', 1});
  std::vector<std::string> record = {"5423 ", "Sirius", "101287", "-16716"};
  record.insert(record.end(), kElements.begin(), kElements.end());
  record.push_back("\x00");
  DbfOptions options;
  options.version = 0x30;
  // the terminator, then the 263-byte area (NUL bytes)
  options.headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1 + 263;
  std::string bytes = dbfTable(fields, {record}, options);
  // Byte 18 of a descriptor holds the field's flags in these tables. _NullFlags is the last of the
  // 12 fields, so its descriptor starts at 32 + 32 * 11 = 384 and the byte set is 402.
  bytes[32 + 32 * (fields.size() - 1) + 18] = 0x01;  // _NullFlags is a hidden field
  const auto read = readBytes(bytes);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(read.records[0].orbit.texts[field::ADS], "5423");
  EXPECT_EQ(read.records[0].orbit.texts[field::LNGPER], "149.16");
  // The hidden field is reported in the notes alone and must not turn up among the fields carried
  // over.
  EXPECT_TRUE(read.layout.extras.empty());
  EXPECT_EQ(read.layout.notes,
            (std::vector<std::string>{"field _NullFlags left out: a hidden field of the table's own"}));
}

// A magnitude's flags stand before and after it: the blank before a flag
// written after is kept, the field's padding is not.
TEST(DbaseSource, MagnitudeFlagsKeepTheirPlaces) {
  std::vector<DbfField> fields = {{"ADS", 'C', 5}, {"NAME", 'C', 20}, {"ALPHA", 'N', 10}, {"DELTA", 'N', 10}};
  const auto elements = elementFields();
  fields.insert(fields.end(), elements.begin(), elements.end());
  fields.insert(fields.end(), {{"v1_flags", 'C', 6}, {"V2_FLAGS", 'C', 6}, {"P_ERR", 'N', 12, 6}});
  std::vector<std::string> record = {"5423", "Sirius", "101287", "-16716"};
  record.insert(record.end(), kElements.begin(), kElements.end());
  std::vector<std::string> blank = record;
  // In its field of 6 characters " v" is followed by four blanks. Those are dropped, while the one
  // in front stays, as it tells that the flag was written after the magnitude.
  record.insert(record.end(), {" v", "<", "0.051600"});
  // A field of nothing but blanks holds no flags, so the leading blank is not kept there.
  blank.insert(blank.end(), {"", "   ", ""});
  const auto read = readBytes(dbfTable(fields, {record, blank}));
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(read.records[0].orbit.texts[field::V1_FLAGS], " v");
  EXPECT_EQ(read.records[0].orbit.texts[field::V2_FLAGS], "<");
  EXPECT_EQ(read.records[0].orbit.texts[field::P_ERR], "0.051600");  // in years already: as stored
  EXPECT_EQ(read.records[1].orbit.texts[field::V1_FLAGS], "");
  EXPECT_EQ(read.records[1].orbit.texts[field::V2_FLAGS], "");
}

TEST(DbaseSource, TablesItCannotReadAreRefusedWithTheReason) {
  std::vector<DbfField> fields = {{"ADS", 'C', 5}, {"NAME", 'C', 20}, {"ALPHA", 'N', 10}, {"DELTA", 'N', 10}};
  const auto elements = elementFields();
  fields.insert(fields.end(), elements.begin(), elements.end());
  std::vector<std::string> record = {"5423", "Sirius", "101287", "-16716"};
  record.insert(record.end(), kElements.begin(), kElements.end());
  // Two whole records, which the cases below cut at various places. The header takes 32 + 32 * 11
  // + 1 = 385 bytes, so a cut at 20 falls before the first descriptor and one at 100 among the
  // descriptors.
  const std::string good = dbfTable(fields, {record, record});

  // The name is compared exactly, so it must be written as in the list above: "inclin", although
  // the reader's message says INCLIN. The table has no records, as a missing field is noticed from
  // the header.
  auto without = [&](const char* name) {
    std::vector<DbfField> f;
    for (const auto& d : fields)
      if (d.name != name) f.push_back(d);
    return dbfTable(f, {});
  };
  auto adsOfType = [&](char type) {
    auto f = fields;
    // Index 0 is ADS.
    f[0].type = type;
    return dbfTable(f, {});
  };
  DbfOptions shortRecords;
  // The fields need 1 + 45 + 74 = 120 bytes: the deletion flag, the four fields of the star and
  // the seven elements. Declaring 50 makes them run past the record.
  shortRecords.recordLength = 50;
  DbfOptions dbase7;
  dbase7.version = 4;
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  // Each error is compared as a whole. The version byte is the first one of the file, so the text
  // beginning with "N" gives 78, the code of that letter.
  const Case cases[] = {
      {"a text file", "NAME,ADS,ALPHA,DELTA\nSirius,5423,1,2\n", "no dBase III, IV or FoxPro table (version byte 78)"},
      {"a dBase 7 table", dbfTable(fields, {}, dbase7), "no dBase III, IV or FoxPro table (version byte 4)"},
      {"shorter than a header", good.substr(0, 20), "shorter than a dBase header"},
      {"cut within its header", good.substr(0, 100), "the file ends within its header"},
      {"cut within a record", good.substr(0, good.size() - 10), "the file ends within record 2 of 2"},
      {"no INCLIN", without("inclin"), "the table has no field INCLIN"},
      {"no NAME", without("NAME"), "the table has no field NAME"},
      {"ADS as a memo", adsOfType('M'), "field ADS is of type M, not text or a number"},
      {"fields beyond the record", dbfTable(fields, {}, shortRecords),
       "the deletion flag and the fields take 120 bytes of a record of 50"},
  };
  for (const auto& c : cases) EXPECT_EQ(readBytes(c.bytes).error, c.error) << c.what;
}

}  // namespace
