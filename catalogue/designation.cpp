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
  if (s.size() < kWdsLength || (s[5] != '+' && s[5] != '-')) return false;
  return allDigits(s.substr(0, 5)) && allDigits(s.substr(6, 4));
}

// Components as the catalogues write them: capitals, each followed by at most
// one small letter and by digits ("A", "Aa", "Aa1"), strung together ("AB")
// or parted by commas and hyphens ("Aa,Ab", "AB-C").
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

}  // namespace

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

Query classify(std::string_view text) {
  const std::string_view t = trimmed(text);
  const std::string f = folded(t);
  const struct {
    const char* prefix;
    QueryKind kind;
  } numbered[] = {{"ADS", QueryKind::kAds}, {"HIP", QueryKind::kHip}, {"HD", QueryKind::kHd}};
  for (const auto& n : numbered) {
    std::string number = numberAfter(f, n.prefix);
    if (!number.empty()) return {n.kind, std::move(number), {}};
  }
  if (isWds(t)) return {QueryKind::kWds, std::string(t.substr(0, kWdsLength)), folded(t.substr(kWdsLength))};
  return {QueryKind::kName, f, folded(componentsOf(t))};
}

bool nameMatches(std::string_view key, std::string_view name) {
  const std::string f = folded(name);
  if (f.size() < key.size() || f.compare(0, key.size(), key) != 0) return false;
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
  return blank != std::string_view::npos && isComponentText(word) ? std::string(word) : std::string();
}

std::string componentsAdded(std::string_view key, std::string_view name) {
  const std::string f = folded(name);
  if (f.empty() || !isDigit(f.back()) || !componentsOf(name).empty()) return {};
  if (key.size() <= f.size() || key.compare(0, f.size(), f) != 0) return {};
  const std::string_view rest = key.substr(f.size());
  return isComponentText(rest) ? std::string(rest) : std::string();
}

std::string pairKey(std::string_view wds, std::string_view name) {
  return std::string(trimmed(wds)) + '|' + folded(name);
}

}  // namespace catalogue
