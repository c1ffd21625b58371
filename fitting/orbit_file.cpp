/*
 * Writes a fitted orbit as JSON and reads one back, refusing a file whose contents a fit could not
 * have given. Reading runs through a stream with a byte limit, a parser that drops unread members,
 * a check of the form, the conversion, and then checks of covariance, errors, ranges and
 * velocities; the first failure ends it with a problem and a reason. The order matters, because
 * the conversion and the later checks rely on what the earlier ones established. The flag first,
 * set by the check of the form, tells the helpers which of two layouts to read.
 */
#include "fitting/orbit_file.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <nlohmann/json.hpp>

#include "core/elements.h"
#include "core/solver.h"
#include "text/number_text.h"

namespace fitting {
namespace {

using Json = nlohmann::json;
constexpr std::size_t kN = core::kElementCount;

// The bytes of a source up to a limit, past which it ends as if there were
// no more and says so.
class BoundedBuffer : public std::streambuf {
 public:
  // The source is borrowed: it must outlive this buffer. most has to be below the largest
  // std::size_t, since underflow adds 1 to it.
  BoundedBuffer(std::streambuf* source, std::size_t most) : source_(source), left_(most) {}
  bool exceeded() const { return exceeded_; }

 private:
  // The stream calls this when the bytes handed out last are used up. A null source reads as an
  // empty one.
  int_type underflow() override {
    if (source_ == nullptr) return traits_type::eof();
    // One byte more than is left is asked for, as only that tells a source ending exactly at the
    // limit from a longer one. With 10 bytes left, a source of 10 gives 10 and then ends normally,
    // while one of 11 gives 11 and is marked as exceeding.
    const std::streamsize want = static_cast<std::streamsize>(std::min(sizeof bytes_, left_ + 1));
    const std::streamsize got = source_->sgetn(bytes_, want);
    if (got <= 0) return traits_type::eof();
    // The whole block is withheld, so the parser sees text cut short and may complain of its
    // syntax. Callers must therefore ask exceeded() before they believe such a complaint.
    if (static_cast<std::size_t>(got) > left_) {
      exceeded_ = true;
      return traits_type::eof();
    }
    left_ -= static_cast<std::size_t>(got);
    setg(bytes_, bytes_, bytes_ + got);
    // to_int_type keeps a byte of 0xFF from being taken for the end of the file.
    return traits_type::to_int_type(bytes_[0]);
  }

