// The orbits a plan keeps: the catalogue's parts of the selection, and one
// orbit a pair, the best-graded and latest.
#include <gtest/gtest.h>

#include "catalogue/selection.h"

namespace {

catalogue::Orbit orbit(std::uint32_t record, const char* wds, const char* name, const char* grade, const char* reference,
                       std::optional<double> v1 = {}, std::optional<double> v2 = {}, double dec = 0,
                       const char* v2Flags = "") {
  catalogue::Orbit o;
  o.secondaryMagnitudeFlags = v2Flags;
  o.record = record, o.wds = wds, o.name = name, o.grade = grade, o.reference = reference;
  o.primaryMagnitude = v1, o.secondaryMagnitude = v2, o.dec = dec;
  return o;
}

TEST(Selection, TheCataloguesPartsKeepOnlyWhatTheyCanVouchFor) {
  catalogue::Selection all;
  catalogue::Selection mag;
  mag.faintest = 8;
  catalogue::Selection delta;
  delta.largestDifference = 1.5;
  catalogue::Selection grade;
  grade.worstGrade = 3;
  catalogue::Selection dec;
  dec.declination = catalogue::Range{-10, 40};
  const struct {
    catalogue::Orbit o;
    bool all, mag, delta, grade, dec;
  } cases[] = {
      {orbit(1, "", "A", "2", "", 5.0, 6.4, 20), true, true, true, true, true},
      {orbit(2, "", "B", "4", "", 5.0, 8.1, -10), true, false, false, false, true},   // V2 too faint; Δ 3.1; at the edge of dec
      {orbit(3, "", "C", "3", "", 8.0, 8.0, 40), true, true, true, true, true},       // every edge holds
      {orbit(4, "", "D", "", "", 5.0, {}, 41), true, false, false, false, false},     // no V2, no grade
      {orbit(5, "", "E", "9", "", {}, 6.0, -45), true, false, false, false, false},   // no V1, grade 9
      {orbit(6, "", "F", "1", "", 6.5, 5.0, 0), true, true, true, true, true},        // Δ as a size
      {orbit(7, "", "G", "2", "", 5.1, 8.0, 0, "> "), true, false, false, true, true},  // V2 ">8": a bound, not a V
      {orbit(8, "", "H", "2", "", 5.1, 6.0, 0, " k"), true, false, false, true, true},  // V2 a K magnitude
      {orbit(9, "", "I", "2", "", 5.1, 6.0, 0, " v"), true, true, true, true, true},    // V2 of a variable
  };
  for (const auto& c : cases) {
    EXPECT_EQ(catalogue::catalogueAllows(c.o, all), c.all) << c.o.name;
    EXPECT_EQ(catalogue::catalogueAllows(c.o, mag), c.mag) << c.o.name;
    EXPECT_EQ(catalogue::catalogueAllows(c.o, delta), c.delta) << c.o.name;
    EXPECT_EQ(catalogue::catalogueAllows(c.o, grade), c.grade) << c.o.name;
    EXPECT_EQ(catalogue::catalogueAllows(c.o, dec), c.dec) << c.o.name;
  }
  EXPECT_DOUBLE_EQ(*catalogue::magnitudeDifference(cases[5].o), 1.5);
}

TEST(Selection, OneOrbitAPairTheBestGradedAndLatest) {
  catalogue::BestOfEachPair<std::uint32_t> best;
  // Sirius three times (the grade-1 orbits, the later reference wins), a
  // pair of one orbit, and two pairs of one system (each its own line).
  best.offer(orbit(1, "06451-1643", "AGC 1AB", "2", "Bnd2017"), 1);
  best.offer(orbit(2, "06451-1643", "AGC 1AB", "1", "Vdb1960"), 2);
  best.offer(orbit(3, "06451-1643", "AGC 1AB", "1", "Hei1997a"), 3);
  best.offer(orbit(4, "18055+0230", "STF2272AB", "1", "Pbx2000"), 4);
  best.offer(orbit(5, "08122+1739", "STF1196AB", "1", "WSI2006b"), 5);
  best.offer(orbit(6, "08122+1739", "STF1196AB-C", "4", "Hei1996b"), 6);
  best.offer(orbit(7, "06451-1643", "AGC 1AB", "1", "Hei1997a"), 7);  // a tie: the first stays
  EXPECT_EQ(best.take(), (std::vector<std::uint32_t>{3, 4, 5, 6}));
}

}  // namespace
