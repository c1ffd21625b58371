// Catalogue tables written by other dBase programs (dBase III and IV,
// FoxBase, FoxPro, Visual FoxPro; shapelib, GDAL, python3-dbf and the like),
// read as their header describes them, one record at a time: the fields of
// the catalogue found by name in any letter case, their texts trimmed, and
// the other fields carried over as stored where the table vbephem reads has
// room for them.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "vbcatalog/dbase_writer.h"
#include "vbcatalog/orbit_record.h"

namespace vbcatalog {

// One record of the table: the catalogue's fields (lineNumber is the record
// number, from 1) and the texts of the fields carried over.
struct DbaseRecord {
  SourceOrbit orbit;
  std::vector<std::string> extras;
};

using RecordSink = std::function<void(DbaseRecord&&)>;

// What the table's header says beyond the catalogue's fields.
struct DbaseLayout {
  std::vector<TableField> extras;  // the fields carried over, in the table's order
  std::vector<std::string> notes;  // a line for every field left out, and why
  std::uint32_t deleted = 0;       // records marked deleted, left out
};

// Reads the table from in: its header, then every record that is not marked
// deleted, each handed to sink. Returns why the table cannot be read (not a
// dBase table, a field of the catalogue missing or of a type that holds no
// text, the file cut short), the empty text when it can.
std::string readDbase(std::istream& in, DbaseLayout& layout, const RecordSink& sink);

}  // namespace vbcatalog
