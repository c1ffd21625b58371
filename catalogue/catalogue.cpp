#include "catalogue/catalogue.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "catalogue/orbit_choice.h"
#include "catalogue/star_names.h"
#include "core/solver.h"
#include "sky/precession.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace catalogue {
namespace {

namespace f = catalogue::field;

}  // namespace

double coordinateDegrees(std::string_view text) {
  const double value = text::parseReal(text).value;
  return static_cast<double>(value / kCoordinateUnitsPerDegree);
}

Catalogue::Catalogue(dbase::Table table) : table_(std::move(table)) {
  for (std::size_t k = 0; k < kFieldCount; ++k) {
    fieldNumbers_[k] = table_.fieldNumber(kSchema[k].name);
    if (fieldNumbers_[k] != 0)
      places_[k] = {table_.fieldOffset(fieldNumbers_[k]), table_.fieldInfo(fieldNumbers_[k]).length};
  }
}

std::uint32_t Catalogue::records() const {
  const std::int32_t n = table_.recordCount();
  return n > 0 ? static_cast<std::uint32_t>(n) : 0;
}

namespace {

bool gotRecord(dbase::RecordRead r, const dbase::Table& table, std::optional<CutShort>& cutShort) {
  switch (r) {
    case dbase::RecordRead::kRead: return true;
    case dbase::RecordRead::kNoSuchRecord: return false;
    case dbase::RecordRead::kShortRead: cutShort = CutShort{table.path(), table.lastShortRead()}; return false;
  }
  return false;
}

// The components after the designation in a WDS text, else those a NAME
// names, as written.
std::string componentsWritten(std::string_view wds, std::string_view name) {
  const std::string_view after = text::trimmed(wds.substr(std::min(wds.size(), kWdsLength)));
  return after.empty() ? componentsOf(name) : std::string(after);
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// numberKey(text) == key, without building the key.
bool numberKeyIs(std::string_view text, std::string_view key) {
  std::string_view digits = text::trimmed(text);
  if (!text::allDigits(digits)) return false;
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
  return digits == key;
}

// Whether the folded form of the text value() shows for stored (a control
// character as U+FFFD, then folded) and key agree as far as both go: the
// one begins the other.
bool foldedAgrees(std::string_view stored, std::string_view key) {
  std::size_t k = 0;
  const auto next = [&](char c) { return k == key.size() || key[k++] == c; };
  for (const char c : stored) {
    if (k == key.size()) return true;
    if (isControl(c)) {
      if (!next('\xEF') || !next('\xBF') || !next('\xBD')) return false;
    } else if (c != ' ' && c != '_') {
      if (!next(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c)) return false;
    }
  }
  return true;
}

}  // namespace

bool Catalogue::read(std::uint32_t record, std::optional<CutShort>& cutShort) {
  return gotRecord(table_.readRecord(static_cast<std::int32_t>(record)), table_, cutShort);
}

// The stored bytes of the located record's field, without the blanks around
// them (a byte at a time: the fields are short, and a scan asks for one in
// every record).
std::string_view Catalogue::storedBytes(Field field, const char* record) const {
  std::string_view s(record + places_[field.index].offset, places_[field.index].length);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Whether the stored record may match the query: false only where
// currentMatches would say so too, so that a scan reads in full only the
// records that may match. glKey is a kName query's key as a NAME written
// with Gl may begin (GL876 for GJ876), empty where there is none.
bool Catalogue::mightMatch(const Query& q, std::string_view glKey, const char* record) const {
  switch (q.kind) {
    case QueryKind::kAds: return numberKeyIs(storedBytes(f::ADS, record), q.key);
    case QueryKind::kHd: return numberKeyIs(storedBytes(f::HD, record), q.key);
    case QueryKind::kHip: return numberKeyIs(storedBytes(f::HIP, record), q.key);
    case QueryKind::kWds: return storedBytes(f::WDS, record).substr(0, q.key.size()) == q.key;
    case QueryKind::kName: {
      // A NAME that q.key begins or that begins it (folding passes over
      // blanks, so the stored bytes need no trimming), or any other names.
      // A GJ number's NAME may be written Gl (nameKey).
      const Place& name = places_[f::NAME.index];
      const std::string_view stored(record + name.offset, name.length);
      return foldedAgrees(stored, q.key) || !storedBytes(f::NAMES, record).empty() ||
             (!glKey.empty() && foldedAgrees(stored, glKey));
    }
  }
  return true;
}

// A field of the current record as vborbit shows it: without the blanks
// around it, the empty text when the table has no such field (an older
// catalogue without HD). A control character (a byte below 32, or 127)
// becomes U+FFFD: none belongs in a catalogue's text, and an escape sequence
// would reach the user's terminal. Other bytes stay as stored.
std::string Catalogue::value(Field field) const {
  const std::string_view stored = text::trimmed(table_.fieldTexts()[fieldNumbers_[field.index]].view(), " ");
  std::string shown;
  shown.reserve(stored.size());
  for (const char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      shown += "\xEF\xBF\xBD";
    else
      shown += c;
  }
  return shown;
}

// A numeric field of the current record; none where it is blank, no
// number, or not in the table.
std::optional<double> Catalogue::number(Field field) const {
  const std::string text = value(field);
  const auto reading = text::parseReal(text);
  if (text.empty() || !reading.ok()) return std::nullopt;
  return reading.value;
}

// A field of flags in their places (schema.h, leadingBlanksKept): as
// value() shows it, but the blanks before a flag kept and the text filled
// out with blanks to the field's width; empty where it holds no flag.
std::string Catalogue::flags(Field field) const {
  if (value(field).empty()) return {};
  std::string_view stored = table_.fieldTexts()[fieldNumbers_[field.index]].view();
  stored = stored.substr(0, stored.find_last_not_of(' ') + 1);
  std::string shown;
  for (const char c : stored) shown += isControl(c) ? std::string("\xEF\xBF\xBD") : std::string(1, c);
  const auto width = static_cast<std::size_t>(field.definition().width);
  if (stored.size() < width) shown.append(width - stored.size(), ' ');
  return shown;
}

Orbit Catalogue::currentOrbit(std::uint32_t record) const {
  Orbit o;
  o.record = record;
  o.wds = value(f::WDS);
  o.name = value(f::NAME);
  o.ads = value(f::ADS);
  o.hd = value(f::HD);
  o.hip = value(f::HIP);
  o.grade = value(f::GRADE);
  o.reference = value(f::REF);
  o.components = currentComponents();
  const std::string namesText = value(f::NAMES);
  for (std::size_t at = 0; at < namesText.size();) {
    const std::size_t end = std::min(namesText.find(kNameSeparator, at), namesText.size());
    if (end > at) o.names.push_back(namesText.substr(at, end - at));
    at = end + 1;
  }
  o.texts = {value(f::PERIOD_Y), value(f::SEMIAX), value(f::EQUINOX)};
  o.equinox = sky::equinoxYear(o.texts.equinox);
  // As vbephem reads them: the blanks before the number taken off, not
  // those after it (a number with trailing blanks is none, and reads as 0).
  const auto leading = [this](Field field) {
    std::string_view s = table_.fieldTexts()[fieldNumbers_[field.index]].view();
    s.remove_prefix(std::min(s.size(), s.find_first_not_of(' ')));
    return s;
  };
  o.ra = coordinateDegrees(leading(f::ALPHA));
  o.dec = coordinateDegrees(leading(f::DELTA));
  // The seven elements as vbephem reads them (a blank one is 0, as a
  // circular orbit's LNGPER may be); the problem is the first that is not
  // blank and no number.
  const Field names[] = {f::PERIOD_Y, f::PERIAS_T, f::ECCEN, f::SEMIAX, f::INCLIN, f::NODE, f::LNGPER};
  double values[7] = {};
  for (int k = 0; k < 7; ++k) {
    const std::string text = value(names[k]);
    const auto reading = text::parseReal(text);
    values[k] = reading.value;
    if (!reading.ok() && !text.empty() && o.problem.empty())
      o.problem = std::string(names[k].name()) + " \"" + text + "\" is no number";
  }
  o.elements = {values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
  if (o.problem.empty()) o.problem = core::elementsProblemText(o.elements);
  // An error is a size: one that is not above 0 (a fault of the record) is
  // no error at all.
  const auto error = [&](Field field) {
    const auto x = number(field);
    return x && *x > 0 && std::isfinite(*x) ? x : std::nullopt;
  };
  o.uncertainties = {error(f::P_ERR), error(f::T_ERR),    error(f::E_ERR),     error(f::A_ERR),
                     error(f::I_ERR), error(f::NODE_ERR), error(f::LNGPER_ERR)};
  o.primaryMagnitude = number(f::V1);
  o.secondaryMagnitude = number(f::V2);
  o.primaryMagnitudeFlags = flags(f::V1_FLAGS);
  o.secondaryMagnitudeFlags = flags(f::V2_FLAGS);
  // A year: a whole number an int holds.
  if (const auto year = number(f::LAST_OBS); year && *year == std::trunc(*year) && std::fabs(*year) <= 1e9)
    o.lastObservation = static_cast<int>(*year);
  // The orbits file's own marks: "*" for the node, "n" for a note.
  o.nodeQuadrantUncertain = value(f::NODE_FLAG) == "*";
  o.hasNote = value(f::NOTE_FLAG) == "n" || value(f::NOTE_FLAG) == "N";
  return o;
}

// The current orbit's components, folded: those written after the
// designation in the WDS field, else those the NAME names; empty when
// neither names any.
std::string Catalogue::currentComponents() const { return folded(componentsWritten(value(f::WDS), value(f::NAME))); }

// Whether asked, folded components, are the current orbit's, kUnnamedPair
// where it names none.
bool Catalogue::componentsMatch(const std::string& asked) const {
  if (asked.empty()) return false;
  const std::string named = currentComponents();
  return named.empty() ? asked == kUnnamedPair : named == asked;
}

bool Catalogue::currentMatches(const Query& q) const {
  // A number or a designation with components is the pair they name.
  const auto pairAsked = [&](Field field) {
    return numberKey(value(field)) == q.key && (q.components.empty() || componentsMatch(q.components));
  };
  switch (q.kind) {
    case QueryKind::kAds: return pairAsked(f::ADS);
    case QueryKind::kHd: return pairAsked(f::HD);
    case QueryKind::kHip: return pairAsked(f::HIP);
    case QueryKind::kWds:
      if (value(f::WDS).compare(0, q.key.size(), q.key) != 0) return false;
      return q.components.empty() || componentsMatch(q.components);
    case QueryKind::kName: {
      // A NAME by its beginning, or a NAME that names no components
      // followed by the orbit's components, or one of the pair's names.
      const std::string name = value(f::NAME);
      return nameMatches(q.key, name) || componentsMatch(componentsAdded(q.key, name)) ||
             namesHold(q.star, value(f::NAMES));
    }
  }
  return false;
}

TableRead<std::vector<Orbit>> Catalogue::findOrbits(const Query& query) {
  const std::string asked = query.kind == QueryKind::kName ? query.components : std::string();
  const std::string glKey = starCatalogueOf(query) == StarCatalogue::kGliese ? "GL" + query.key.substr(2) : "";
  std::vector<Orbit> found, exact;
  const std::uint32_t n = records();
  std::vector<std::uint32_t> candidates;
  for (std::uint32_t record = 1; record <= n;) {
    // The records a block holds, looked at where they lie; only those that
    // may match are read in full.
    dbase::Table::RecordRun run;
    std::optional<CutShort> cutShort;
    if (!gotRecord(table_.recordRun(static_cast<std::int32_t>(record), run), table_, cutShort)) {
      if (cutShort) return {{}, std::move(cutShort)};
      break;
    }
    const std::uint32_t first = record;
    candidates.clear();
    for (std::int32_t k = 0; k < run.count; ++k, ++record)
      if (mightMatch(query, glKey, run.bytes.data() + static_cast<std::size_t>(k) * table_.recordLength()))
        candidates.push_back(first + static_cast<std::uint32_t>(k));
    for (const std::uint32_t c : candidates) {
      if (!read(c, cutShort)) {
        if (cutShort) return {{}, std::move(cutShort)};
        continue;
      }
      if (!currentMatches(query)) continue;
      found.push_back(currentOrbit(c));
      if (!asked.empty() && componentsMatch(asked)) exact.push_back(found.back());
    }
  }
  return {exact.empty() ? std::move(found) : std::move(exact), std::nullopt};
}

bool namesComponents(const Query& query) { return !query.components.empty(); }

TableRead<std::optional<Orbit>> Catalogue::orbitAt(std::uint32_t n) {
  TableRead<std::optional<Orbit>> r;
  if (n == 0 || n > records() || !read(n, r.cutShort)) return r;
  r.found = currentOrbit(n);
  return r;
}

namespace {

bool ofFirstPair(const Orbit& o) { return o.components.empty() || o.components == kUnnamedPair; }

}  // namespace

std::string writtenComponents(const Orbit& o) { return componentsWritten(o.wds, o.name); }

bool reachesOnlySubsystem(const Resolution& r, const Query& query) {
  if (r.matches.empty() || namesComponents(query)) return false;
  const Orbit& o = r.matches[r.chosen];
  switch (r.outcome) {
    case Resolution::kBestOfSystem: return orbitKind(o.grade) != OrbitKind::kVisual || !ofFirstPair(o);
    case Resolution::kOne:
    case Resolution::kBestOfPair:
      return !closePairHost(o.components).empty() && !(query.kind == QueryKind::kName && nameMatches(query.key, o.name));
    case Resolution::kNone:
    case Resolution::kSeveralPairs: break;
  }
  return false;
}

Resolution resolveStar(std::vector<Orbit> matches, bool componentsNamed) {
  Resolution r;
  std::set<std::string> pairs, systems;
  for (const Orbit& o : matches) {
    pairs.insert(pairKey(o.wds, o.name));
    systems.insert(o.wds.substr(0, std::min(o.wds.size(), kWdsLength)));
  }
  r.pairs = pairs.size();
  r.matches = std::move(matches);
  if (r.matches.empty()) return r;
  if (r.pairs > 1) {
    const bool oneSystem = systems.size() == 1 && systems.begin()->size() == kWdsLength;
    if (componentsNamed || !oneSystem) {
      r.outcome = Resolution::kSeveralPairs;
      return r;
    }
    std::vector<Candidate> candidates;
    for (const Orbit& o : r.matches)
      candidates.push_back({o.grade, o.reference, ofFirstPair(o)});
    r.outcome = Resolution::kBestOfSystem;
    r.chosen = preferredOrbit(candidates);
    return r;
  }
  if (r.matches.size() == 1) {
    r.outcome = Resolution::kOne;
    return r;
  }
  std::vector<Candidate> candidates;
  for (const Orbit& o : r.matches) candidates.push_back({o.grade, o.reference});
  r.outcome = Resolution::kBestOfPair;
  r.chosen = bestOrbit(candidates);
  return r;
}

}  // namespace catalogue
