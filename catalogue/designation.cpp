#include "catalogue/designation.h"

#include <optional>
#include <vector>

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

std::string closePairHost(std::string_view components) {
  const std::vector<std::string> parts = text::splitOn(components, ',');
  if (parts.size() < 2 || !isComponentText(components)) return {};
  for (const std::string& p : parts)
    if (p.size() < 2 || p.find('-') != std::string::npos || (p[0] | 0x20) != (parts[0][0] | 0x20)) return {};
  return std::string(1, parts[0][0]);
}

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
// longer first where one begins another, as symbolSpelling leaves them. A
// symbol stands for its code only before a number.
struct Symbol {
  std::string_view symbol, code;
  bool anyCase;
};
constexpr Symbol kDiscovererSymbols[] = {
    {"O\u03A3\u03A3", "STTA", false}, {"O\u03A3", "STT", false}, {"\u03A3", "STF", false},
    {"StruveO", "STT", true},       {"Struve", "STF", true},  {"OS", "STT", true},
    {"\u03B2", "BU", false},        {"beta", "BU", true},     {"h", "HJ", false},
};

constexpr std::string_view kGreekCapitalOmicron = "\u039F", kGreekCapitalSigma = "\u03A3";

// Setting bit 0x20 makes an ASCII capital equal its small letter. In the bytes of a Greek letter
// it could make different characters equal, so those symbols are compared exactly.
bool sameLetters(std::string_view a, std::string_view b, bool anyCase) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (anyCase ? (a[i] | 0x20) != (b[i] | 0x20) : a[i] != b[i]) return false;
  return true;
}

// The text before a discoverer's number as the symbols are written in
// kDiscovererSymbols: without blanks and dots ("O. \u03A3." is "O\u03A3"),
// a Greek capital omicron as the Latin O it looks like, the word sigma (in
// any case) as the letter.
std::string symbolSpelling(std::string_view head) {
  std::string s;
  for (std::size_t i = 0; i < head.size();) {
    if (isBlank(head[i]) || head[i] == '.') {
      ++i;
    } else if (head.substr(i, kGreekCapitalOmicron.size()) == kGreekCapitalOmicron) {
      s += 'O';
      i += kGreekCapitalOmicron.size();
    } else if (sameLetters(head.substr(i, 5), "sigma", true)) {
      s += kGreekCapitalSigma;
      i += 5;
    } else {
      s += head[i++];
    }
  }
  return s;
}

// t with a discoverer's symbol at its start replaced by the WDS code.
std::string withDiscovererCode(std::string_view t) {
  const std::size_t number = t.find_first_of("0123456789");
  if (number == std::string_view::npos || number == 0) return std::string(t);
  const std::string head = symbolSpelling(t.substr(0, number));
  for (const Symbol& s : kDiscovererSymbols)
    if (sameLetters(head, s.symbol, s.anyCase)) return std::string(s.code) + " " + std::string(t.substr(number));
  return std::string(t);
}

// t without a case-insensitive prefix and the blanks after it, or nothing
// when t does not begin with it.
std::optional<std::string_view> after(std::string_view t, std::string_view prefix) {
  if (!sameLetters(t.substr(0, prefix.size()), prefix, true)) return std::nullopt;
  t.remove_prefix(prefix.size());
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  return t;
}

// A WDS designation without the "WDS" and the "J" (of J2000) the WDS writes
// before it ("WDS J18055+0230AB", "J18055+0230"): t from the designation
// on, or t itself where it has neither.
std::string_view withoutWdsPrefix(std::string_view t) {
  std::string_view rest = after(t, "WDS").value_or(t);
  if (const auto j = after(rest, "J"); j && !j->empty() && isDigit(j->front())) rest = *j;
  return rest;
}

// "ADS 11046AB", "HIP 88601 AB": the number after the prefix and the
// components after it; nothing when t is not so.
std::optional<Query> numberWithComponents(std::string_view t, std::string_view prefix, QueryKind kind) {
  const auto rest = after(t, prefix);
  if (!rest) return std::nullopt;
  std::size_t digits = 0;
  while (digits < rest->size() && isDigit((*rest)[digits])) ++digits;
  const std::string_view components = trimmed(rest->substr(digits));
  if (digits == 0 || !isComponentText(components)) return std::nullopt;
  return Query{kind, numberKey(rest->substr(0, digits)), folded(components), {}};
}