  std::streambuf* source_;
  std::size_t left_;
  bool exceeded_ = false;
  char bytes_[1 << 16];
};

// The members of the file that are read. A fit's JSON also carries every
// measure's residuals, as many as the measures: the parser drops them as it
// goes, so that reading a large fit holds no more than the orbit.
bool kept(int depth, Json::parse_event_t event, const Json& parsed) {
  // Depth 1 is that of the root object's own keys; returning false for a key drops its value with
  // it. Keys further down, such as those within "elements", pass. A member that is to be read in
  // future has to be listed here, or memberOf will find it absent.
  if (depth == 1 && event == Json::parse_event_t::key) {
    const std::string& key = parsed.get_ref<const std::string&>();
    return key == "format" || key == "measures_file" || key == "measures" || key == "elements" ||
           key == "element_errors" || key == "order" || key == "covariance" || key == "velocity_orbit";
  }
  return true;
}

// The type is tested first because get throws on a string, an array or null, and the checks that
// call this run outside readFitFile's try block.
bool finiteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

std::string number(double x) { return text::shortestText(x); }

// The names of the elements in the form of the file: the first (without a
// "format") or this one's.
using Keys = std::array<std::string, kN>;
// Index k stands for the same element in both forms, which lets one k address the name, the error
// and the row of the covariance.
Keys keysOf(bool first) {
  Keys keys;
  for (std::size_t k = 0; k < kN; ++k) keys[k] = first ? kFirstFitElementKeys[k] : std::string(core::kElements[k].key);
  return keys;
}

// A member's value, or null where the object has none.
const Json& memberOf(const Json& object, const std::string& key) {
  // One lasting null value allows a reference to be returned even for an absent member. As
  // anything but an object also gives null, calls can be nested without a test between them. A
  // member written as null counts as absent.
  static const Json none;
  if (!object.is_object()) return none;
  const auto at = object.find(key);
  return at == object.end() ? none : *at;
}

// The value and the error of element k as the file gives them.
const Json& valueOf(const Json& fit, const Keys& keys, bool first, std::size_t k) {
  // A const Json must have the key that [] asks for, so "elements" has to be known to exist, as
  // formProblem makes sure. The first form holds an object with "value" and "error" for each
  // element; the present one holds plain numbers, with the errors in "element_errors".
  const Json& e = memberOf(fit["elements"], keys[k]);
  return first ? memberOf(e, "value") : e;
}
const Json& errorOf(const Json& fit, const Keys& keys, bool first, std::size_t k) {
  return first ? memberOf(memberOf(fit["elements"], keys[k]), "error") : memberOf(memberOf(fit, "element_errors"), keys[k]);
}

// Why the members read are no fitted orbit's in their form; empty when
// they are. first says whether the file is of the first form.
std::string formProblem(const Json& fit, bool& first) {
  // Each check prepares the next: the members are known to exist before they are indexed, and
  // their types before numbers are taken from them. first is written once the root proves to be an
  // object, and is left alone before that.
  if (!fit.is_object()) return "it holds no fitted orbit (the JSON of a fit)";
  const Json& format = memberOf(fit, "format");
  first = format.is_null();
  if (!first && format != Json(kFitFormat))
    return "its \"format\" is not \"" + std::string(kFitFormat) + "\", which this vborbit reads";
  if (!fit.contains("elements") || !fit["elements"].is_object() || !fit.contains("covariance") ||
      (!first && !memberOf(fit, "element_errors").is_object()))
    return "it holds no fitted orbit (the JSON of a fit)";
  const Keys keys = keysOf(first);
  // The covariance is read by position alone. The same names in another order would give one
  // element's variance to another, so the sequence has to match exactly.
  if (!fit.contains("order") || fit["order"] != Json(keys))
    return "its \"order\" is not that of the seven elements of a fit";
  for (std::size_t k = 0; k < kN; ++k)
    if (!finiteNumber(valueOf(fit, keys, first, k)) || !finiteNumber(errorOf(fit, keys, first, k)))
      return "its element \"" + keys[k] + "\" has no finite value and error";
  const Json& c = fit["covariance"];
  if (!c.is_array() || c.size() != kN) return "its covariance is not a 7 by 7 matrix";
  for (std::size_t j = 0; j < kN; ++j) {
    if (!c[j].is_array() || c[j].size() != kN) return "its covariance is not a 7 by 7 matrix";
    for (const Json& x : c[j])
      if (!finiteNumber(x)) return "its covariance holds something other than finite numbers";
  }
  return {};
}

// Call this only after formProblem has returned empty: the elements, errors and covariance are
// converted here without further tests. The name of the measures' file is optional, and is left at
// its default where it is no string.
FittedOrbitFile orbitOf(const Json& fit, bool first) {
  FittedOrbitFile f;
  const Json& measures = memberOf(fit, first ? "measures" : "measures_file");
  if (measures.is_string()) f.measures = measures.get<std::string>();
  const Keys keys = keysOf(first);
  core::ElementValues values{};
  for (std::size_t k = 0; k < kN; ++k) {
    values[k] = valueOf(fit, keys, first, k).get<double>();
    f.errors.*core::kElements[k].uncertainty = errorOf(fit, keys, first, k).get<double>();
    for (std::size_t j = 0; j < kN; ++j) f.covariance[k][j] = fit["covariance"][k][j].get<double>();
  }
  f.elements = core::elementsOf(values);
  return f;
}

// The velocity elements of "velocity_orbit", where the file has it; why
// they cannot be read.
std::string velocitiesOf(const Json& fit, FittedOrbitFile& f) {
  // A file without velocities is no problem: the reason is empty and f.velocities stays as it was.
  const Json& v = memberOf(fit, "velocity_orbit");
  if (v.is_null()) return {};
  const Json &k1 = memberOf(v, "k1_kms"), &k2 = memberOf(v, "k2_kms"), &gamma = memberOf(v, "gamma_kms");
  const Json& offsets = memberOf(v, "offsets");
  const Json& reference = memberOf(v, "reference_instrument");
  // Either amplitude may be null, for a component without velocities, but the condition below
  // refuses a file where both are.
  const auto amplitude = [](const Json& k) { return k.is_null() || (finiteNumber(k) && k.get<double>() >= 0); };
  if (!v.is_object() || !amplitude(k1) || !amplitude(k2) || (k1.is_null() && k2.is_null()) || !finiteNumber(gamma) ||
      !offsets.is_array() || !reference.is_string())
    return "its velocity_orbit gives no k1_kms or k2_kms not below 0, gamma_kms, reference_instrument and offsets";
  // Filled apart from f and moved in at the end, so that a bad offset does not leave f with half
  // of the velocities.
  VelocityElements e;
  e.hasA = !k1.is_null(), e.hasB = !k2.is_null();
  if (e.hasA) e.k1 = k1.get<double>();
  if (e.hasB) e.k2 = k2.get<double>();
  e.gamma = gamma.get<double>();
  // The reference instrument comes first and has no offset, so offsets[n] belongs to instruments[n
  // + 1]: two offsets go with three instruments.
  e.instruments.push_back(reference.get<std::string>());
  for (const Json& o : offsets) {
    const Json &name = memberOf(o, "instrument"), &offset = memberOf(o, "offset_kms");
    if (!name.is_string() || !finiteNumber(offset)) return "an offset of its velocity_orbit gives no instrument and offset_kms";
    e.instruments.push_back(name.get<std::string>());
    e.offsets.push_back(offset.get<double>());
  }
  f.velocities = std::move(e);
  return {};
}

// Why an error is not the one the covariance gives: below 0, or not the
// square root of its variance; empty when it is.
std::string errorsProblem(const FittedOrbitFile& f, const Keys& keys) {
  for (std::size_t k = 0; k < kN; ++k) {
    // Each uncertainty was set by orbitOf, so it can be dereferenced.
    const double error = *(f.errors.*core::kElements[k].uncertainty);
    const std::string key = "\"" + keys[k] + "\"";
    if (error < 0) return "its element " + key + " has the error " + number(error) + ", below 0";
    // covarianceProblem has to have refused negative variances before this root is taken. The
    // tolerance is relative: a variance of 0.04 gives 0.2, and the error may differ from it by 0.2
    // times kErrorAgreement. With a variance of 0 the error must be exactly 0.
    const long double root = std::sqrt(static_cast<long double>(f.covariance[k][k]));
    if (std::fabs(error - root) > kErrorAgreement * root)
      return "the error " + number(error) + " of its element " + key +
             " is not the square root of the element's variance in its covariance, " + number(f.covariance[k][k]);
  }
  return {};
}

// Why the elements are not where a fit gives them; empty when they are.
// The solver's own ranges (core::elementsProblem) are looked at before.
std::string rangeProblem(const core::OrbitalElements& e) {
  if (!(e.period > 0)) return "its period " + number(e.period) + " y is not above 0, as a fit's is";
  if (e.period > kLongestFittedPeriod)
    return "its period " + number(e.period) + " y is longer than any a fit gives (" +
           text::formatFixed(kLongestFittedPeriod, 1, 0) + " y)";
  if (!(e.semiaxis > 0)) return "its semi-axis " + number(e.semiaxis) + "\" is not above 0, as a fit's is";
  const struct {
    const char* name;
    double value, most;
  } angles[] = {{"inclination", e.inclination, 180}, {"node", e.node, 360},
                {"periastron longitude", e.periastronLongitude, 360}};
  // Both ends are allowed, so a node of 360° passes as well as one of 0°.
  for (const auto& a : angles)
    if (!(a.value >= 0 && a.value <= a.most))
      return std::string("its ") + a.name + " " + number(a.value) + "\u00b0 is not from 0 to " + number(a.most) +
             "\u00b0, as a fit's is";
  return {};
}

// The least eigenvalue of the symmetric matrix m, by Jacobi's rotations
// (Golub and Van Loan, Matrix Computations, 8.5): each sweep turns every
// off-diagonal element to 0 in turn, and the sweeps converge quadratically.
long double leastEigenvalue(std::array<std::array<long double, kN>, kN> m) {
  constexpr int kSweeps = 60;  // a 7 by 7 matrix needs some ten
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    long double off = 0;
    for (std::size_t p = 0; p < kN; ++p)
      for (std::size_t q = p + 1; q < kN; ++q) off += m[p][q] * m[p][q];
    // off is the sum of the squares above the diagonal; below this bound each such element is
    // under 1e-20. An absolute bound suits a matrix of correlations, whose diagonal is 1 or 0.
    if (off < 1e-40L) break;
    for (std::size_t p = 0; p < kN; ++p)
      for (std::size_t q = p + 1; q < kN; ++q) {
        // An element already 0 needs no turn, and would be the divisor in theta.
        if (m[p][q] == 0) continue;
        // theta is the cotangent of twice the angle, and t the smaller root of t² + 2 theta t − 1
        // = 0, which keeps the turn within 45°. For equal diagonal elements 1 and m[p][q] = 0.5,
        // theta is 0, t is 1, c and s are 0.7071, and the diagonal becomes 0.5 and 1.5.
        const long double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
        const long double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const long double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (std::size_t k = 0; k < kN; ++k) {  // columns p and q
          const long double mkp = m[k][p], mkq = m[k][q];
          m[k][p] = c * mkp - s * mkq, m[k][q] = s * mkp + c * mkq;
        }
        // This must follow the loop over columns and work on its results: both together make a
        // similarity transformation, which keeps the eigenvalues and the symmetry. Each pair is
        // copied before it is overwritten.
        for (std::size_t k = 0; k < kN; ++k) {  // rows p and q
          const long double mpk = m[p][k], mqk = m[q][k];
          m[p][k] = c * mpk - s * mqk, m[q][k] = s * mpk + c * mqk;
        }
      }
  }
  // With the rest turned to 0, the diagonal holds the eigenvalues, in no particular order.
  long double least = m[0][0];
  for (std::size_t k = 1; k < kN; ++k) least = std::min(least, m[k][k]);
  return least;
}

// The covariance comes first because errorsProblem takes the roots of its variances.
std::string orbitProblem(const FittedOrbitFile& f, const Keys& keys) {
  if (std::string why = covarianceProblem(f.covariance); !why.empty()) return why;
  return errorsProblem(f, keys);
}

// A 7 by 7 matrix as an array of its rows.
void matrixJson(text::JsonWriter& json, const core::ElementCovariance& m) {
  json.beginArray();
  for (const auto& row : m) {
    json.beginArray();
    for (const double x : row) json.value(x);
    json.endArray();
  }
  json.endArray();
}

}  // namespace

