// Writing small dBase III tables for tests, with options to spoil the header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct DbfField {
  // Written as given, at most 11 bytes, padded with NUL bytes: a name of ten
  // has its NUL in the eleventh byte; give eleven to leave no NUL at all.
  std::string name;
  char type = 'C';
  int length = 10;
  int decimals = 0;
};

struct DbfOptions {
  std::uint8_t version = 3;
  // The header length stored; when 32 or more the header area (header,
  // descriptors, terminator) is also cut or padded with NULs to this length,
  // so that record 1 begins where the header says.
  std::optional<int> headerLength;
  // The record length stored; records are cut or padded with blanks to it.
  std::optional<int> recordLength;
  // The record count stored; the records written are those given.
  std::optional<std::int32_t> recordCount;
  // Record i (0-based) is marked deleted ('*') when deleted[i] is true.
  std::vector<bool> deleted;
};

// A record is a list of field texts; a text is padded with blanks (on the
// right in character fields, on the left in numeric 'N' and 'F' fields) or
// cut to its field's length; texts missing at the end are blanks.
using DbfRecord = std::vector<std::string>;

// The fields of the small catalogues the tests, the fuzzer's seeds and the
// benchmark write: those of the catalogue's schema that the program reads, in
// the schema's order, types and (least) widths.
std::vector<DbfField> catalogueFields();
inline const std::vector<DbfField> kCatalogueFields = catalogueFields();

// The bytes of a table file: header, descriptors, 0x0D, records, 0x1A.
std::string dbfTable(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
                     const DbfOptions& options = {});

// The length of a record of fields: the deletion flag and every field.
int dbfRecordLength(const std::vector<DbfField>& fields);

}  // namespace testsupport
