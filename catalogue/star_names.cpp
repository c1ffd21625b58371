#include "catalogue/star_names.h"

#include <array>
#include <vector>

#include "catalogue/designation.h"
#include "text/plain_text.h"

namespace catalogue {
namespace {

// The 88 constellations: IAU abbreviation and Latin genitive.
struct Constellation {
  std::string_view abbreviation, genitive;
};
constexpr std::array<Constellation, 88> kConstellations = {{
    {"And", "Andromedae"},      {"Ant", "Antliae"},           {"Aps", "Apodis"},
    {"Aqr", "Aquarii"},         {"Aql", "Aquilae"},           {"Ara", "Arae"},
    {"Ari", "Arietis"},         {"Aur", "Aurigae"},           {"Boo", "Bootis"},
    {"Cae", "Caeli"},           {"Cam", "Camelopardalis"},    {"Cnc", "Cancri"},
    {"CVn", "Canum Venaticorum"}, {"CMa", "Canis Majoris"},   {"CMi", "Canis Minoris"},
    {"Cap", "Capricorni"},      {"Car", "Carinae"},           {"Cas", "Cassiopeiae"},
    {"Cen", "Centauri"},        {"Cep", "Cephei"},            {"Cet", "Ceti"},
    {"Cha", "Chamaeleontis"},   {"Cir", "Circini"},           {"Col", "Columbae"},
    {"Com", "Comae Berenices"}, {"CrA", "Coronae Australis"}, {"CrB", "Coronae Borealis"},
    {"Crv", "Corvi"},           {"Crt", "Crateris"},          {"Cru", "Crucis"},
    {"Cyg", "Cygni"},           {"Del", "Delphini"},          {"Dor", "Doradus"},
    {"Dra", "Draconis"},        {"Equ", "Equulei"},           {"Eri", "Eridani"},
    {"For", "Fornacis"},        {"Gem", "Geminorum"},         {"Gru", "Gruis"},
    {"Her", "Herculis"},        {"Hor", "Horologii"},         {"Hya", "Hydrae"},
    {"Hyi", "Hydri"},           {"Ind", "Indi"},              {"Lac", "Lacertae"},
    {"Leo", "Leonis"},          {"LMi", "Leonis Minoris"},    {"Lep", "Leporis"},
    {"Lib", "Librae"},          {"Lup", "Lupi"},              {"Lyn", "Lyncis"},
    {"Lyr", "Lyrae"},           {"Men", "Mensae"},            {"Mic", "Microscopii"},
    {"Mon", "Monocerotis"},     {"Mus", "Muscae"},            {"Nor", "Normae"},
    {"Oct", "Octantis"},        {"Oph", "Ophiuchi"},          {"Ori", "Orionis"},
    {"Pav", "Pavonis"},         {"Peg", "Pegasi"},            {"Per", "Persei"},
    {"Phe", "Phoenicis"},       {"Pic", "Pictoris"},          {"Psc", "Piscium"},
    {"PsA", "Piscis Austrini"}, {"Pup", "Puppis"},            {"Pyx", "Pyxidis"},
    {"Ret", "Reticuli"},        {"Sge", "Sagittae"},          {"Sgr", "Sagittarii"},
    {"Sco", "Scorpii"},         {"Scl", "Sculptoris"},        {"Sct", "Scuti"},
    {"Ser", "Serpentis"},       {"Sex", "Sextantis"},         {"Tau", "Tauri"},
    {"Tel", "Telescopii"},      {"Tri", "Trianguli"},         {"TrA", "Trianguli Australis"},
    {"Tuc", "Tucanae"},         {"UMa", "Ursae Majoris"},     {"UMi", "Ursae Minoris"},
    {"Vel", "Velorum"},         {"Vir", "Virginis"},          {"Vol", "Volantis"},
    {"Vul", "Vulpeculae"},
}};

// The Greek letters: the abbreviation a name is kept with, the other
// abbreviations and the Latin name it is written with, and the letter's
// code point (with a second form where the letter has one).
struct GreekLetter {
  std::string_view abbreviation, other, latin;
  char32_t letter, variant;
};
constexpr std::array<GreekLetter, 24> kGreek = {{
    {"alf", "alp", "alpha", U'α', 0},   {"bet", "", "beta", U'β', U'ϐ'},    {"gam", "", "gamma", U'γ', 0},
    {"del", "", "delta", U'δ', 0},      {"eps", "", "epsilon", U'ε', U'ϵ'}, {"zet", "", "zeta", U'ζ', 0},
    {"eta", "", "eta", U'η', 0},        {"tet", "the", "theta", U'θ', U'ϑ'}, {"iot", "", "iota", U'ι', 0},
    {"kap", "", "kappa", U'κ', U'ϰ'},   {"lam", "", "lambda", U'λ', 0},     {"mu", "", "mu", U'μ', 0},
    {"nu", "", "nu", U'ν', 0},          {"ksi", "xi", "xi", U'ξ', 0},       {"omi", "", "omicron", U'ο', 0},
    {"pi", "", "pi", U'π', U'ϖ'},       {"rho", "", "rho", U'ρ', U'ϱ'},     {"sig", "", "sigma", U'σ', U'ς'},
    {"tau", "", "tau", U'τ', 0},        {"ups", "", "upsilon", U'υ', 0},    {"phi", "", "phi", U'φ', U'ϕ'},
    {"chi", "", "chi", U'χ', 0},        {"psi", "", "psi", U'ψ', 0},        {"ome", "", "omega", U'ω', 0},
}};

// The next code point of UTF-8 text at i, and where the one after begins;
// a byte that begins no sequence stands for itself.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  if (i + n > s.size()) n = 1;
  char32_t c = n == 1 ? b : b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return c;
}

// The value of a superscript digit, or -1.
int superscriptDigit(char32_t c) {
  if (c == U'⁰') return 0;
  if (c == U'¹') return 1;
  if (c == U'²') return 2;
  if (c == U'³') return 3;
  if (c >= U'⁴' && c <= U'⁹') return static_cast<int>(c - U'⁴') + 4;
  return -1;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The number written after a letter: digits or superscript digits, all of
// rest; 0 for none, -1 when rest is anything else.
int letterIndex(std::string_view rest) {
  int value = 0;
  for (std::size_t i = 0; i < rest.size();) {
    const char32_t c = nextCodePoint(rest, i);
    const int d = c >= U'0' && c <= U'9' ? static_cast<int>(c - U'0') : superscriptDigit(c);
    if (d < 0 || value > 1000) return -1;
    value = value * 10 + d;
  }
  return value;
}

// A word that begins a Bayer designation: a Greek letter written some way,
// or one Latin letter, with the number that may follow it.
struct Letter {
  std::string letter;
  int index = 0;
};
std::optional<Letter> readLetter(std::string_view word) {
  if (word.empty()) return std::nullopt;
  if (static_cast<unsigned char>(word[0]) >= 0x80) {
    std::size_t i = 0;
    const char32_t c = nextCodePoint(word, i);
    for (const GreekLetter& g : kGreek)
      if (c == g.letter || (g.variant != 0 && c == g.variant)) {
        const int index = letterIndex(word.substr(i));
        if (index < 0) return std::nullopt;
        return Letter{std::string(g.abbreviation), index};
      }
    return std::nullopt;
  }
  std::size_t letters = 0;
  while (letters < word.size() && ((word[letters] | 0x20) >= 'a' && (word[letters] | 0x20) <= 'z')) ++letters;
  if (letters == 0) return std::nullopt;
  const int index = letterIndex(word.substr(letters));
  if (index < 0) return std::nullopt;
  if (letters == 1) return Letter{std::string(word.substr(0, 1)), index};
  const std::string written = lower(word.substr(0, letters));
  for (const GreekLetter& g : kGreek)
    if (written == g.abbreviation || written == g.other || written == g.latin)
      return Letter{std::string(g.abbreviation), index};
  return std::nullopt;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text::isBlank(text[i]) || text[i] == '_')) ++i;
    const std::size_t start = i;
    while (i < text.size() && !text::isBlank(text[i]) && text[i] != '_') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

std::string joined(const std::vector<std::string_view>& w, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t k = from; k < to; ++k) s += std::string(k > from ? " " : "") + std::string(w[k]);
  return s;
}

}  // namespace

