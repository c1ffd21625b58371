// What vborbit ephem prints: an ephemeris of a catalogue's star, of the
// elements of the command line or of a fitted orbit, and the table of
// several stars' ephemerides, as aligned text (separations to 3 decimals,
// position angles to 1, as vbephem prints them), as CSV or as JSON.
#pragma once

#include <cstddef>
#include <optional>
#include "vborbit/output.h"
#include <span>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "core/orbit.h"
#include "core/position_errors.h"
#include "fitting/radial_velocity.h"
#include "sky/star_position.h"
#include "text/json_writer.h"
#include "text/number_text.h"
#include "vborbit/writing.h"

namespace vborbit {

// An ephemeris, written a batch of points after the other so that it is
// never held whole: beginEphemeris (of a catalogue's star),
// beginElementsEphemeris (of elements given as they are) or
// beginFittedEphemeris, then the lines of every batch of points from
// pointLines, in order, written to out (or errorPointLine a point at a
// time), then endEphemeris.
struct EphemerisStream {
  EphemerisStream(Output& o, Format f) : out(o), format(f) {}
  Output& out;
  Format format;
  std::optional<text::JsonWriter> json;  // the JSON document, its head written out
};

void beginEphemeris(EphemerisStream& s, const Source& source);
void beginElementsEphemeris(EphemerisStream& s, const core::OrbitalElements& elements);

// The head of an ephemeris of an orbit fitted to measures (ephem --orbit):
// the fit's file and measures, the elements with their errors, and with
// withErrors what σρ and σθ come from (the fit's covariance).
struct FittedSource {
  const std::string& fitFile;
  const std::string& measuresFile;  // as the fit named it; may be empty
  const core::OrbitalElements& elements;
  const core::ElementUncertainties& errors;
  bool withErrors = false;
  // With the fit's velocity elements (ephem --rv): V_A and V_B beside ρ
  // and θ, and the velocity elements and their conventions in the head.
  const fitting::VelocityElements* velocities = nullptr;
};
void beginFittedEphemeris(EphemerisStream& s, const FittedSource& source);

// The elements of a fit on one line, each to two significant digits of its
// error, as the fit's text form gives them.
std::string fittedElementsLine(const core::OrbitalElements& elements, const core::ElementUncertainties& errors);

// The lines of points in the format, written at out, which has room for
// kPointRoom bytes a point; returns the number of bytes written. The first
// point of the ephemeris, if it is among them, is the first (firstOfAll):
// JSON puts no comma before it.
inline constexpr std::size_t kPointRoom = 3 * text::kFixedRoom + 256;
std::size_t pointLines(char* out, Format format, std::span<const core::EphemerisPoint> points, bool firstOfAll);

// One point of an ephemeris begun withErrors, with its σρ and σθ.
void errorPointLine(EphemerisStream& s, const core::EphemerisPoint& p, const core::PositionErrors& errors);

// One point of an ephemeris begun with velocities, with V_A and V_B (km/s,
// of the reference instrument); a component without a semi-amplitude has
// none (blank, null).
void velocityPointLine(EphemerisStream& s, const core::EphemerisPoint& p, const fitting::VelocityElements& v,
                       const fitting::ComponentVelocities& velocities);

void endEphemeris(EphemerisStream& s);

// Several stars' ephemerides in one table: each row carries the star as it
// was asked for and the pair found (its designation and WDS designation)
// and the orbit's reference before the numbers, and with errors σρ and σθ
// after them. The stars are known before the first row, so that the text
// form's columns are as wide as they need.
struct AskedStar {
  std::string asked;
  const catalogue::Orbit& orbit;
};
struct StarsStream {
  StarsStream(Output& o, Format f) : out(o), format(f) {}
  Output& out;
  Format format;
  std::size_t starWidth = 0, designationWidth = 0, wdsWidth = 0, referenceWidth = 0;
  bool withErrors = false;
  std::optional<text::JsonWriter> json;
};
void beginStarsTable(StarsStream& s, const std::string& catalogue, sky::Equinox equinox,
                     const std::vector<AskedStar>& stars, bool withErrors = false);
void starsTableRow(StarsStream& s, const AskedStar& star, const core::EphemerisPoint& p,
                   const core::PositionErrors* errors = nullptr);
void endStarsTable(StarsStream& s);

}  // namespace vborbit