// Whether key begins with code and then a digit.
bool numberedIn(std::string_view key, std::string_view code) {
  return key.size() > code.size() && key.compare(0, code.size(), code) == 0 && isDigit(key[code.size()]);
}

}  // namespace

std::string nameKey(std::string_view text) {
  std::string f = folded(text);
  if (f.size() < 3 || f[0] != 'G' || f[1] != 'L') return f;  // the common case, at every record a search reads
  for (const std::string_view gliese : {"GLIESE", "GL"})
    if (numberedIn(f, gliese)) return "GJ" + f.substr(gliese.size());
  return f;
}

StarCatalogue starCatalogueOf(const Query& query) {
  if (query.kind != QueryKind::kName) return StarCatalogue::kNone;
  if (numberedIn(query.key, "HR")) return StarCatalogue::kHr;
  if (numberedIn(query.key, "GJ")) return StarCatalogue::kGliese;
  return StarCatalogue::kNone;
}

Query classify(std::string_view text) {
  const std::string_view t = trimmed(text);
  const std::string f = folded(t);
  const struct {
    const char* prefix;
    QueryKind kind;
  } numbered[] = {{"ADS", QueryKind::kAds}, {"HIP", QueryKind::kHip}, {"HD", QueryKind::kHd}};
  for (const auto& n : numbered) {
    std::string number = numberAfter(f, n.prefix);
    if (!number.empty()) return {n.kind, std::move(number), {}, {}};
    if (auto q = numberWithComponents(t, n.prefix, n.kind)) return std::move(*q);
  }
  if (const std::string_view w = withoutWdsPrefix(t); isWds(w))
    return {QueryKind::kWds, std::string(w.substr(0, kWdsLength)), folded(w.substr(kWdsLength)), {}};
  // A star's name before a discoverer's symbol: "beta 1 Cyg" is beta¹ Cyg.
  if (const auto d = readDesignation(t)) return {QueryKind::kName, nameKey(t), folded(d->components), d->name};
  const std::string coded = withDiscovererCode(t);
  const std::string components = componentsOf(coded);
  const std::string_view named = trimmed(std::string_view(coded).substr(0, coded.size() - components.size()));
  return {QueryKind::kName, nameKey(coded), folded(components), starName(named.empty() ? coded : named)};
}

bool nameMatches(std::string_view key, std::string_view name) {
  const std::string f = nameKey(name);
  if (f.size() < key.size() || f.compare(0, key.size(), key) != 0) return false;
  return key.empty() || !isDigit(key.back()) || f.size() == key.size() || !isDigit(f[key.size()]);
}

std::string componentsOf(std::string_view name) {
  const std::string_view n = trimmed(name);
  // A constellation may look like components ("UMa", "CrB").
  if (const auto d = readDesignation(n)) return d->components;
  const std::size_t blank = n.find_last_of(" \t");
  const std::string_view word = blank == std::string_view::npos ? n : n.substr(blank + 1);
  std::size_t i = 0;
  while (i < word.size() && !isDigit(word[i])) ++i;
  if (i < word.size()) {
    while (i < word.size() && isDigit(word[i])) ++i;
    const std::string_view rest = word.substr(i);
    return !rest.empty() && isLetter(rest[0]) ? std::string(rest) : std::string();
  }
  return blank != std::string_view::npos && isComponentText(word) ? std::string(word) : std::string();
}

std::string componentsAdded(std::string_view key, std::string_view name) {
  const std::string f = nameKey(name);
  if (f.empty() || !isDigit(f.back())) return {};
  if (key.size() <= f.size() || key.compare(0, f.size(), f) != 0 || !componentsOf(name).empty()) return {};
  const std::string_view rest = key.substr(f.size());
  return isComponentText(rest) ? std::string(rest) : std::string();
}

std::string pairKey(std::string_view wds, std::string_view name) {
  return std::string(trimmed(wds)) + '|' + nameKey(name);
}

}  // namespace catalogue
