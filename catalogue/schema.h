// The schema of the catalogue table dblstars.dbf: every field, what it holds
// and in which unit, as vbcatalog writes it. vbephem finds its fields by
// name, so their order in a table is free; vbcatalog stores them in this
// order. Everything that writes or reads the catalogue's fields takes them
// from here: a new field is one more row of kSchema.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace catalogue {

// The file name of the catalogue, where a program looks for it by name.
constexpr const char* kCatalogueFileName = "dblstars.dbf";

// ALPHA and DELTA hold their angles in thousandths of a degree: the decimal
// point of degrees moved by kCoordinateShift places.
constexpr int kCoordinateShift = 3;
constexpr long double kCoordinateUnitsPerDegree = 1000.0L;

// vbephem numbers a table's records in 16 bits: it reaches the first 65535.
constexpr std::size_t kRecordsVbephemReaches = 65535;

struct FieldDefinition {
  std::string_view name;  // as the table stores it, at most 10 characters
  char type;              // 'C' character, left-aligned; 'N' numeric, right-aligned
  int width;              // a character field's least width (it widens to its longest text)
  int maxWidth;           // the longest text a record may hold (a numeric field's width)
  int decimals;           // the least decimal count (vbcatalog gives a numeric field its longest fraction's)
  bool readByVbephem;     // vbephem reads the field, so every catalogue needs it
  std::string_view meaning;
  std::string_view unit;  // empty where the value has none
  // vbcatalog leaves the field out of a table where no record holds a text
  // for it, so that tables of sources without it keep the fields, and vbephem
  // the record listing, they had before the field was added.
  bool omittedWhenBlank = false;
  // The text's leading blanks are part of it, so that each character keeps
  // its place (the flags before and after a magnitude); trailing blanks are
  // padding, as in any character field.
  bool leadingBlanksKept = false;
};

inline constexpr FieldDefinition kSchema[] = {
    // name      type width max  dec vbephem  meaning                                              unit
    {"ADS",      'C', 5,  5,   0, true,  "ADS number of the pair, right-aligned with blanks",      ""},
    {"NAME",     'C', 14, 100, 0, true,  "the star's name: discoverer designation and components", ""},
    {"WDS",      'C', 10, 20,  0, false, "WDS designation",                                      ""},
    {"ALPHA",    'N', 10, 10,  0, true,  "right ascension, J2000.0",                             "1/1000 degree"},
    {"DELTA",    'N', 10, 10,  0, true,  "declination, J2000.0",                                 "1/1000 degree"},
    {"PERIOD_Y", 'N', 20, 20,  0, true,  "period P",                                             "years"},
    {"PERIAS_T", 'N', 20, 20,  0, true,  "epoch of periastron passage T0",                       "Besselian year"},
    {"ECCEN",    'N', 20, 20,  0, true,  "eccentricity e",                                       ""},
    {"SEMIAX",   'N', 20, 20,  0, true,  "semi-major axis a",                                    "arcseconds"},
    {"INCLIN",   'N', 20, 20,  0, true,  "inclination i",                                        "degrees"},
    {"NODE",     'N', 20, 20,  0, true,  "position angle of the ascending node",                 "degrees"},
    {"LNGPER",   'N', 20, 20,  0, true,  "longitude of periastron",                              "degrees"},
    {"P_UNIT",   'C', 1,  1,   0, false, "the source's unit of the period: y d h m c k",         ""},
    {"T_UNIT",   'C', 1,  1,   0, false, "the source's unit of T0: y, d (JD - 2400000), m (MJD)", ""},
    {"A_UNIT",   'C', 1,  1,   0, false, "the source's unit of the axis: a m u M",              ""},
    {"EQUINOX",  'C', 4,  10,  0, false, "equinox of the node",                                  "year"},
    {"GRADE",    'C', 1,  5,   0, false, "grade of the orbit: 1 (definitive) to 5; 8, 9 others",  ""},
    {"REF",      'C', 8,  20,  0, false, "the orbit's reference code",                           ""},
    {"HD",       'C', 6,  6,   0, false, "HD number of the pair",                                 "", true},
    {"HIP",      'C', 6,  6,   0, false, "Hipparcos (HIP) number of the pair",                    "", true},
    {"NAMES",    'C', 8,  254, 0, false, "other names of the pair's star, parted by ;",          "", true},
    // What the Sixth Orbit Catalog says of the pair and the orbit beside the
    // elements. An element's error is in the element's unit here, converted
    // from the source's unit as the element is.
    {"V1",       'N', 6,  6,   0, false, "V magnitude of the primary",                           "magnitude", true},
    {"V1_FLAGS", 'C', 2,  2,   0, false, "the flags written before and after V1, each in its place, a blank where none "
                                         "(\" v\": variable)",                                    "", true, true},
    {"V2",       'N', 6,  6,   0, false, "V magnitude of the secondary",                         "magnitude", true},
    {"V2_FLAGS", 'C', 2,  2,   0, false, "the flags written before and after V2, each in its place, a blank where none",
                                                                                                 "", true, true},
    {"P_ERR",    'N', 20, 20,  0, false, "published error of the period P",                      "years", true},
    {"T_ERR",    'N', 20, 20,  0, false, "published error of T0",                                "years", true},
    {"E_ERR",    'N', 20, 20,  0, false, "published error of the eccentricity e",                "", true},
    {"A_ERR",    'N', 20, 20,  0, false, "published error of the semi-major axis a",             "arcseconds", true},
    {"I_ERR",    'N', 20, 20,  0, false, "published error of the inclination i",                 "degrees", true},
    {"NODE_ERR", 'N', 20, 20,  0, false, "published error of the node",                          "degrees", true},
    {"LNGPER_ERR", 'N', 20, 20, 0, false, "published error of the longitude of periastron",      "degrees", true},
    {"NODE_FLAG", 'C', 1, 1,   0, false, "* where the quadrant of the node is not known for certain", "", true},
    {"LAST_OBS", 'N', 4,  4,   0, false, "year of the last observation the orbit rests on",      "year", true},
    {"NOTE_FLAG", 'C', 1, 1,   0, false, "n where the Sixth Orbit Catalog has a note on the orbit", "", true},
};

