#include "catalogue/star_search.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>

#include "app/numbers.h"
#include "app/output.h"
#include "app/run_end.h"
#include "catalogue/catalogue.h"
#include "catalogue/orbit_choice.h"
#include "dbase/table.h"

namespace catalogue {
namespace {

namespace f = catalogue::field;

// A field of the current record as vborbit shows it: without the blanks
// around it, the empty text when the table has no such field (an older
// catalogue without HD). A control character (a byte below 32, or 127)
// becomes U+FFFD: none belongs in a catalogue's text, and an escape sequence
// would reach the user's terminal. Other bytes stay as stored.
std::string value(Field field) {
  const text::ShortString stored = dbase::fieldValue(field.name(), dbase::kTrimBoth);
  std::string shown;
  for (const char c : stored.view()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      shown += "\xEF\xBF\xBD";
    else
      shown += c;
  }
  return shown;
}

// The seven elements as vbephem reads them (a blank one is 0, as a circular
// orbit's LNGPER may be), and the first that is not blank and no number.
OrbitalElements readElements(std::string& problem) {
  const Field names[] = {f::PERIOD_Y, f::PERIAS_T, f::ECCEN, f::SEMIAX, f::INCLIN, f::NODE, f::LNGPER};
  double values[7] = {};
  for (int k = 0; k < 7; ++k) {
    const std::string text = value(names[k]);
    const auto reading = numbers::parseReal(text);
    values[k] = reading.value;
    if (!reading.ok() && !text.empty() && problem.empty()) problem = std::string(names[k].name()) + " \"" + text + "\" is no number";
  }
  return {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
}

// The solver works for P ≠ 0 and 0 ≤ e < 1.
std::string rangeProblem(const OrbitalElements& el) {
  if (el.period == 0) return "the period is 0";
  if (!(el.eccentricity >= 0 && el.eccentricity < 1))
    return "the eccentricity " + numbers::formatFixed(el.eccentricity, 1, 6) + " is not from 0 to below 1";
  return {};
}

Orbit currentOrbit(std::uint32_t record) {
  Orbit o;
  o.record = record;
  o.wds = value(f::WDS);
  o.name = value(f::NAME);
  o.ads = value(f::ADS);
  o.hd = value(f::HD);
  o.hip = value(f::HIP);
  o.grade = value(f::GRADE);
  o.reference = value(f::REF);
  o.equinox = value(f::EQUINOX);
  o.period = value(f::PERIOD_Y);
  o.semiaxis = value(f::SEMIAX);
  o.ra = coordinate(f::ALPHA);
  o.dec = coordinate(f::DELTA);
  o.elements = readElements(o.problem);
  if (o.problem.empty()) o.problem = rangeProblem(o.elements);
  return o;
}

constexpr std::size_t kWdsLength = 10;  // ddddd±dddd, before any components

// Whether asked, folded components, are the current orbit's: those written
// after the designation in the WDS field, else those the NAME names, else
// designation::kUnnamedPair.
bool componentsMatch(const std::string& asked) {
  if (asked.empty()) return false;
  const std::string wds = value(f::WDS);
  const std::string after = designation::folded(std::string_view(wds).substr(std::min(wds.size(), kWdsLength)));
  if (!after.empty()) return after == asked;
  const std::string named = designation::folded(designation::componentsOf(value(f::NAME)));
  return named.empty() ? asked == designation::kUnnamedPair : named == asked;
}

bool wdsMatches(const designation::Query& q) {
  if (value(f::WDS).compare(0, q.key.size(), q.key) != 0) return false;
  return q.components.empty() || componentsMatch(q.components);
}

// A NAME by its beginning, or a NAME that names no components followed by
// the orbit's components.
bool nameMatches(const designation::Query& q) {
  const std::string name = value(f::NAME);
  return designation::nameMatches(q.key, name) || componentsMatch(designation::componentsAdded(q.key, name));
}

bool currentMatches(const designation::Query& q) {
  using designation::Kind;
  switch (q.kind) {
    case Kind::kAds: return designation::numberKey(value(f::ADS)) == q.key;
    case Kind::kHd: return designation::numberKey(value(f::HD)) == q.key;
    case Kind::kHip: return designation::numberKey(value(f::HIP)) == q.key;
    case Kind::kWds: return wdsMatches(q);
    case Kind::kName: return nameMatches(q);
  }
  return false;
}

std::string openedPath;  // the open table's, for the read error

[[noreturn]] void throwReadError(int) {
  throw CatalogueReadError(openedPath + " is cut short: it ends before the header or the records it declares");
}

}  // namespace

std::string openCatalogue(const std::string& path) {
  if (path.size() > text::kMaxLength)
    return "the catalogue's path is longer than " + std::to_string(text::kMaxLength) + " bytes: " + path;
  if (!std::ifstream(path)) return path + " cannot be read: " + std::strerror(errno);
  output::setDiscard(true);
  run::setEndHook(throwReadError);
  openedPath = path;
  try {
    if (!dbase::openTable(text::ShortString(path))) return path + " is no dBase III table this program can read";
  } catch (const CatalogueReadError&) {
    return path + " is no dBase III table: it ends before the header it declares";
  }
  return {};
}

void closeCatalogue() { dbase::closeTable(); }

std::uint32_t catalogueRecords() {
  const std::int32_t n = dbase::recordCount();
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

std::vector<Orbit> findOrbits(const designation::Query& query) {
  std::vector<Orbit> found;
  const std::uint32_t n = catalogueRecords();
  for (std::uint32_t record = 1; record <= n; ++record) {
    if (!dbase::readRecord(static_cast<std::int32_t>(record))) break;
    if (currentMatches(query)) found.push_back(currentOrbit(record));
  }
  return found;
}

std::optional<Orbit> orbitAt(std::uint32_t n) {
  if (n == 0 || n > catalogueRecords() || !dbase::readRecord(static_cast<std::int32_t>(n))) return std::nullopt;
  return currentOrbit(n);
}

Resolution resolveStar(std::vector<Orbit> matches) {
  Resolution r;
  std::set<std::string> pairs;
  for (const Orbit& o : matches) pairs.insert(designation::pairKey(o.wds, o.name));
  r.pairs = pairs.size();
  r.matches = std::move(matches);
  if (r.matches.empty()) return r;
  if (r.pairs > 1) {
    r.outcome = Resolution::kSeveralPairs;
    return r;
  }
  if (r.matches.size() == 1) {
    r.outcome = Resolution::kOne;
    return r;
  }
  std::vector<orbitChoice::Candidate> candidates;
  for (const Orbit& o : r.matches) candidates.push_back({o.grade, o.reference});
  r.outcome = Resolution::kBestOfPair;
  r.chosen = orbitChoice::bestOrbit(candidates);
  return r;
}

}  // namespace catalogue