const char* lossName(LossKind loss) {
  switch (loss) {
    case LossKind::kHuber: return "huber";
    case LossKind::kCauchy: return "cauchy";
    case LossKind::kLeastSquares: break;
  }
  return "least-squares";
}

// Writes members only: the caller begins the object before and ends it after, and may add members
// of its own. The names and layout of those read back must stay in step with kept, formProblem and
// orbitOf. "periods_searched_y" and "fixed" appear only where there is something to tell.
void writeFittedOrbit(text::JsonWriter& json, const FittedOrbit& o, std::string_view measuresFile) {
  json.member("format", kFitFormat);
  json.member("measures_file", measuresFile);
  json.member("count", o.count);
  json.member("span_y", o.span);
  if (o.searched) {
    json.key("periods_searched_y");
    json.beginArray();
    json.value(o.searched->shortest);
    json.value(o.searched->longest);
    json.endArray();
  }
  json.key("elements");
  json.beginObject();
  for (const core::ElementDefinition& d : core::kElements) json.member(d.key, o.elements.*d.value);
  json.endObject();
  json.key("element_errors");
  json.beginObject();
  for (std::size_t k = 0; k < kN; ++k) json.member(core::kElements[k].key, o.errors[k]);
  json.endObject();
  json.key("order");
  json.beginArray();
  for (const core::ElementDefinition& d : core::kElements) json.value(d.key);
  json.endArray();
  if (std::find(o.fixed.begin(), o.fixed.end(), true) != o.fixed.end()) {
    json.key("fixed");
    json.beginArray();
    for (std::size_t k = 0; k < kN; ++k)
      if (o.fixed[k]) json.value(core::kElements[k].key);
    json.endArray();
  }
  json.key("covariance");
  matrixJson(json, o.covariance);
  json.key("correlation");
  matrixJson(json, o.correlation);
  json.member("chi2", o.chiSquare);
  json.member("freedom", o.freedom);
  json.member("reduced_chi2", o.reducedChiSquare);
  json.member("errors_scaled", o.errorsScaled);
  json.key("rms");
  json.beginObject();
  json.member("theta_deg", o.rmsTheta);
  json.member("rho_arcsec", o.rmsRho);
  json.endObject();
  json.member("period_beyond_span", o.periodBeyondSpan);
  json.member("loss", lossName(o.loss));
  json.member("loss_sum", o.lossSum);
  json.member("nodes", o.nodes);
}

