#include "vbcatalog/dbase_writer.h"

#include <algorithm>

#include "dbase/file_layout.h"

namespace vbcatalog {
namespace {

using dbase::kDescriptorsEnd;
using dbase::kDescriptorSize;
using dbase::kEndOfFile;
using dbase::kHeaderSize;
constexpr char kVersion = 3;           // dBase III without memo file
constexpr std::uint32_t kRecordsPerPiece = 1024;

void putLittleEndian(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::string padded(const std::string& text, const TableField& field) {
  const std::size_t fill = field.length > text.size() ? field.length - text.size() : 0;
  std::string s = text.substr(0, field.length);
  return field.type == 'N' ? std::string(fill, ' ') + s : s + std::string(fill, ' ');
}

std::string headerBytes(const std::vector<TableField>& fields, std::size_t recordCount, TableDate date) {
  std::size_t recordLength = 1;  // the deletion flag
  for (const auto& f : fields) recordLength += f.length;
  const std::size_t headerLength = kHeaderSize + kDescriptorSize * fields.size() + 1;

  std::string out(headerLength, '\0');
  out[0] = kVersion;
  out[1] = static_cast<char>(date.year - 1900);
  out[2] = static_cast<char>(date.month);
  out[3] = static_cast<char>(date.day);
  putLittleEndian(out, 4, static_cast<std::uint32_t>(recordCount), 4);
  putLittleEndian(out, 8, static_cast<std::uint32_t>(headerLength), 2);
  putLittleEndian(out, 10, static_cast<std::uint32_t>(recordLength), 2);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t at = kHeaderSize + kDescriptorSize * k;
    // Name in bytes 0-10, NUL-padded; type 11; data address 12-15 left 0;
    // length 16; decimals 17; the rest reserved and 0.
    out.replace(at, fields[k].name.size() < 10 ? fields[k].name.size() : 10, fields[k].name.substr(0, 10));
    out[at + 11] = fields[k].type;
    out[at + 16] = static_cast<char>(fields[k].length);
    out[at + 17] = static_cast<char>(fields[k].decimals);
  }
  out[headerLength - 1] = kDescriptorsEnd;
  return out;
}

}  // namespace

text::FilePieces tablePieces(const std::vector<TableField>& fields, std::uint32_t recordCount, TableRecords records,
                             TableDate date) {
  // Header, then records kRecordsPerPiece at a time, then the end mark.
  return [&fields, recordCount, records = std::move(records), date, record = std::vector<std::string>(),
          written = std::uint32_t{0}, started = false, ended = false](std::string& piece) mutable {
    piece.clear();
    if (!started) {
      started = true;
      piece = headerBytes(fields, recordCount, date);
      return true;
    }
    if (written == recordCount) {
      if (ended) return false;
      if (records(record)) throw text::PiecesFailed("more records than the " + std::to_string(recordCount) + " counted");
      ended = true;
      piece = std::string(1, kEndOfFile);
      return true;
    }
    for (const std::uint32_t end = recordCount - written > kRecordsPerPiece ? written + kRecordsPerPiece : recordCount;
         written < end; ++written) {
      if (!records(record))
        throw text::PiecesFailed(std::to_string(written) + " records of the " + std::to_string(recordCount) +
                                 " counted");
      piece += ' ';
      for (std::size_t k = 0; k < fields.size(); ++k) piece += padded(k < record.size() ? record[k] : std::string(), fields[k]);
    }
    return true;
  };
}

text::FilePieces tablePieces(const std::vector<TableField>& fields, const std::vector<std::vector<std::string>>& records,
                             TableDate date) {
  TableRecords next = [&records, k = std::size_t{0}](std::vector<std::string>& record) mutable {
    if (k == records.size()) return false;
    record = records[k++];
    return true;
  };
  return tablePieces(fields, static_cast<std::uint32_t>(records.size()), std::move(next), date);
}

}  // namespace vbcatalog
