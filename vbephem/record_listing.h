// The current record of the open table as three lines: a title with a
// record number, the field names and the field texts, each name above its
// text in a column one blank wider than the longer of the two.
#pragma once

#include <cstdint>

namespace vbephem {

// n is only printed in the title; the record listed is the current one.
void printWholeRecord(std::int32_t n);

}  // namespace vbephem
