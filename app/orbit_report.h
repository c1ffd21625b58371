// What vborbit prints, in UTF-8: the list of orbits a query finds, and an
// ephemeris or the residuals of measures as aligned text, as CSV or as JSON.
// Separations are printed to 3 decimals and position angles to 1 in the text
// form, as vbephem prints them; CSV and JSON carry every number as the
// shortest text that reads back as the same double.
#pragma once

#include <initializer_list>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "app/ephemeris.h"
#include "catalogue/measures.h"
#include "catalogue/residuals.h"
#include "catalogue/star_ephemeris.h"
#include "catalogue/star_search.h"

namespace orbitReport {

enum class Format { kText, kCsv, kJson };

// The shortest decimal text that reads back as x (as std::to_chars writes it).
std::string shortest(double x);

// "label value" pieces three blanks apart, those with an empty value left out.
std::string pieces(std::initializer_list<std::pair<const char*, std::string>> list);

// The star's name (or its record number where it has none) and its
// designations: the first line of the text forms' head.
std::string starLine(const catalogue::Orbit& o);

// An EQUINOX text as the head shows it; a blank one is taken for 2000.
std::string equinoxText(const std::string& equinox);

// The orbits, one line each under a line of column names: record number,
// WDS designation, name or discoverer designation, ADS, grade, period (y),
// semi-axis ("), reference.
void writeOrbitList(std::ostream& out, const std::vector<catalogue::Orbit>& orbits);

// The run an ephemeris or residuals come from.
struct Source {
  const catalogue::Orbit& orbit;
  std::string catalogue;  // the catalogue's path
  catalogue::Equinox equinox;
};

// An ephemeris, written one point after the other so that it is never held
// whole: beginEphemeris, then ephemerisPoint for every epoch, then
// endEphemeris.
struct EphemerisStream {
  std::ostream& out;
  Format format;
  bool first = true;  // no point written yet
};
void beginEphemeris(EphemerisStream& s, const Source& source);
void ephemerisPoint(EphemerisStream& s, const EphemerisPoint& p);
void endEphemeris(EphemerisStream& s);

// One measure against the orbit.
struct MeasureResidual {
  const measures::Measure& measure;
  EphemerisPoint computed;
  residuals::Residual residual;
};

struct ResidualReport {
  std::string measuresFile;
  const measures::MeasureFile& file;
  std::vector<MeasureResidual> rows;
  residuals::Summary summary;
  // Why the residuals cannot be given, as "FILE:LINE: why" for the first
  // measure that cannot have one (the precession near the pole first, then a
  // place that is no finite number); rows and summary are then empty.
  std::string problem;
};

// Every usable measure of file against the star, and their summary.
ResidualReport residualReport(const catalogue::StarEphemeris& star, const measures::MeasureFile& file,
                              const std::string& measuresFile);

void writeResiduals(std::ostream& out, Format format, const Source& source, const ResidualReport& report);

}  // namespace orbitReport
