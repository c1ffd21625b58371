// One orbit on its way from a source (the Sixth Orbit Catalog's text format or
// a CSV file) into the catalogue table: first as the texts the source wrote,
// then as the texts of the table's fields, units converted.
#pragma once

#include <string>

#include "catalogue/schema.h"

namespace vbcatalog {

// The texts of one orbit as its source writes them, blanks trimmed, each
// under the field of the catalogue it goes into. A value that is not known
// is empty (the catalogue writes a lone "." or nothing). ALPHA and DELTA are
// in the source's form, P_UNIT, T_UNIT and A_UNIT the Sixth Orbit Catalog's
// unit codes of PERIOD_Y, PERIAS_T and SEMIAX and of their errors.
struct SourceOrbit {
  long lineNumber = 0;
  catalogue::FieldTexts texts;
};

// The texts of one record of the table, unpadded.
using TableRecord = catalogue::FieldTexts;

// What became of one orbit.
struct Conversion {
  // kRefusedByVbephem: an orbit vbephem computes none of (P = 0, e < 0, e >= 1);
  // kNotComputable: one whose places are no finite numbers at some epochs
  // (core::elementsProblem: |P| below 0.000001 y, |T0| or |a| above 1000000)
  enum Outcome { kWritten, kIncomplete, kUnreadable, kRefusedByVbephem, kNotComputable } outcome = kWritten;
  TableRecord record;   // when written
  std::string reason;   // when not: which elements are missing, or what cannot be read
};

// How a period or an epoch of periastron that a division converts (from
// days, hours or minutes; from a Julian or modified Julian date) is written.
enum class QuotientDigits {
  // 17 significant digits of the exact quotient, fewer only where the
  // field's 20 characters cannot hold them: converted back, they give the
  // source's text.
  kSignificant,
  // The source's decimals and two digits more below its last one, through
  // extended precision: the digits tables made from CSV files have always
  // had, so that such a table (the bundled sample among them) is made again
  // byte for byte.
  kSourceAndTwo,
};

// Converts one orbit: periods and their errors to years, axes and theirs to
// arcseconds, periastron epochs to Besselian years and their errors to
// years, coordinates to thousandths of a degree, the ADS number
// right-aligned without leading zeros; every other value is copied through
// as its source wrote it. digits says how P and T0 are written where they
// are divided; errors always keep 17 significant digits.
Conversion convertOrbit(const SourceOrbit& orbit, QuotientDigits digits = QuotientDigits::kSignificant);

// An orbit whose texts are in the table's units already (a catalogue table
// of another program): copied as it stands, the ADS number right-aligned.
// Either way an orbit is written only when every numeric text is a number
// vbephem reads, the orbit one it computes (P not 0, e from 0 to below 1)
// and every text fits its field.
Conversion copyOrbit(const SourceOrbit& orbit);

}  // namespace vbcatalog
