// orbitize!'s tables of measures (orbitize.readthedocs.io, "Formatting
// Input"), as CSV: # lines passed over, a header row, then a row an epoch.
// Every row has epoch (MJD = JD − 2400000.5; a value above 2400000 is taken
// as a whole Julian date, as orbitize! does, and said) and object (0 the
// primary, 1 and up its companions), and one or more of
//
//   sep, pa          separation (mas) and position angle (degrees east of
//                    north), with sep_err, pa_err and seppa_corr;
//   raoff, decoff    offsets east and north (mas), with raoff_err,
//                    decoff_err and radec_corr;
//   rv               a radial velocity (km/s) of the object, with rv_err;
//
// or orbitize!'s own table: quant1, quant1_err, quant2, quant2_err,
// quant12_corr and quant_type (seppa, radec or rv). instrument labels a
// row's data set. A value left out is blank, nan or --.
//
// The measures are the first companion's (others are left out and said);
// offsets become ρ and θ, their errors the errors along and across the
// line from the primary, the rest of their correlation kept as the
// correlation of ρ's and θ's errors. An object's velocity is A's for the
// primary, B's for the companion.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/angle_wrap.h"
#include "measures/format_reader.h"
#include "text/csv_row.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace measures::detail {
namespace {

constexpr long double kModifiedJulianDate = 2400000.5L;
constexpr double kWholeJulianDate = 2400000;
constexpr long double kDegreesPerRadian = 180 / std::numbers::pi_v<long double>;
constexpr double kMasPerArcsecond = 1000;
constexpr double kFewMas = 10;
constexpr double kMostObject = 1e6;  // a system of more bodies is no table's  // separations all below it are more likely arcseconds

enum Column {
  kEpoch, kObject, kSep, kSepErr, kPa, kPaErr, kSeppaCorr, kRaoff, kRaoffErr, kDecoff, kDecoffErr, kRadecCorr,
  kRv, kRvErr, kInstrument, kQuant1, kQuant1Err, kQuant2, kQuant2Err, kQuant12Corr, kQuantType, kColumns
};
constexpr const char* kNames[kColumns] = {
    "epoch", "object", "sep", "sep_err", "pa", "pa_err", "seppa_corr", "raoff", "raoff_err", "decoff", "decoff_err",
    "radec_corr", "rv", "rv_err", "instrument", "quant1", "quant1_err", "quant2", "quant2_err", "quant12_corr",
    "quant_type"};

bool leftOut(std::string_view text) {
  const std::string t = text::capitals(text::trimmed(text));
  return t.empty() || t == "NAN" || t == "--";
}

class OrbitizeReader : public FormatReader {
 public:
  bool ready() const override { return headerRead_; }
  std::string noHeader() const override { return "no header row (orbitize! names epoch and object)"; }
  LineKind read(std::string_view line, long number, Measure& m, Velocity& v, BadRow& bad) override;
  std::vector<std::string> notes() const override;

 private:
  struct Row {
    std::vector<std::string> fields;
    std::string field;  // the field a problem is of
  };
  std::string readHeader(std::string_view line);
  bool given(const Row& r, Column c) const { return at_[c] && !leftOut(r.fields[*at_[c]]); }
  std::string number(Row& r, Column c, double& x, bool positive = false) const;
  std::string optional(Row& r, Column c, std::optional<double>& x, bool positive) const;
  std::string sepPa(Row& r, Column sep, Column pa, Column sepErr, Column paErr, Column corr, Measure& m) const;
  std::string offsets(Row& r, Column ra, Column dec, Column raErr, Column decErr, Column corr, Measure& m) const;
  std::string readRow(std::string_view line, long lineNumber, Row& r, Measure& m, Velocity& v, LineKind& kind);

