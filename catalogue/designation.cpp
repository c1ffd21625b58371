/*
 * Turns the text an observer types into a Query, and compares catalogue names with it. classify
 * tries the numbered prefixes first, then the form of a WDS designation, and takes whatever is
 * left as a name. Comparison rests on folded, which makes texts alike in spacing and case;
 * nameMatches and componentsAdded expect a key already folded and fold only the name themselves.
 */
#include "catalogue/designation.h"

#include "text/plain_text.h"

namespace catalogue {
namespace {

using text::isBlank;
using text::allDigits;
using text::isDigit;
using text::trimmed;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isLetter(char c) { return isUpper(c) || isLower(c); }

// The number after a prefix ("ADS", "HD", "HIP") in a folded text, or the
// empty text when the rest is not all digits.
std::string numberAfter(std::string_view folded, std::string_view prefix) {
  if (folded.substr(0, prefix.size()) != prefix) return {};
  return numberKey(folded.substr(prefix.size()));
}

// ddddd±dddd: the ten characters of a WDS designation.
bool isWds(std::string_view s) {
  // The length is tested first, so that s[5] exists. Characters after the tenth are not looked at;
  // classify takes them as components.
  if (s.size() < kWdsLength || (s[5] != '+' && s[5] != '-')) return false;
  return allDigits(s.substr(0, 5)) && allDigits(s.substr(6, 4));
}

}  // namespace

// separatorAllowed is true only after a component, so a comma or hyphen at the start, doubled or
// at the end reaches the capital test and fails there. Folded components pass too ("AA,AB"), since
// the small letter is optional.
bool isComponentText(std::string_view s) {
  std::size_t i = 0;
  bool separatorAllowed = false;
  while (i < s.size()) {
    if ((s[i] == ',' || s[i] == '-') && separatorAllowed && i + 1 < s.size()) {
      ++i;
      separatorAllowed = false;
      continue;
    }
    if (!isUpper(s[i++])) return false;
    if (i < s.size() && isLower(s[i])) ++i;
    while (i < s.size() && isDigit(s[i])) ++i;
    separatorAllowed = true;
  }
  return separatorAllowed;
}

std::string folded(std::string_view text) {
  std::string f;
  f.reserve(text.size());
  for (const char c : text) {
    if (isBlank(c) || c == '_') continue;
    f += isLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return f;
}

std::string numberKey(std::string_view text) {
  const std::string_view digits = trimmed(text);
  if (!allDigits(digits)) return {};
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string("0") : std::string(digits.substr(first));
}

namespace {

// The symbols of discoverers in the literature and their WDS codes, the
// longer first where one begins another. A symbol stands for its code only
// before a number.
struct Symbol {
  std::string_view symbol, code;
  bool anyCase;
};
constexpr Symbol kDiscovererSymbols[] = {
    {"O\u03A3\u03A3", "STTA", false}, {"O\u03A3", "STT", false}, {"\u03A3", "STF", false},
    {"Struve O", "STT", true},      {"OS", "STT", true},      {"\u03B2", "BU", false},
    {"beta", "BU", true},           {"h", "HJ", false},
};

// Setting bit 0x20 makes an ASCII capital equal its small letter. In the bytes of a Greek letter
// it could make different characters equal, so those symbols are compared exactly.
bool sameLetters(std::string_view a, std::string_view b, bool anyCase) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (anyCase ? (a[i] | 0x20) != (b[i] | 0x20) : a[i] != b[i]) return false;
  return true;
}

// t with a discoverer's symbol at its start replaced by the WDS code.
std::string withDiscovererCode(std::string_view t) {
  for (const Symbol& s : kDiscovererSymbols) {
    if (t.size() <= s.symbol.size() || !sameLetters(t.substr(0, s.symbol.size()), s.symbol, s.anyCase)) continue;
    std::size_t i = s.symbol.size();
    while (i < t.size() && isBlank(t[i])) ++i;
    // The number decides: "beta 1234" becomes "BU 1234", while "beta Cyg" has none after the
    // symbol and comes back unchanged.
    if (i < t.size() && isDigit(t[i])) return std::string(s.code) + " " + std::string(t.substr(i));
  }
  return std::string(t);
}

}  // namespace

Query classify(std::string_view text) {
  const std::string_view t = trimmed(text);
  const std::string f = folded(t);
  const struct {
    const char* prefix;
    QueryKind kind;
  } numbered[] = {{"ADS", QueryKind::kAds}, {"HIP", QueryKind::kHip}, {"HD", QueryKind::kHd}};
  for (const auto& n : numbered) {
    // "HD 48915" gives "48915"; "HD 48915A" gives the empty text, as its rest is not all digits,
    // and ends as a name.
    std::string number = numberAfter(f, n.prefix);
    if (!number.empty()) return {n.kind, std::move(number), {}, {}};
  }
  if (isWds(t)) return {QueryKind::kWds, std::string(t.substr(0, kWdsLength)), folded(t.substr(kWdsLength)), {}};
  // A star's name before a discoverer's symbol: "beta 1 Cyg" is beta¹ Cyg.
  if (const auto d = readDesignation(t)) return {QueryKind::kName, f, folded(d->components), d->name};
  const std::string coded = withDiscovererCode(t);
  // componentsOf needs the unfolded text, because it finds the last word by the blank before it.
  return {QueryKind::kName, folded(coded), folded(componentsOf(coded)), starName(coded)};
}

bool nameMatches(std::string_view key, std::string_view name) {
  const std::string f = folded(name);
  if (f.size() < key.size() || f.compare(0, key.size(), key) != 0) return false;
  // key.empty() is tested first because back() needs a character; an empty key matches every name.
  // For the key "STF22", "STF2272AB" goes on with the digit 7 and is refused.
  return key.empty() || !isDigit(key.back()) || f.size() == key.size() || !isDigit(f[key.size()]);
}

std::string componentsOf(std::string_view name) {
  const std::string_view n = trimmed(name);
  const std::size_t blank = n.find_last_of(" \t");
  const std::string_view word = blank == std::string_view::npos ? n : n.substr(blank + 1);
  std::size_t i = 0;
  while (i < word.size() && !isDigit(word[i])) ++i;
  if (i < word.size()) {
    while (i < word.size() && isDigit(word[i])) ++i;
    const std::string_view rest = word.substr(i);
    return !rest.empty() && isLetter(rest[0]) ? std::string(rest) : std::string();
  }
  // A word without digits counts only after a blank, so "AB" alone names no components. "Oph" of
  // "70 Oph" fails at its second small letter.
  return blank != std::string_view::npos && isComponentText(word) ? std::string(word) : std::string();
}

std::string componentsAdded(std::string_view key, std::string_view name) {
  const std::string f = folded(name);
  if (f.empty() || !isDigit(f.back()) || !componentsOf(name).empty()) return {};
  if (key.size() <= f.size() || key.compare(0, f.size(), f) != 0) return {};
  // The key "STF30621" against "STF 3062" leaves "1", which is no component text, so a longer
  // number is not taken for components.
  const std::string_view rest = key.substr(f.size());
  return isComponentText(rest) ? std::string(rest) : std::string();
}

std::string pairKey(std::string_view wds, std::string_view name) {
  return std::string(trimmed(wds)) + '|' + folded(name);
}

}  // namespace catalogue