// The entries must be finite. The variances are tested first, as the scale below is a root of
// their products.
std::string covarianceProblem(const core::ElementCovariance& c) {
  for (std::size_t j = 0; j < kN; ++j)
    if (c[j][j] < 0) return "its covariance has a negative variance";
  // As correlations, which the elements' units do not scale; an element
  // without variance has no correlation.
  std::array<std::array<long double, kN>, kN> r{};
  for (std::size_t j = 0; j < kN; ++j)
    for (std::size_t k = 0; k < kN; ++k) {
      // Variances of 4 and 9 give the scale 6, so a covariance of 3 becomes the correlation 0.5.
      const long double scale = std::sqrt(static_cast<long double>(c[j][j]) * c[k][k]);
      // A positive semi-definite matrix with a zero on its diagonal has zeros along that whole row
      // and column. Such an element keeps its zeros in r and adds only an eigenvalue of 0.
      if (scale == 0) {
        if (c[j][k] != 0)
          return "its covariance is not positive semi-definite: an element without variance is correlated";
        continue;
      }
      r[j][k] = c[j][k] / scale;
    }
  for (std::size_t j = 0; j < kN; ++j)
    for (std::size_t k = 0; k < j; ++k)
      if (std::fabs(r[j][k] - r[k][j]) > kCorrelationTolerance) return "its covariance is not symmetric";
  // The two halves may still differ within the tolerance; their mean gives leastEigenvalue the
  // exact symmetry it assumes.
  for (std::size_t j = 0; j < kN; ++j)
    for (std::size_t k = 0; k < j; ++k) r[j][k] = r[k][j] = (r[j][k] + r[k][j]) / 2;
  // Two fully correlated elements have the eigenvalues 0 and 2, and rounding can carry the 0
  // slightly below, hence the tolerance.
  if (const long double least = leastEigenvalue(r); least < -kCorrelationTolerance)
    return "its covariance is not positive semi-definite: as correlations, it has the eigenvalue " +
           number(static_cast<double>(least));
  return {};
}

