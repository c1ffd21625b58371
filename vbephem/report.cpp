/*
 * Formats the header and the epoch lines and passes them to the output writer. Fixed labels go
 * through writeText for conversion, while the star's label and the numbers go through writeBytes
 * unchanged. The line counter is shared by resetLineCount and printReportLine, so a new series
 * needs the reset before its first line.
 */
#include "vbephem/report.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "text/number_text.h"
#include "vbephem/output.h"

namespace vbephem {
namespace {

// Lines written so far minus one. It is 16 bits wide and wraps past 32767;
// grouping goes on with the wrapped value.
std::int16_t lineCount = -1;

void line(std::string_view utf8) {
  writeText(utf8);
  endLine();
}

void elementLine(std::string_view label, double value) {
  writeText(label);
  writeBytes(text::formatFixed(value, 10, 4));
  endLine();
}

}  // namespace

void printReportHeader(const EphemerisRequest& request) {
  const core::OrbitalElements& el = request.elements;
  line("");
  writeText("                 DVOJHVĚZDA  : ");
  writeBytes(request.starLabel.view());
  endLine();
  line("                 ----------          ");
  line("");
  elementLine("  Perioda P [r]                   : ", el.period);
  elementLine("  Čas průchodu periastrem T0 [r]  : ", el.periastronTime);
  elementLine("  Výstřednost dráhy e             : ", el.eccentricity);
  elementLine("  Velká poloosa dráhy a [\"]       : ", el.semiaxis);
  elementLine("  Inklinace i [st]                : ", el.inclination);
  elementLine("  Úhel výstup. uzlu OMEGA [st]    : ", el.node);
  elementLine("  Vzdálenost periastra omega [st] : ", el.periastronLongitude);
  // Both coordinates at 0 count as not given. The line end after this block is written either way,
  // so the header keeps the same number of lines.
  if (request.ra != 0 || request.dec != 0) {
    writeText("  RA, Decl. J2000.0  /1°:     ");
    writeBytes(text::formatFixed(request.ra, 10, 3));
    writeBytes(text::formatFixed(request.dec, 10, 3));
  }
  endLine();
  line("  " + std::string(76, '-'));
  line("");
  line("          Datum  [r]      Vzdálenost [\"]     Pozič. úhel [st]                  ");
  line("          ----------      --------------     ----------------                  ");
}

void resetLineCount() { lineCount = -1; }

void printReportLine(const core::EphemerisPoint& point) {
  lineCount = static_cast<std::int16_t>(lineCount + 1);
  // The first line after a reset has count 0 and so opens a group, as do counts 5 and 10.
  if (lineCount % 5 == 0) endLine();
  // 11 blanks, t, 12 blanks, ρ, 16 blanks, θ; a wide value widens its field.
  char text[3 * text::kFixedRoom + 40];
  char* p = text;
  // memset returns the address it was given, so adding n leaves p just behind the blanks.
  const auto blanks = [&p](int n) { p = static_cast<char*>(std::memset(p, ' ', n)) + n; };
  blanks(11);
  p += text::formatFixedInto(p, point.t, 8, 3);
  blanks(12);
  p += text::formatFixedInto(p, point.rho, 6, 3);
  blanks(16);
  p += text::formatFixedInto(p, point.theta, 5, 1);
  *p++ = '\n';
  // The text has no terminating zero; its length comes from how far p has moved.
  writeBytes(std::string_view(text, static_cast<std::size_t>(p - text)));
}

}  // namespace vbephem