inline constexpr std::size_t kFieldCount = std::size(kSchema);

// A field of the schema, by its row in kSchema.
struct Field {
  std::size_t index;
  constexpr const FieldDefinition& definition() const { return kSchema[index]; }
  constexpr std::string_view name() const { return kSchema[index].name; }
  friend constexpr bool operator==(Field, Field) = default;
};

// The field called name. Evaluated while compiling: a name the schema does
// not hold does not compile.
consteval Field fieldCalled(std::string_view name) {
  for (std::size_t i = 0; i < kFieldCount; ++i)
    if (kSchema[i].name == name) return {i};
  throw "the catalogue's schema has no field of this name";
}

// The fields the code refers to by name.
namespace field {
inline constexpr Field ADS = fieldCalled("ADS");
inline constexpr Field NAME = fieldCalled("NAME");
inline constexpr Field WDS = fieldCalled("WDS");
inline constexpr Field ALPHA = fieldCalled("ALPHA");
inline constexpr Field DELTA = fieldCalled("DELTA");
inline constexpr Field PERIOD_Y = fieldCalled("PERIOD_Y");
inline constexpr Field PERIAS_T = fieldCalled("PERIAS_T");
inline constexpr Field ECCEN = fieldCalled("ECCEN");
inline constexpr Field SEMIAX = fieldCalled("SEMIAX");
inline constexpr Field INCLIN = fieldCalled("INCLIN");
inline constexpr Field NODE = fieldCalled("NODE");
inline constexpr Field LNGPER = fieldCalled("LNGPER");
inline constexpr Field P_UNIT = fieldCalled("P_UNIT");
inline constexpr Field T_UNIT = fieldCalled("T_UNIT");
inline constexpr Field A_UNIT = fieldCalled("A_UNIT");
inline constexpr Field EQUINOX = fieldCalled("EQUINOX");
inline constexpr Field GRADE = fieldCalled("GRADE");
inline constexpr Field REF = fieldCalled("REF");
inline constexpr Field HD = fieldCalled("HD");
inline constexpr Field HIP = fieldCalled("HIP");
inline constexpr Field NAMES = fieldCalled("NAMES");
inline constexpr Field V1 = fieldCalled("V1");
inline constexpr Field V1_FLAGS = fieldCalled("V1_FLAGS");
inline constexpr Field V2 = fieldCalled("V2");
inline constexpr Field V2_FLAGS = fieldCalled("V2_FLAGS");
inline constexpr Field P_ERR = fieldCalled("P_ERR");
inline constexpr Field T_ERR = fieldCalled("T_ERR");
inline constexpr Field E_ERR = fieldCalled("E_ERR");
inline constexpr Field A_ERR = fieldCalled("A_ERR");
inline constexpr Field I_ERR = fieldCalled("I_ERR");
inline constexpr Field NODE_ERR = fieldCalled("NODE_ERR");
inline constexpr Field LNGPER_ERR = fieldCalled("LNGPER_ERR");
inline constexpr Field NODE_FLAG = fieldCalled("NODE_FLAG");
inline constexpr Field LAST_OBS = fieldCalled("LAST_OBS");
inline constexpr Field NOTE_FLAG = fieldCalled("NOTE_FLAG");
}  // namespace field

// One text for every field of the schema.
struct FieldTexts {
  std::array<std::string, kFieldCount> texts{};

  std::string& operator[](Field f) { return texts[f.index]; }
  const std::string& operator[](Field f) const { return texts[f.index]; }
};

}  // namespace catalogue
