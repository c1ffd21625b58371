// Several stars in one table: the identity of the pair found beside the
// text asked for, and --errors for every star, each row's errors those of
// the star's own ephemeris.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/catalog_support.h"
#include "tests/support/program_run.h"
#include "tests/support/text_rows.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;
using testsupport::lines;

// Sirius and Procyon with published errors of their elements, gamma Vir
// without.
const char* const kOrbits =
    "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,GRADE,REF,P_ERR,T_ERR,E_ERR,A_ERR,"
    "I_ERR,NODE_ERR,LNGPER_ERR\n"
    "06451-1643,5423,AGC   1AB,064508.92,-164258.0,50.1284,1994.5715,0.59142,7.4957,136.336,45.400,149.161,2,Bnd2017,"
    "0.0043,0.0058,0.00037,0.0025,0.040,0.045,0.055\n"
    "07393+0514,6251,STF   1AB,073918.12,+051330.0,40.840,1968.076,0.39785,4.3075,31.408,100.683,89.23,1,Bnd2015,"
    "0.022,0.035,0.00087,0.0022,0.18,0.63,0.37\n"
    "12417-0127,8630,STF1670AB,124139.64,-012657.7,169.104,2005.511,0.8815,3.639,149.46,35.34,255.02,2,Sca2007,,,,,,,\n";

RunResult vborbit(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> all = {"-u", "VBORBIT_CATALOGUE", VBORBIT_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir.path());
}

TEST(VborbitSeveralStars, ErrorsAndThePairFoundForEachStar) {
  TempDir dir;
  dir.write("orbits.csv", kOrbits);
  ASSERT_EQ(catalogtest::runVbcatalog({"--names", "none", "orbits.csv", "dblstars.dbf"}, dir.path()).status, 0);
  const std::vector<std::string> at = {"--at", "2027", "--at", "2030.5", "--format", "csv"};
  std::vector<std::string> args = {"ephem", "ads5423", "STF 1", "gam Vir ab", "--errors"};
  args.insert(args.end(), at.begin(), at.end());
  // gamma Vir is not in this table by that name: a star that finds nothing
  // is left out as before; STF1670 has no errors and is said so.
  args[3] = "12417-0127";
  const RunResult table = vborbit(args, dir);
  EXPECT_EQ(table.status, 3) << table.err;
  EXPECT_EQ(table.err,
            "vborbit: 12417-0127: record 3 (STF1670AB) gives no errors of its elements, which --errors needs\n");
  const auto rows = lines(table.out);
  ASSERT_EQ(rows.size(), 5u) << table.out;
  EXPECT_EQ(rows[0], "star,designation,wds,reference,epoch,rho_arcsec,theta_deg,sigma_rho_arcsec,sigma_theta_deg");
  // Each star's rows are its own ephemeris with errors, behind the text
  // asked for and the pair found.
  const struct {
    const char* asked;
    const char* identity;
  } stars[] = {{"ads5423", "ads5423,AGC   1AB,06451-1643,Bnd2017,"}, {"STF 1", "STF 1,STF   1AB,07393+0514,Bnd2015,"}};
  for (std::size_t k = 0; k < 2; ++k) {
    std::vector<std::string> one = {"ephem", stars[k].asked, "--errors"};
    one.insert(one.end(), at.begin(), at.end());
    const RunResult alone = vborbit(one, dir);
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto own = lines(alone.out);
    ASSERT_EQ(own.size(), 3u) << alone.out;
    EXPECT_EQ(own[0], "epoch,rho_arcsec,theta_deg,sigma_rho_arcsec,sigma_theta_deg");
    EXPECT_EQ(rows[1 + 2 * k], stars[k].identity + own[1]);
    EXPECT_EQ(rows[2 + 2 * k], stars[k].identity + own[2]);
  }

  // The text form and JSON name the pair found too.
  const RunResult text = vborbit({"ephem", "ads5423", "STF 1", "--at", "2027"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(lines(text.out).at(0).rfind("star     designation  wds         reference     epoch", 0), 0u) << text.out;
  EXPECT_EQ(lines(text.out).at(1).rfind("ads5423  AGC   1AB    06451-1643  Bnd2017", 0), 0u) << text.out;
  const RunResult json = vborbit({"ephem", "ads5423", "STF 1", "--at", "2027", "--errors", "--format", "json"}, dir);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("{\"star\":\"STF 1\",\"designation\":\"STF   1AB\",\"wds\":\"07393+0514\""),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"sigma_rho_arcsec\":"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"sigma_note\":"), std::string::npos) << json.out;
}

}  // namespace