// The bytes are taken from the buffer of in directly, so the state flags of in do not tell how the
// reading went; the returned value does.
FitFileReading readFitFile(std::istream& in) {
  FitFileReading reading;
  const auto refused = [&reading](FitFileReading::Problem problem, std::string why) {
    reading.problem = problem, reading.why = std::move(why);
    return reading;
  };
  BoundedBuffer bounded(in.rdbuf(), kMostFitFileBytes);
  std::istream source(&bounded);
  Json fit;
  try {
    // The handlers go from the narrower type to the wider: out_of_range and parse_error derive
    // from Json::exception, and that from std::exception, so a wider one placed earlier would hide
    // them.
    fit = Json::parse(source, kept);
  } catch (const Json::out_of_range& e) {
    if (bounded.exceeded()) return refused(FitFileReading::kTooLarge, {});
    // "number overflow parsing '1e400'": the number is what is quoted.
    const std::string what = e.what();
    // Without quotes both searches give npos, and with a single one the same place; open < close
    // then fails and the text stays empty.
    const std::size_t open = what.find('\''), close = what.rfind('\'');
    const std::string text = open < close ? what.substr(open + 1, close - open - 1) : std::string();
    return refused(FitFileReading::kNumberBeyondRange, text);
  } catch (const Json::parse_error& e) {
    if (bounded.exceeded()) return refused(FitFileReading::kTooLarge, {});
    return refused(FitFileReading::kNoJson, "at byte " + std::to_string(e.byte));
  } catch (const Json::exception& e) {
    return refused(FitFileReading::kNoJson, e.what());
  } catch (const std::bad_alloc&) {
    return refused(FitFileReading::kOutOfMemory, {});
  } catch (const std::exception& e) {
    return refused(FitFileReading::kReadFailed, e.what());
  }
  // The limit can also be passed without an exception, where the JSON is complete and only blanks
  // run on beyond it.
  if (bounded.exceeded()) return refused(FitFileReading::kTooLarge, {});
  bool first = false;
  if (std::string why = formProblem(fit, first); !why.empty())
    return refused(FitFileReading::kNoFittedOrbit, std::move(why));
  FittedOrbitFile f = orbitOf(fit, first);
  if (std::string why = orbitProblem(f, keysOf(first)); !why.empty())
    return refused(FitFileReading::kNoFittedOrbit, std::move(why));
  // The solver's ranges come before those of a fit, so that an orbit nothing can be computed from
  // is reported as that.
  if (std::string why = core::elementsProblemText(f.elements); !why.empty())
    return refused(FitFileReading::kCannotBeComputed, std::move(why));
  if (std::string why = rangeProblem(f.elements); !why.empty())
    return refused(FitFileReading::kNoFittedOrbit, std::move(why));
  if (std::string why = velocitiesOf(fit, f); !why.empty()) return refused(FitFileReading::kNoFittedOrbit, std::move(why));
  // The orbit is handed over only here, so a refused reading carries none.
  reading.orbit = std::move(f);
  return reading;
}

}  // namespace fitting