std::optional<std::string_view> constellation(std::string_view text) {
  // Compared as folded, without folding the 176 names ahead of each search.
  const std::string f = folded(text);
  const auto sameFolded = [&f](std::string_view name) {
    std::size_t k = 0;
    for (const char c : name) {
      if (text::isBlank(c) || c == '_') continue;
      if (k == f.size() || f[k] != (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c)) return false;
      ++k;
    }
    return k == f.size();
  };
  if (f.empty()) return std::nullopt;
  for (const Constellation& c : kConstellations)
    if (sameFolded(c.abbreviation) || sameFolded(c.genitive)) return c.abbreviation;
  return std::nullopt;
}

std::optional<DesignationReading> readDesignation(std::string_view text) {
  const std::vector<std::string_view> w = words(text);
  if (w.size() < 2) return std::nullopt;
  DesignationReading r;
  std::size_t first = 1;  // the first word of the constellation
  if (text::allDigits(w[0])) {
    if (w[0].size() > 3) return std::nullopt;
    r.name.kind = StarName::kFlamsteed;
    r.name.number = std::stoi(std::string(w[0]));
  } else {
    const auto letter = readLetter(w[0]);
    if (!letter) return std::nullopt;
    r.name.kind = StarName::kBayer;
    r.name.letter = letter->letter;
    r.name.index = letter->index;
    if (r.name.index == 0 && w.size() > 2 && text::allDigits(w[1]) && w[1].size() <= 2) {
      r.name.index = std::stoi(std::string(w[1]));
      first = 2;
    }
  }
  // The constellation is the rest, or the rest but a last word of components.
  if (const auto c = constellation(joined(w, first, w.size()))) {
    r.name.constellation = std::string(*c);
    return r;
  }
  if (w.size() - first >= 2) {
    const std::string last(w.back());
    if (const auto c = constellation(joined(w, first, w.size() - 1)); c && isComponentText(last)) {
      r.name.constellation = std::string(*c);
      r.components = last;
      return r;
    }
  }
  return std::nullopt;
}

StarName starName(std::string_view text) {
  if (const auto d = readDesignation(text)) return d->name;
  StarName n;
  n.proper = nameKey(text);
  return n;
}

bool sameStar(const StarName& asked, const StarName& stored) {
  if (asked.kind != stored.kind) return false;
  switch (asked.kind) {
    case StarName::kBayer:
      return asked.letter == stored.letter && asked.constellation == stored.constellation &&
             (asked.index == 0 || asked.index == stored.index);
    case StarName::kFlamsteed:
      return asked.number == stored.number && asked.constellation == stored.constellation;
    case StarName::kProper:
      return !asked.proper.empty() && asked.proper == stored.proper;
  }
  return false;
}

bool namesHold(const StarName& asked, std::string_view names) {
  while (!names.empty()) {
    const std::size_t end = names.find(kNameSeparator);
    if (sameStar(asked, starName(names.substr(0, end)))) return true;
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace catalogue