  bool headerRead_ = false;
  std::size_t headerSize_ = 0;
  std::array<std::optional<std::size_t>, kColumns> at_{};
  std::optional<long> companion_;
  double widest_ = 0;  // the largest separation read, arcseconds
  std::size_t measures_ = 0;
  NotedLines otherCompanions_, asJulianDates_, twoSets_;
};

std::string OrbitizeReader::readHeader(std::string_view line) {
  auto names = text::splitCsvRow(line);
  if (!names) return "the header's quoted field is not closed";
  headerSize_ = names->size();
  for (std::size_t k = 0; k < names->size(); ++k)
    for (int c = 0; c < kColumns; ++c)
      if (text::capitals(text::trimmed((*names)[k])) == text::capitals(kNames[c])) {
        if (at_[c]) return std::string("the header names the ") + kNames[c] + " column twice";
        at_[c] = k;
      }
  for (const Column c : {kEpoch, kObject})
    if (!at_[c]) return std::string("the header names no ") + kNames[c] + " column (orbitize! names epoch and object)";
  std::vector<std::string> own = {"object"};
  if (at_[kInstrument]) own.push_back("instrument");
  own.push_back("mjd");
  columns = convertedColumns(own);
  return {};
}

std::string OrbitizeReader::number(Row& r, Column c, double& x, bool positive) const {
  r.field = kNames[c];
  if (!at_[c]) return std::string(kNames[c]) + " is missing: the header names no " + kNames[c] + " column";
  const OptionalNumber n = optionalNumber(r.fields[*at_[c]]);
  if (!n.ok || (positive && !(n.value > 0)))
    return std::string(kNames[c]) + " " + quoted(r.fields[*at_[c]]) + " is no number" + (positive ? " above 0" : "");
  x = n.value;
  return {};
}

std::string OrbitizeReader::optional(Row& r, Column c, std::optional<double>& x, bool positive) const {
  if (!given(r, c)) return {};
  double value = 0;
  if (std::string why = number(r, c, value, positive); !why.empty()) return why;
  x = value;
  return {};
}

std::string OrbitizeReader::sepPa(Row& r, Column sep, Column pa, Column sepErr, Column paErr, Column corr,
                                  Measure& m) const {
  double s = 0, p = 0;
  if (std::string why = number(r, sep, s); !why.empty()) return why;
  if (std::string why = rhoProblem(s, kNames[sep], r.fields[*at_[sep]]); !why.empty()) return why;
  if (std::string why = number(r, pa, p); !why.empty()) return why;
  if (std::string why = thetaProblem(p, kNames[pa], r.fields[*at_[pa]]); !why.empty()) return why;
  m.rho = static_cast<double>(static_cast<long double>(s) / kMasPerArcsecond);
  m.theta = p;
  std::optional<double> sErr, pErr;
  if (std::string why = optional(r, sepErr, sErr, true); !why.empty()) return why;
  if (std::string why = optional(r, paErr, pErr, true); !why.empty()) return why;
  if (sErr) m.sigmaRho = static_cast<double>(static_cast<long double>(*sErr) / kMasPerArcsecond);
  m.sigmaTheta = pErr;
  if (std::string why = optional(r, corr, m.correlation, false); !why.empty()) return why;
  if (m.correlation && !(std::fabs(*m.correlation) <= 1))
    return std::string(kNames[corr]) + " " + quoted(r.fields[*at_[corr]]) + " is no correlation (-1 to 1)";
  return {};
}

std::string OrbitizeReader::offsets(Row& r, Column ra, Column dec, Column raErr, Column decErr, Column corr,
                                    Measure& m) const {
  double east = 0, north = 0;
  if (std::string why = number(r, ra, east); !why.empty()) return why;
  if (std::string why = number(r, dec, north); !why.empty()) return why;
  const long double e = east, n = north;
  const long double rho = std::hypot(e, n);
  const long double theta = core::withinTurn(std::atan2(e, n) * kDegreesPerRadian);
  m.rho = static_cast<double>(rho / kMasPerArcsecond);
  m.theta = static_cast<double>(theta);
  if (m.theta >= 360) m.theta = 0;
  std::optional<double> se, sn, c;
  if (std::string why = optional(r, raErr, se, true); !why.empty()) return why;
  if (std::string why = optional(r, decErr, sn, true); !why.empty()) return why;
  if (std::string why = optional(r, corr, c, false); !why.empty()) return why;
  if (c && !(std::fabs(*c) <= 1))
    return std::string(kNames[corr]) + " " + quoted(r.fields[*at_[corr]]) + " is no correlation (-1 to 1)";
  if (!se || !sn || !(rho > 0)) return {};
  // The covariance of (east, north) turned onto the line from the primary
  // (radial, sin θ, cos θ) and across it (towards increasing θ, cos θ,
  // −sin θ).
  const long double s = e / rho, co = n / rho;
  const long double cee = static_cast<long double>(*se) * *se, cnn = static_cast<long double>(*sn) * *sn;
  const long double cen = c.value_or(0) * static_cast<long double>(*se) * *sn;
  const long double radial = s * s * cee + 2 * s * co * cen + co * co * cnn;
  const long double across = co * co * cee - 2 * s * co * cen + s * s * cnn;
  const long double both = s * co * cee + (co * co - s * s) * cen - s * co * cnn;
  m.sigmaRho = static_cast<double>(std::sqrt(radial) / kMasPerArcsecond);
  m.sigmaTheta = static_cast<double>(std::sqrt(across) / rho * kDegreesPerRadian);
  if (radial > 0 && across > 0) m.correlation = static_cast<double>(both / std::sqrt(radial * across));
  return {};
}

std::string OrbitizeReader::readRow(std::string_view line, long lineNumber, Row& r, Measure& m, Velocity& v,
                                    LineKind& kind) {
  auto fields = text::splitCsvRow(line);
  if (!fields) return "a quoted field is not closed";
  if (fields->size() != headerSize_)
    return "the row has " + std::to_string(fields->size()) + " fields, the header " + std::to_string(headerSize_);
  r.fields = std::move(*fields);
  double epoch = 0, object = 0;
  if (std::string why = number(r, kEpoch, epoch); !why.empty()) return why;
  const bool julian = epoch > kWholeJulianDate;
  const std::optional<double> year =
      yearOfJulianDate(static_cast<long double>(epoch) + (julian ? 0.0L : kModifiedJulianDate));
  if (!given(r, kEpoch) || !year) return "epoch " + quoted(r.fields[*at_[kEpoch]]) + " is no MJD within the years -100000 to 100000";
  if (std::string why = number(r, kObject, object); !why.empty() || !given(r, kObject) || object < 0 ||
                                                    object > kMostObject || object != std::floor(object))
    return "object " + quoted(r.fields[*at_[kObject]]) + " is no object number (0 the primary, 1 and up its companions)";
  const long objectNumber = static_cast<long>(object);
  const std::string type = at_[kQuantType] ? text::capitals(text::trimmed(r.fields[*at_[kQuantType]])) : "";
  const bool quantities = at_[kQuantType].has_value() && at_[kQuant1];
  const bool seppa = quantities ? type == "SEPPA" : given(r, kSep) || given(r, kPa);
  const bool radec = quantities ? type == "RADEC" : given(r, kRaoff) || given(r, kDecoff);
  const bool rv = quantities ? type == "RV" : given(r, kRv);
  r.field = quantities ? kNames[kQuantType] : "";
  if (quantities && !seppa && !radec && !rv)
    return "quant_type " + quoted(r.fields[*at_[kQuantType]]) + " is none of seppa, radec and rv";
  if (!seppa && !radec && !rv) return "the row gives neither sep and pa, raoff and decoff, nor rv";
  if (rv) {
    double x = 0;
    if (std::string why = number(r, quantities ? kQuant1 : kRv, x); !why.empty()) return why;
    v.epoch = *year, v.velocity = x;
    if (std::string why = optional(r, quantities ? kQuant1Err : kRvErr, v.error, true); !why.empty()) return why;
    if (at_[kInstrument]) v.instrument = text::trimmed(r.fields[*at_[kInstrument]]);
  }
  const bool measure = seppa || radec;
  if (measure && objectNumber == 0) return "object 0 is the primary: a position of it against itself is no measure";
  if (measure) {
    if (seppa && radec) twoSets_.add(lineNumber);
    std::string why = seppa ? (quantities ? sepPa(r, kQuant1, kQuant2, kQuant1Err, kQuant2Err, kQuant12Corr, m)
                                          : sepPa(r, kSep, kPa, kSepErr, kPaErr, kSeppaCorr, m))
                            : (quantities ? offsets(r, kQuant1, kQuant2, kQuant1Err, kQuant2Err, kQuant12Corr, m)
                                          : offsets(r, kRaoff, kDecoff, kRaoffErr, kDecoffErr, kRadecCorr, m));
    if (!why.empty()) return why;
    m.epoch = *year;
  }
  if (julian) asJulianDates_.add(lineNumber);
  if (!companion_ && objectNumber > 0 && measure) companion_ = objectNumber;
  const bool ours = objectNumber == 0 || !companion_ || objectNumber == *companion_;
  if (rv) v.component = objectNumber == 0 ? Component::kA : Component::kB;
  if (!ours) {
    otherCompanions_.add(lineNumber);
    kind = LineKind::kPassedOver;
    return {};
  }
  if (measure) {
    std::vector<std::string> own = {std::string(text::trimmed(r.fields[*at_[kObject]]))};
    if (at_[kInstrument]) own.emplace_back(text::trimmed(r.fields[*at_[kInstrument]]));
    own.emplace_back(text::trimmed(r.fields[*at_[kEpoch]]));
    setConvertedFields(m, {}, {}, {}, std::move(own));
    widest_ = std::max(widest_, m.rho);
    ++measures_;
    kind = LineKind::kMeasure;
    if (rv) extra_ = v;
    return {};
  }
  kind = LineKind::kVelocity;
  return {};
}

LineKind OrbitizeReader::read(std::string_view line, long number, Measure& m, Velocity& v, BadRow& bad) {
  const std::string_view t = text::trimmed(line);
  if (t.empty() || t.front() == '#') return LineKind::kPassedOver;
  if (!headerRead_) {
    headerRead_ = true;
    if (std::string why = readHeader(line); !why.empty()) error = "line " + std::to_string(number) + ": " + why;
    return LineKind::kPassedOver;
  }
  Row r;
  LineKind kind = LineKind::kBadRow;
  std::string why = readRow(line, number, r, m, v, kind);
  if (why.empty()) return kind;
  extra_.reset();
  bad.field = r.field;
  bad.reason = std::move(why);
  return LineKind::kBadRow;
}

std::vector<std::string> OrbitizeReader::notes() const {
  std::vector<std::string> n;
  if (!otherCompanions_.empty())
    n.push_back(counted(otherCompanions_.size(), "row", "rows") + " of companions other than object " +
                std::to_string(companion_.value_or(1)) + " left out (" + otherCompanions_.text() + ")");
  if (!asJulianDates_.empty())
    n.push_back(counted(asJulianDates_.size(), "epoch", "epochs") +
                " above 2400000 read as Julian dates, not MJD (" + asJulianDates_.text() + ")");
  // orbitize! gives separations in mas: a table whose all are below 10 mas
  // may hold them in arcseconds.
  if (measures_ > 0 && widest_ < kFewMas / kMasPerArcsecond)
    n.push_back("every separation is below " + std::to_string(static_cast<int>(kFewMas)) +
                " mas: orbitize! tables give them in mas; if these are arcseconds, give the file as CSV (its epoch "
                "column named mjd)");
  if (!twoSets_.empty())
    n.push_back(counted(twoSets_.size(), "row gives", "rows give") +
                " both sep and pa and raoff and decoff: sep and pa read (" + twoSets_.text() + ")");
  return n;
}

}  // namespace

std::unique_ptr<FormatReader> orbitizeReader() { return std::make_unique<OrbitizeReader>(); }

}  // namespace measures::detail
