#include "tests/support/dbf_writer.h"

#include <algorithm>

#include "catalogue/schema.h"

namespace testsupport {
namespace {

void put16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string fitted(std::string text, const DbfField& f) {
  const auto width = static_cast<std::size_t>(f.length);
  if (text.size() >= width) return text.substr(0, width);
  const std::string fill(width - text.size(), ' ');
  return f.type == 'N' || f.type == 'F' ? fill + text : text + fill;
}

}  // namespace

std::vector<DbfField> catalogueFields() {
  std::vector<DbfField> fields;
  for (const catalogue::FieldDefinition& f : catalogue::kSchema)
    if (f.readByVbephem) fields.push_back({std::string(f.name), f.type, f.width, f.decimals});
  return fields;
}

int dbfRecordLength(const std::vector<DbfField>& fields) {
  int length = 1;
  for (const auto& f : fields) length += f.length;
  return length;
}

std::string dbfTable(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
                     const DbfOptions& options) {
  const int dataLength = dbfRecordLength(fields);
  const int naturalHeader = 32 + 32 * static_cast<int>(fields.size()) + 1;
  const int headerLength = options.headerLength.value_or(naturalHeader);
  const int recordLength = options.recordLength.value_or(dataLength);

  std::string out(32, '\0');
  out[0] = static_cast<char>(options.version);
  out[1] = static_cast<char>(124);  // 2024-05-17
  out[2] = 5;
  out[3] = 17;
  put32(out, 4, static_cast<std::uint32_t>(options.recordCount.value_or(static_cast<std::int32_t>(records.size()))));
  put16(out, 8, static_cast<unsigned>(headerLength));
  put16(out, 10, static_cast<unsigned>(recordLength));

  for (const auto& f : fields) {
    std::string d(32, '\0');
    d.replace(0, std::min<std::size_t>(f.name.size(), 11), f.name, 0, 11);
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    out += d;
  }
  out += '\x0D';
  if (headerLength >= 32) out.resize(static_cast<std::size_t>(headerLength), '\0');

  for (std::size_t r = 0; r < records.size(); ++r) {
    const bool deleted = r < options.deleted.size() && options.deleted[r];
    std::string rec(1, deleted ? '*' : ' ');
    for (std::size_t i = 0; i < fields.size(); ++i)
      rec += fitted(i < records[r].size() ? records[r][i] : "", fields[i]);
    rec.resize(static_cast<std::size_t>(recordLength), ' ');
    out += rec;
  }
  out += '\x1A';
  return out;
}

}  // namespace testsupport
