// vborbit ephem --orbit: the ephemeris of an orbit a fit wrote, as a user
// runs it in a directory of its own. The fit's elements are read from its
// JSON by Python's json module and given again through --elements, which
// must give the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

RunResult vborbit(const std::vector<std::string>& args, const TempDir& dir) {
  return testsupport::runProgram(VBORBIT_BINARY, args, dir.path());
}

// The fit of the example measures, as JSON, in dir's fit.json.
void writeFit(const TempDir& dir) {
  dir.write("m.csv", testsupport::readFile(std::string(VBEPHEM_SOURCE_DIR) + "/data/sirius-measures.csv"));
  const RunResult fit = vborbit({"fit", "m.csv", "--format", "json"}, dir);
  ASSERT_EQ(fit.status, 0) << fit.err;
  dir.write("fit.json", fit.out);
}

TEST(VborbitOrbitFile, GivesTheFittedElementsPlacesAndTheirErrors) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(writeFit(dir));
  const RunResult elements = testsupport::runProgram(
      "/usr/bin/python3",
      {"-c",
       "import json\nj = json.load(open('fit.json'))\n"
       "print(','.join(repr(j['elements'][k]) for k in j['order']))"},
      dir.path());
  ASSERT_EQ(elements.status, 0) << elements.err;
  const std::string given = elements.out.substr(0, elements.out.find('\n'));
  const std::vector<std::string> epochs{"--from", "1990", "--to", "2060", "--step", "0.5", "--format", "csv"};
  std::vector<std::string> fromFile{"ephem", "--orbit", "fit.json"}, fromElements{"ephem", "--elements", given};
  fromFile.insert(fromFile.end(), epochs.begin(), epochs.end());
  fromElements.insert(fromElements.end(), epochs.begin(), epochs.end());
  const RunResult a = vborbit(fromFile, dir), b = vborbit(fromElements, dir);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.out.substr(0, 27), "epoch,rho_arcsec,theta_deg\n");

  // With --errors: σ from the covariance, on every row, in every form; the
  // text head names the fit and its measures and gives the elements to two
  // digits of their errors.
  const RunResult text = vborbit({"ephem", "--orbit", "fit.json", "--at", "2020", "--errors"}, dir);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.substr(0, text.out.find('\n', text.out.find('\n') + 1) + 1),
            "the orbit fitted in fit.json to m.csv\n"
            "P 49.7 \u00b1 1.0 y   T0 1994.526 \u00b1 0.050   e 0.5898 \u00b1 0.0090   a 7.500 \u00b1 0.052\u2033   "
            "i 135.8 \u00b1 1.5\u00b0   \u03a9 46.3 \u00b1 1.1\u00b0   \u03c9 149.3 \u00b1 2.8\u00b0\n");
  EXPECT_NE(text.out.find("their correlations included"), std::string::npos) << text.out;
  const RunResult json = vborbit({"ephem", "--orbit", "fit.json", "--at", "2020", "--at", "2030", "--errors",
                                  "--format", "json"},
                                 dir);
  ASSERT_EQ(json.status, 0) << json.err;
  dir.write("e.json", json.out);
  const RunResult check = testsupport::runProgram(
      "/usr/bin/python3",
      {"-c",
       "import json\nj = json.load(open('e.json'))\n"
       "print(j['orbit_file'], j['measures_file'], j['position_angles'], len(j['points']),\n"
       "      all(p['sigma_rho_arcsec'] > 0 and 0 < p['sigma_theta_deg'] < 5 for p in j['points']))"},
      dir.path());
  EXPECT_EQ(check.out, "fit.json m.csv orbit 2 True\n") << check.err;
}

TEST(VborbitOrbitFile, RefusesWhatIsNoFittedOrbit) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(writeFit(dir));
  const std::string fit = testsupport::readFile(dir.path() / "fit.json");
  // The fit's JSON with one member made wrong.
  const auto edited = [&fit](const std::string& from, const std::string& to) {
    std::string s = fit;
    const std::size_t at = s.find(from);
    return at == std::string::npos ? std::string("member not found: ") + from : s.replace(at, from.size(), to);
  };
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> more;
    const char* says;
  } cases[] = {
      {"none.json", "", {}, "is no JSON"},
      {"text.json", "epoch,theta,rho\n", {}, "is no JSON"},
      {"array.json", "[1, 2]", {}, "holds no fitted orbit"},
      {"order.json", edited("\"order\":[\"period_y\"", "\"order\":[\"node_deg\""), {}, "\"order\" is not that"},
      {"value.json", edited("\"elements\":{\"period_y\":", "\"elements\":{\"period_y\":\"x\",\"was\":"), {},
       "element \"period_y\" has no finite value"},
      {"e.json", edited("\"eccentricity\":", "\"eccentricity\":1.5,\"was\":"), {}, "cannot be computed"},
      {"format.json", edited("\"format\":\"vborbit-fit/2\"", "\"format\":\"vborbit-fit/3\""), {},
       "its \"format\" is not \"vborbit-fit/2\""},
      {"rows.json", edited("\"covariance\":[[", "\"covariance\":[[1],["), {}, "not a 7 by 7 matrix"},
      {"variance.json", edited("\"covariance\":[[", "\"covariance\":[[-"), {}, "negative variance"},
      {"star.json", fit, {"ADS5423"}, "takes the place of STAR"},
      {"date.json", fit, {"--equinox", "date"}, "--equinox date needs the star's place"},
  };
  for (const auto& c : cases) {
    dir.write(c.name, c.bytes);
    std::vector<std::string> args{"ephem"};
    args.insert(args.end(), c.more.begin(), c.more.end());
    for (const char* a : {"--orbit", c.name, "--at", "2020"}) args.push_back(a);
    const RunResult r = vborbit(args, dir);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
  const RunResult missing = vborbit({"ephem", "--orbit", "absent.json", "--at", "2020"}, dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vborbit: --orbit absent.json cannot be read: No such file or directory\n");
}

}  // namespace
