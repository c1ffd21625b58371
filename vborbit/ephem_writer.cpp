/*
 * Formats an ephemeris as text, CSV or JSON: a head, the points, then an end. A begin function has
 * to come first, because for JSON it creates the writer in the stream object and leaves the
 * "points" array open; the point functions then add to that array, and the end function closes it.
 * Text and CSV need no closing. Points without errors or velocities are formatted into a buffer of
 * the caller's by pointLines, while the other kinds go through the stream one at a time. The table
 * of several stars keeps its column widths in its stream, so that rows line up with the names
 * above them.
 */
#include "vborbit/ephem_writer.h"

#include "fitting/velocity_orbit_file.h"

#include <algorithm>
#include <utility>

#include "core/elements.h"

namespace vborbit {
namespace {

// Decimals of the text form's columns.
constexpr int kEpochDecimals = 3;
constexpr int kThetaDecimals = 1;

// Widths of the ephemeris's text columns, which cannot wait for the widest
// value: each holds its name and the usual values; a wider value widens it.
// ρ's decimals (rhoDecimals, up to kMostRhoDecimals) still leave a blank
// before the 12-character column's text.
constexpr int kEpochWidth = 10;
constexpr int kRhoWidth = 12;
constexpr int kThetaWidth = 11;
// The longest name here, sigma_rho_arcsec, has 16 characters, so 18 leaves two blanks before it;
// rho_arcsec (10 in 12) and theta_deg (9 in 11) are spaced alike.
constexpr int kSigmaWidth = 18;

// σρ's decimals as ρ's; σθ's two significant digits, at least two decimals.
int thetaErrorDecimals(double sigma) { return significantDecimals(sigma, 2, 2, kMostRhoDecimals); }

// These names are the text and CSV headings and the JSON keys at once, so renaming one changes all
// three forms. The code picks them by index, so their order counts too.
const char* const kEphemerisColumns[] = {"epoch", "rho_arcsec", "theta_deg"};
const char* const kErrorColumns[] = {"sigma_rho_arcsec", "sigma_theta_deg"};
const char* const kVelocityColumns[] = {"v_a_kms", "v_b_kms"};
// With three decimals a velocity such as -123.456 takes 8 of the 10 characters, and the names take
// 7.
constexpr int kVelocityWidth = 10, kVelocityDecimals = 3;

// Where the first-order σθ passes 180° (near the primary, or for an orbit
// poorly known) θ is undetermined: the text form says so, CSV leaves the
// field empty and JSON gives null.
constexpr double kMostThetaError = 180;
constexpr const char* kUndeterminedTheta = "undetermined";
// Exactly 180 still counts as known. A NaN compares false and so counts as undetermined, though
// ephem.cpp stops at an error that is not finite before writing it.
bool thetaKnown(const core::PositionErrors& e) { return e.theta <= kMostThetaError; }

// Used in the text head and as JSON's sigma_note. The 180 here and in errorsNote is plain text, so
// a change of kMostThetaError has to be made in both notes as well.
const char* const kCovarianceNote =
    "sigma_rho and sigma_theta from the fit's covariance of the seven elements, their correlations included, "
    "propagated to first order; a sigma_theta beyond 180\u00b0 is undetermined";

// The line of the ephemeris's column names, in the text and CSV forms.
void writeColumnNames(EphemerisStream& s, bool withErrors = false, bool withVelocities = false) {
  // The order here, place, then errors, then velocities, has to match the order in which the point
  // functions write their values. JSON callers do not come here, so the else branch is CSV.
  if (s.format == Format::kText) {
    s.out << padded(kEphemerisColumns[0], kEpochWidth, true) << padded(kEphemerisColumns[1], kRhoWidth, true)
          << padded(kEphemerisColumns[2], kThetaWidth, true);
    if (withErrors)
      s.out << padded(kErrorColumns[0], kSigmaWidth, true) << padded(kErrorColumns[1], kSigmaWidth, true);
    if (withVelocities)
      s.out << padded(kVelocityColumns[0], kVelocityWidth, true) << padded(kVelocityColumns[1], kVelocityWidth, true);
  } else {
    s.out << kEphemerisColumns[0] << ',' << kEphemerisColumns[1] << ',' << kEphemerisColumns[2];
    if (withErrors) s.out << ',' << kErrorColumns[0] << ',' << kErrorColumns[1];
    if (withVelocities) s.out << ',' << kVelocityColumns[0] << ',' << kVelocityColumns[1];
  }
  s.out << '\n';
}

// What the errors of an ephemeris come from.
std::string errorsNote(const core::ElementUncertainties& u) {
  // Each entry of kElements holds a pointer to its member of u, so the loop collects the symbols
  // of those that have an error. With errors for two elements out of seven, the note lists two
  // symbols and adds that the others are taken as exact.
  std::string given;
  bool all = true;
  for (const core::ElementDefinition& d : core::kElements) {
    const bool known = (u.*d.uncertainty).has_value();
    if (known) given += (given.empty() ? "" : ", ") + std::string(d.symbol);
    all = all && known;
  }
  return "sigma_rho and sigma_theta from the published errors of " + given +
         (all ? "" : " (the other elements taken as exact)") +
         ", taken as independent (the catalogue gives no covariances) and propagated to first order; a sigma_theta "
         "beyond 180\u00b0 is undetermined";
}

// The JSON document begun: its head's members written by head, then the
// array of points opened, the whole head written out before the points.
template <class Head>
void beginJson(EphemerisStream& s, Head head) {
  // The point and end functions dereference s.json without a check, so it has to be filled here
  // before any of them runs.
  s.json.emplace(s.out);
  beginDocument(*s.json, "ephem");
  head(*s.json);
  s.json->key("points");
  // pointLines uses the same layout for the points it formats apart from this writer; the two have
  // to agree for the array to look uniform.
  s.json->beginArray(text::JsonWriter::Layout::kLines);
  // pointLines formats JSON points with a writer of its own, so any part of the head still held by
  // this one would come out after them.
  s.json->flush();
}

// A point's members: "epoch", "rho_arcsec", "theta_deg".
void placeMembers(text::JsonWriter& json, const core::EphemerisPoint& p) {
  // Expects an object already open and leaves it open, so that callers can add errors or
  // velocities after the place. The epoch has a call of its own, as in CSV, where it is written by
  // a different function from ρ and θ.
  json.key(kEphemerisColumns[0]);
  json.epoch(p.t);
  json.member(kEphemerisColumns[1], p.rho);
  json.member(kEphemerisColumns[2], p.theta);
}

// The array of points closed, and the document.
void endPoints(text::JsonWriter& json) {
  // Closes from the inside out: the points array, the object holding the head's members, then the
  // document. This works only if the head has closed whatever it opened itself.
  json.endArray();
  json.endObject();
  json.endDocument();
}

// A point as JSON: {"epoch":t,"rho_arcsec":ρ,"theta_deg":θ}, and σρ and σθ
// where they are given.
void pointJson(text::JsonWriter& json, const core::EphemerisPoint& p, const core::PositionErrors* errors = nullptr) {
  json.beginObject();
  placeMembers(json, p);
  if (errors != nullptr) {
    json.member(kErrorColumns[0], errors->rho);
    // The key stays even when θ is undetermined, so points with errors all have the same members:
    // a σθ of 180 is written as it is, one of 200 as null.
    json.member(kErrorColumns[1], thetaKnown(*errors) ? std::optional<double>(errors->theta) : std::nullopt);
  }
  json.endObject();
}

// Writes one line at the given place and returns the place just after it, with no check of the
// room left and no terminating zero. JSON writes nothing here, since pointLines deals with it
// before calling.
char* pointLine(char* at, Format format, const core::EphemerisPoint& p) {
  switch (format) {
    case Format::kText:
      at += text::formatFixedInto(at, p.t, kEpochWidth, kEpochDecimals);
      at += text::formatFixedInto(at, p.rho, kRhoWidth, rhoDecimals(p.rho));
      at += text::formatFixedInto(at, p.theta, kThetaWidth, kThetaDecimals);
      *at++ = '\n';
      break;
    case Format::kCsv:
      at += text::shortestFixedTextInto(at, p.t);
      *at++ = ',';
      at += text::shortestTextInto(at, p.rho);
      *at++ = ',';
      at += text::shortestTextInto(at, p.theta);
      *at++ = '\n';
      break;
    case Format::kJson:
      break;
  }
  return at;
}

// The first condition covers a text line: three fixed numbers and a newline. The second covers CSV
// and JSON: the braces, keys, colons and commas of a JSON point come to 37 characters, which
// leaves 27 of the 64 for separators and layout. A column added to pointLine or pointJson has to
// be counted here.
static_assert(kPointRoom >= 3 * text::kFixedRoom + 1 &&
              kPointRoom >= text::kShortestFixedRoom + 2 * text::kShortestRoom + 64);

}  // namespace

std::string fittedElementsLine(const core::OrbitalElements& el, const core::ElementUncertainties& u) {
  std::string line;
  for (const core::ElementDefinition& d : core::kElements) {
    // An element without an uncertainty is shown with an error of zero, not left out.
    const double error = (u.*d.uncertainty).value_or(0);
    // The error decides the decimals of both numbers, so that they end at the same digit: where it
    // gives three decimals, a value of 1.5 with an error of 0.012 reads 1.500 ± 0.012.
    const int decimals = significantDecimals(error, 0, 2, kMostErrorDecimals);
    line += (line.empty() ? "" : "   ") + std::string(d.symbol) + ' ' + text::formatFixed(el.*d.value, 0, decimals) +
            " \u00b1 " + text::formatFixed(error, 0, decimals) + std::string(d.mark);
  }
  return line;
}


void beginEphemeris(EphemerisStream& s, const Source& source) {
  switch (s.format) {
    case Format::kText:
      writeStarHead(s.out, source.orbit, source.catalogue, source.equinox);
      if (source.withErrors) s.out << errorsNote(source.orbit.uncertainties) << "\n\n";
      writeColumnNames(s, source.withErrors);
      break;
    // CSV carries no head, so the star, the catalogue and the equinox do not appear in it; its
    // first line is the column names.
    case Format::kCsv:
      writeColumnNames(s, source.withErrors);
      break;
    case Format::kJson:
      // beginJson runs the lambda before it returns, so capturing source by reference is enough.
      beginJson(s, [&](text::JsonWriter& json) {
        json.key("star");
        starJson(json, source.orbit);
        json.member("catalogue", source.catalogue);
        json.member("position_angles", equinoxName(source.equinox));
        if (source.withErrors) json.member("sigma_note", errorsNote(source.orbit.uncertainties));
      });
      break;
  }
}

void beginElementsEphemeris(EphemerisStream& s, const core::OrbitalElements& elements) {
  switch (s.format) {
    case Format::kText:
      s.out << "the orbit of the command line\n"
            << elementsLine(elements, "") << "\nposition angles for the equinox of the orbit\n\n";
      writeColumnNames(s);
      break;
    case Format::kCsv:
      writeColumnNames(s);
      break;
    case Format::kJson:
      beginJson(s, [&](text::JsonWriter& json) {
        elementsMember(json, elements);
        // Fixed, not taken from an equinox argument: elements alone give no place in the sky, and
        // elementsEphemeris refuses --equinox date.
        json.member("position_angles", "orbit");
      });
      break;
  }
}

namespace {

// K1, K2 and γ as the text form's head gives them.
std::string velocitiesLine(const fitting::VelocityElements& v) {
  std::string s = "radial velocities of the fit:";
  const auto kms = [](double x) { return text::formatFixed(x, 0, kVelocityDecimals) + " km/s"; };
  // A component without velocities is left out, while γ is given regardless. With only the first
  // component, k1 = 12.3456 and gamma = -5, the line reads "K1 = 12.346 km/s γ = -5.000 km/s".
  if (v.hasA) s += " K1 = " + kms(v.k1);
  if (v.hasB) s += " K2 = " + kms(v.k2);
  s += " \u03b3 = " + kms(v.gamma);
  // The first instrument is the one γ is stated for; the list is tested before front() is called,
  // since front() on an empty vector is undefined.
  if (!v.instruments.empty() && !v.instruments.front().empty()) s += " (of " + v.instruments.front() + ")";
  return s;
}

// Unlike the text line, this keeps both K members and gives null for a component without
// velocities, so a reader finds the same keys whatever was fitted.
void velocityMembers(text::JsonWriter& json, const fitting::VelocityElements& v) {
  json.member("k1_kms", v.hasA ? std::optional<double>(v.k1) : std::nullopt);
  json.member("k2_kms", v.hasB ? std::optional<double>(v.k2) : std::nullopt);
  json.member("gamma_kms", v.gamma);
  json.member("reference_instrument", v.instruments.empty() ? std::string() : v.instruments.front());
  json.member("velocity_conventions", fitting::kVelocityConventions);
}

}  // namespace

// A null velocities pointer means a fit shown without them. Errors and velocities are tested
// separately here, but no point function writes both, and fittedEphemeris refuses --rv together
// with --errors.
void beginFittedEphemeris(EphemerisStream& s, const FittedSource& source) {
  switch (s.format) {
    case Format::kText:
      s.out << "the orbit fitted in " << source.fitFile
            << (source.measuresFile.empty() ? "" : " to " + source.measuresFile) << '\n'
            << fittedElementsLine(source.elements, source.errors)
            << "\nposition angles for the equinox of the measures\n";
      if (source.velocities) s.out << velocitiesLine(*source.velocities) << '\n' << fitting::kVelocityConventions << '\n';
      // Ends the head with a blank line; the covariance note, where there is one, then adds its
      // own before the column names.
      s.out << '\n';
      if (source.withErrors) s.out << kCovarianceNote << "\n\n";
      writeColumnNames(s, source.withErrors, source.velocities != nullptr);
      break;
    case Format::kCsv:
      writeColumnNames(s, source.withErrors, source.velocities != nullptr);
      break;
    case Format::kJson:
      beginJson(s, [&](text::JsonWriter& json) {
        json.member("orbit_file", source.fitFile);
        json.member("measures_file", text::orNull(source.measuresFile));
        elementsMembers(json, source.elements, source.errors);
        // The angles are computed for the orbit's own equinox, which for a fitted orbit is that of
        // its measures, as the text head words it.
        json.member("position_angles", "orbit");
        if (source.withErrors) json.member("sigma_note", kCovarianceNote);
        if (source.velocities) velocityMembers(json, *source.velocities);
      });
      break;
  }
}

// The buffer at out has to hold points.size() times kPointRoom bytes; the result is the number of
// bytes used. Only JSON looks at firstOfAll, because its points depend on whether others came
// before them, while text and CSV lines stand alone.
std::size_t pointLines(char* out, Format format, std::span<const core::EphemerisPoint> points, bool firstOfAll) {
  if (format == Format::kJson) {
    text::JsonWriter json(out, points.size() * kPointRoom, firstOfAll, text::JsonWriter::Layout::kLines);
    for (const core::EphemerisPoint& p : points) pointJson(json, p);
    return json.written();
  }
  char* at = out;
  for (const core::EphemerisPoint& p : points) at = pointLine(at, format, p);
  // Each pointLine starts where the last one ended, so the distance from out is the total length.
  return static_cast<std::size_t>(at - out);
}

void errorPointLine(EphemerisStream& s, const core::EphemerisPoint& p, const core::PositionErrors& errors) {
  switch (s.format) {
    case Format::kText:
      s.out << text::formatFixed(p.t, kEpochWidth, kEpochDecimals) << text::formatFixed(p.rho, kRhoWidth, rhoDecimals(p.rho))
            << text::formatFixed(p.theta, kThetaWidth, kThetaDecimals)
            << text::formatFixed(errors.rho, kSigmaWidth, rhoDecimals(errors.rho))
            << (thetaKnown(errors) ? text::formatFixed(errors.theta, kSigmaWidth, thetaErrorDecimals(errors.theta))
                                   : padded(kUndeterminedTheta, kSigmaWidth, true))
            << '\n';
      break;
    case Format::kCsv:
      s.out << text::shortestFixedText(p.t) << ',' << text::shortestText(p.rho) << ',' << text::shortestText(p.theta)
            << ',' << text::shortestText(errors.rho) << ','
            << (thetaKnown(errors) ? text::shortestText(errors.theta) : std::string()) << '\n';
      break;
    case Format::kJson:
      pointJson(*s.json, p, &errors);
      break;
  }
}

void velocityPointLine(EphemerisStream& s, const core::EphemerisPoint& p, const fitting::VelocityElements& v,
                       const fitting::ComponentVelocities& c) {
  // Decided once for the three forms: a component the fit has no velocities for becomes blanks in
  // text, an empty field in CSV and null in JSON, never the number found in c. With only the
  // second present, a CSV line ends in two commas and then its velocity.
  const std::optional<double> a = v.hasA ? std::optional<double>(c.a) : std::nullopt;
  const std::optional<double> b = v.hasB ? std::optional<double>(c.b) : std::nullopt;
  switch (s.format) {
    case Format::kText:
      s.out << text::formatFixed(p.t, kEpochWidth, kEpochDecimals) << text::formatFixed(p.rho, kRhoWidth, rhoDecimals(p.rho))
            << text::formatFixed(p.theta, kThetaWidth, kThetaDecimals);
      for (const std::optional<double>& x : {a, b})
        s.out << (x ? text::formatFixed(*x, kVelocityWidth, kVelocityDecimals) : padded("", kVelocityWidth, true));
      s.out << '\n';
      break;
    case Format::kCsv:
      s.out << text::shortestFixedText(p.t) << ',' << text::shortestText(p.rho) << ',' << text::shortestText(p.theta)
            << ',' << (a ? text::shortestText(*a) : "") << ',' << (b ? text::shortestText(*b) : "") << '\n';
      break;
    case Format::kJson:
      s.json->beginObject();
      placeMembers(*s.json, p);
      s.json->member(kVelocityColumns[0], a);
      s.json->member(kVelocityColumns[1], b);
      s.json->endObject();
      break;
  }
}

void endEphemeris(EphemerisStream& s) {
  if (s.format == Format::kJson) endPoints(*s.json);
}

void beginStarsTable(StarsStream& s, const std::string& catalogue, sky::Equinox equinox,
                     const std::vector<AskedStar>& stars, bool withErrors) {
  s.withErrors = withErrors;
  switch (s.format) {
    case Format::kText:
      // Widths start from the headings and grow to the widest entry, which is possible because the
      // stars are all known before the first row. An asked name of 6 characters widens the "star"
      // column from 4 to 6. Rows should therefore be for stars in this list.
      s.starWidth = textWidth("star"), s.designationWidth = textWidth("designation"), s.wdsWidth = textWidth("wds");
      s.referenceWidth = textWidth("reference");
      for (const AskedStar& a : stars) {
        s.starWidth = std::max(s.starWidth, textWidth(a.asked));
        s.designationWidth = std::max(s.designationWidth, textWidth(a.orbit.name));
        s.wdsWidth = std::max(s.wdsWidth, textWidth(a.orbit.wds));
        s.referenceWidth = std::max(s.referenceWidth, textWidth(a.orbit.reference));
      }
      // No separate gap follows the reference: the epoch is right-aligned in 10 characters, so
      // 2024.500 brings two blanks of its own.
      s.out << padded("star", s.starWidth, false) << "  " << padded("designation", s.designationWidth, false) << "  "
            << padded("wds", s.wdsWidth, false) << "  " << padded("reference", s.referenceWidth, false)
            << padded(kEphemerisColumns[0], kEpochWidth, true) << padded(kEphemerisColumns[1], kRhoWidth, true)
            << padded(kEphemerisColumns[2], kThetaWidth, true);
      if (withErrors)
        s.out << padded(kErrorColumns[0], kSigmaWidth, true) << padded(kErrorColumns[1], kSigmaWidth, true);
      s.out << '\n';
      break;
    case Format::kCsv:
      s.out << "star,designation,wds,reference," << kEphemerisColumns[0] << ',' << kEphemerisColumns[1] << ','
            << kEphemerisColumns[2];
      if (withErrors) s.out << ',' << kErrorColumns[0] << ',' << kErrorColumns[1];
      s.out << '\n';
      break;
    case Format::kJson:
      // Needs no flush after the head, unlike beginJson, because starsTableRow writes its points
      // through this same writer.
      s.json.emplace(s.out);
      beginDocument(*s.json, "ephem");
      s.json->member("catalogue", catalogue);
      s.json->member("position_angles", equinoxName(equinox));
      s.json->key("stars");
      s.json->beginArray();
      for (const AskedStar& a : stars) {
        s.json->beginObject();
        s.json->member("asked", a.asked);
        s.json->key("star");
        starJson(*s.json, a.orbit);
        // The note stands with each star because the elements with published errors can differ
        // from one orbit to the next.
        if (withErrors) s.json->member("sigma_note", errorsNote(a.orbit.uncertainties));
        s.json->endObject();
      }
      s.json->endArray();
      s.json->key("points");
      s.json->beginArray(text::JsonWriter::Layout::kLines);
      break;
  }
}

void starsTableRow(StarsStream& s, const AskedStar& star, const core::EphemerisPoint& p,
                   const core::PositionErrors* errors) {
  switch (s.format) {
    case Format::kText:
      s.out << padded(star.asked, s.starWidth, false) << "  " << padded(star.orbit.name, s.designationWidth, false)
            << "  " << padded(star.orbit.wds, s.wdsWidth, false) << "  "
            << padded(star.orbit.reference, s.referenceWidth, false)
            << text::formatFixed(p.t, kEpochWidth, kEpochDecimals) << text::formatFixed(p.rho, kRhoWidth, rhoDecimals(p.rho))
            << text::formatFixed(p.theta, kThetaWidth, kThetaDecimals);
      // errors has to be given exactly when the table was begun with withErrors, or rows and
      // headings would have different numbers of columns.
      if (errors)
        s.out << text::formatFixed(errors->rho, kSigmaWidth, rhoDecimals(errors->rho))
              << (thetaKnown(*errors) ? text::formatFixed(errors->theta, kSigmaWidth, thetaErrorDecimals(errors->theta))
                                      : padded(kUndeterminedTheta, kSigmaWidth, true));
      s.out << '\n';
      break;
    case Format::kCsv:
      // The names are free text and may hold a comma, so they go through csvField; the numbers do
      // not need it.
      s.out << csvField(star.asked) << ',' << csvField(star.orbit.name) << ',' << csvField(star.orbit.wds) << ','
            << csvField(star.orbit.reference) << ',' << text::shortestFixedText(p.t) << ','
            << text::shortestText(p.rho) << ',' << text::shortestText(p.theta);
      if (errors)
        s.out << ',' << text::shortestText(errors->rho) << ','
              << (thetaKnown(*errors) ? text::shortestText(errors->theta) : std::string());
      s.out << '\n';
      break;
    case Format::kJson: {
      text::JsonWriter& json = *s.json;
      json.beginObject();
      json.member("star", star.asked);
      // The rows of all stars share one array, so each point repeats the names that tell whose it
      // is; the full description stands once, under "stars".
      json.member("designation", text::orNull(star.orbit.name));
      json.member("wds", text::orNull(star.orbit.wds));
      json.member("reference", text::orNull(star.orbit.reference));
      placeMembers(json, p);
      if (errors) {
        json.member(kErrorColumns[0], errors->rho);
        json.member(kErrorColumns[1], thetaKnown(*errors) ? std::optional<double>(errors->theta) : std::nullopt);
      }
      json.endObject();
      break;
    }
  }
}

void endStarsTable(StarsStream& s) {
  // severalStars comes here even after a star's rows were broken off, since the array left open
  // belongs to the whole table.
  if (s.format == Format::kJson) endPoints(*s.json);
}

}  // namespace vborbit
