// What catalogue::Orbit carries beside the elements, read from small tables
// written byte by byte here: the errors, magnitudes and flags where a table
// has them, and nothing where it has not (a table of another source, or one
// written before those fields were).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::DbfField;
using testsupport::DbfRecord;

// ADS NAME ALPHA DELTA PERIOD_Y PERIAS_T ECCEN SEMIAX INCLIN NODE LNGPER
const DbfRecord kElements = {"", "TST 1", "1000", "2000", "10", "2000", "0.5", "1", "30", "40", "50"};

catalogue::Catalogue catalogueOf(const testsupport::TempDir& dir, const std::vector<DbfField>& fields,
                                 const std::vector<DbfRecord>& records) {
  const auto path = dir.write("t.dbf", testsupport::dbfTable(fields, records));
  dbase::Opening opening = dbase::Table::open(path.string());
  EXPECT_TRUE(opening.table.has_value());
  return catalogue::Catalogue(std::move(*opening.table));
}

TEST(CatalogueOrbit, ATableWithoutTheFieldsGivesNoValues) {
  testsupport::TempDir dir;
  catalogue::Catalogue c = catalogueOf(dir, testsupport::kCatalogueFields, {kElements});
  const auto o = c.orbitAt(1).found;
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->elements.period, 10);
  const auto& u = o->uncertainties;
  for (const auto& error : {u.period, u.periastronTime, u.eccentricity, u.semiaxis, u.inclination, u.node,
                            u.periastronLongitude})
    EXPECT_FALSE(error.has_value());
  EXPECT_FALSE(o->primaryMagnitude.has_value());
  EXPECT_FALSE(o->secondaryMagnitude.has_value());
  EXPECT_EQ(o->primaryMagnitudeFlags, "");
  EXPECT_EQ(o->secondaryMagnitudeFlags, "");
  EXPECT_FALSE(o->lastObservation.has_value());
  EXPECT_FALSE(o->nodeQuadrantUncertain);
  EXPECT_FALSE(o->hasNote);
}

TEST(CatalogueOrbit, ErrorsMagnitudesAndFlagsAsTheTableHoldsThem) {
  std::vector<DbfField> fields = testsupport::kCatalogueFields;
  // Wider than vbcatalog writes them, as another program may.
  const std::vector<DbfField> more = {
      {"P_ERR", 'N', 20, 16}, {"T_ERR", 'N', 20, 3}, {"E_ERR", 'N', 20, 3},   {"A_ERR", 'N', 20, 5},
      {"I_ERR", 'N', 20, 2},  {"NODE_ERR", 'N', 20, 1}, {"LNGPER_ERR", 'N', 20, 1}, {"V1", 'N', 6, 2},
      {"V1_FLAGS", 'C', 5},   {"V2", 'N', 6, 2},    {"V2_FLAGS", 'C', 2},   {"LAST_OBS", 'N', 6, 1},
      {"NODE_FLAG", 'C', 1},  {"NOTE_FLAG", 'C', 1},
  };
  fields.insert(fields.end(), more.begin(), more.end());
  DbfRecord first = kElements, second = kElements;
  const DbfRecord firstMore = {"3.6934395984426303", "0.2", "0.003", "0.00044", "2.47", "6.8", "12.5",
                               "4.91", " v", "-1.46", "< ", "1992", "*", "n"};
  const DbfRecord secondMore = {"", "x", "-0.1", "0", "", "", "", "", "", ".", "", "1991.5", "?", "x"};
  first.insert(first.end(), firstMore.begin(), firstMore.end());
  second.insert(second.end(), secondMore.begin(), secondMore.end());
  testsupport::TempDir dir;
  catalogue::Catalogue c = catalogueOf(dir, fields, {first, second});

  const auto a = c.orbitAt(1).found;
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->uncertainties.period, 3.6934395984426303);
  EXPECT_EQ(a->uncertainties.periastronTime, 0.2);
  EXPECT_EQ(a->uncertainties.eccentricity, 0.003);
  EXPECT_EQ(a->uncertainties.semiaxis, 0.00044);
  EXPECT_EQ(a->uncertainties.inclination, 2.47);
  EXPECT_EQ(a->uncertainties.node, 6.8);
  EXPECT_EQ(a->uncertainties.periastronLongitude, 12.5);
  EXPECT_EQ(a->primaryMagnitude, 4.91);
  EXPECT_EQ(a->primaryMagnitudeFlags, " v");  // its place kept, the field's padding not
  EXPECT_EQ(a->secondaryMagnitude, -1.46);
  EXPECT_EQ(a->secondaryMagnitudeFlags, "< ");
  EXPECT_EQ(a->lastObservation, 1992);
  EXPECT_TRUE(a->nodeQuadrantUncertain);
  EXPECT_TRUE(a->hasNote);

  // What is blank or no number gives none, and so does an error not above
  // 0; a year must be whole; only the file's own marks are flags.
  const auto b = c.orbitAt(2).found;
  ASSERT_TRUE(b.has_value());
  EXPECT_FALSE(b->uncertainties.period.has_value());
  EXPECT_FALSE(b->uncertainties.periastronTime.has_value());  // "x"
  EXPECT_FALSE(b->uncertainties.eccentricity.has_value());    // -0.1
  EXPECT_FALSE(b->uncertainties.semiaxis.has_value());        // 0
  EXPECT_FALSE(b->secondaryMagnitude.has_value());            // "."
  EXPECT_EQ(b->primaryMagnitudeFlags, "");
  EXPECT_FALSE(b->lastObservation.has_value());               // 1991.5
  EXPECT_FALSE(b->nodeQuadrantUncertain);  // "?"
  EXPECT_FALSE(b->hasNote);                // "x"
}

}  // namespace
