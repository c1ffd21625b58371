// Writes the seed corpora of the vbcatalog fuzzers into a directory, one
// folder a reader: orbits-file lines, CSV files and dBase tables of other
// programs' kinds, each valid or odd in one way.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DbfField;
using testsupport::DbfOptions;

// An orbits-file line: each text ends at its column (1-based), as the
// catalogue aligns numbers.
std::string orb6Line(const std::vector<std::pair<std::size_t, std::string>>& texts) {
  std::string line(264, ' ');
  for (const auto& [last, text] : texts) line.replace(last - text.size(), text.size(), text);
  return line + "\n";
}

std::string orb6Orbit(const std::string& p, const std::string& pUnit, const std::string& t, const std::string& tUnit) {
  return orb6Line({{18, "000024.56+454837.2"}, {29, "00004+4549"}, {39, "STF  60AB"}, {50, " 1234"}, {89, p},
                   {93, pUnit}, {112, "0.85"}, {115, "a"}, {130, "128.8"}, {149, "144.9"}, {168, t}, {175, tUnit},
                   {190, "0.66"}, {209, "145.5"}, {227, "2000"}, {234, "4"}, {245, "Hei1963a"}});
}

const char* kCsvHeader =
    "NAME,ADS,WDS,ALPHA,DELTA,PERIOD_Y,P_UNIT,PERIAS_T,T_UNIT,ECCEN,SEMIAX,A_UNIT,INCLIN,NODE,LNGPER,REF\n";

std::vector<DbfField> foreignFields(char adsType, int adsLength, int textLength) {
  std::vector<DbfField> f = {{"ads", adsType, adsLength}, {"name", 'C', textLength}, {"alpha", 'N', 12, 3},
                             {"delta", 'N', 12, 3}};
  for (const char* name : {"period_y", "perias_t", "eccen", "semiax", "inclin", "node", "lngper"})
    f.push_back({name, 'N', 14, 4});
  f.push_back({"remark", 'C', 10});
  return f;
}

const std::vector<testsupport::DbfRecord> kStars = {
    {"5423", "Sirius", "101287", "-16716", "50.13", "1994.57", "0.5923", "7.50", "136.34", "44.57", "149.16", "dog"},
    {"*********", "alpha Cen AB", "219902", "-60834", "79.91", "1875.66", "0.5179", "17.57", "79.20", "204.85",
     "231.65", ""},
    {"11046", "70 Oph", "271422", "2500", "88.38", "1895.94", "1.4995", "4.55", "121.16", "302.12", "14.00", "x"},
};

void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  for (const char* sub : {"orb6", "csv", "dbf"}) fs::create_directories(dir / sub);

  const std::string title = "Sixth Catalog of Orbits of Visual Binary Stars: Orbits\n\n0000000001\n1234567890\n"
                            "RA,Dec (J2000).... WDS.......\n\n";
  write(dir / "orb6/published", title + orb6Orbit("227.", "y", "1902.5", "y") +
                                    orb6Orbit("3.26093", "d", "51786.408", "d") +
                                    orb6Orbit("90", "m", "53112.071", "m") + orb6Orbit("   .", "y", "1902.5", "y"));
  write(dir / "orb6/damaged", orb6Orbit("2.2.7", "x", "1902.5", "q") + "this is no orbit line\r\n" +
                                  orb6Orbit("1.5", "c", "0", "y").substr(0, 120) + "\n");

  write(dir / "csv/units", std::string(kCsvHeader) +
                               "eta Cas,671,00491+5749,004906.29,+574854.7,480,y,1889.6,y,0.497,11.9939,a,34.76,"
                               "98.42,88.59,Str1969\n"
                               "\"alpha Cen, AB\",05423,,10.5,-41.25,29187,d,51545.0,d,0.5179,17570,m,79.2,204.85,"
                               "231.65,Pbx2002\n"
                               "zero,,,.,.,0,y,2000,y,1.0,1,M,0,0,0,x\n");
  write(dir / "csv/radec", "\xEF\xBB\xBF" "name,ads,radec,period_y,perias_t,eccen,semiax,inclin,node,lngper\n"
                           "x,1,004906.29+574854.7,1,2000,0,1,0,0,0\n"
                           "y,,235959.99-895959.9,1.5,k,0.5,1,0,0,0\n\"open,1\n");

  write(dir / "dbf/shapelib-like", testsupport::dbfTable(foreignFields('N', 9, 80), kStars));
  DbfOptions vfp;
  vfp.version = 0x30;
  auto vfpFields = foreignFields('C', 5, 20);
  vfpFields.push_back({"_NullFlags", '0', 1});
  vfp.headerLength = 32 + 32 * static_cast<int>(vfpFields.size()) + 1 + 263;
  write(dir / "dbf/visual-foxpro", testsupport::dbfTable(vfpFields, kStars, vfp));
  DbfOptions memo;
  memo.version = 0x83;
  memo.deleted = {false, true, false};
  auto memoFields = foreignFields('C', 8, 80);
  memoFields.insert(memoFields.end(), {{"notes", 'M', 10}, {"seen", 'D', 8}, {"ok", 'L', 1}});
  write(dir / "dbf/dbase-memo", testsupport::dbfTable(memoFields, kStars, memo));
  return 0;
}
