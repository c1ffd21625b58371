// vborbit's start: a command line of find or ephem that names stars alone
// is read without building the option parser, exactly as the parser reads
// it, and such a run starts without the standard streams or the C++ locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/catalog_support.h"
#include "tests/support/optional_tool.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;

// The sample catalogue, as dblstars.dbf in dir.
void buildSample(const TempDir& dir) {
  fs::copy_file(fs::path(VBEPHEM_SOURCE_DIR) / "data/sample-orbits.csv", dir.path() / "sample.csv");
  const RunResult r = catalogtest::runVbcatalog({"sample.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
}

RunResult runVborbit(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<std::string> all = {"-u", "VBORBIT_CATALOGUE", VBORBIT_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return testsupport::runProgram("/usr/bin/env", all, dir);
}

// Each command line gives what the same with --format text (the default),
// which only the option parser reads, gives: the same bytes on both outputs
// and the same status. Some are read without the parser, some (an option,
// "++", two queries) go to it either way.
TEST(VborbitStart, StarsAloneAreReadAsTheOptionParserReadsThem) {
  TempDir dir;
  buildSample(dir);
  struct Case {
    std::string subcommand;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"find", {"70 Oph"}},
      {"find", {"ADS 5423"}},
      {"find", {"NOSUCH 1"}},         // nothing matches: status 1
      {"find", {"ephem"}},            // another subcommand's name is a query here
      {"find", {"a=b"}},
      {"find", {"   "}},              // names no star: status 2
      {"find", {"x\x1b[2J\xff\xfe"}},  // control characters and bytes that are no UTF-8, quoted escaped
      {"find", {"70 Oph", "extra"}},  // one query only: the parser refuses the second
      {"find", {"++"}},               // ends the subcommand's words: no query
      {"find", {"-"}},
      {"ephem", {"70 Oph"}},
      {"ephem", {"70 Oph", "ADS 5423"}},  // one table of two stars
      {"ephem", {"70 Oph", "NOSUCH 1"}},  // one of them not found: status 3
      {"ephem", {"find"}},
      {"ephem", {"70 Oph", "++"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> alone = {c.subcommand}, parsed = {c.subcommand, "--format", "text"};
    alone.insert(alone.end(), c.words.begin(), c.words.end());
    parsed.insert(parsed.end(), c.words.begin(), c.words.end());
    const RunResult a = runVborbit(alone, dir.path()), p = runVborbit(parsed, dir.path());
    const std::string what = c.subcommand + " " + testing::PrintToString(c.words);
    EXPECT_EQ(a.status, p.status) << what << "\n" << a.err << p.err;
    EXPECT_EQ(a.out, p.out) << what;
    EXPECT_EQ(a.err, p.err) << what;
  }
}

// Under callgrind, which lists every function a run enters: find and ephem
// of a star named alone enter neither the standard streams' set-up nor the
// locale's, which a command line the option parser reads does enter (the
// parser compares characters through the locale).
TEST(VborbitStart, StarsAloneStartWithoutTheStreamsOrTheLocale) {
#ifdef VBEPHEM_SANITIZE
  GTEST_SKIP() << "valgrind does not run a program built with the sanitizers";
#endif
  VBEPHEM_SKIP_WITHOUT(testsupport::installed("/usr/bin/valgrind"), "valgrind");
  TempDir dir;
  buildSample(dir);
  const std::string streams = "_ZNSt8ios_base4InitC1Ev", locale = "_ZNSt6locale18_S_initialize_onceEv";
  struct Case {
    std::vector<std::string> args;
    bool parsed;
  };
  const Case cases[] = {
      {{"find", "70 Oph"}, false},
      {{"ephem", "70 Oph"}, false},
      {{"find", "--format", "text", "70 Oph"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--tool=callgrind", "--demangle=no", "--callgrind-out-file=run.out", VBORBIT_BINARY};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = testsupport::runProgram("/usr/bin/valgrind", args, dir.path());
    const std::string what = testing::PrintToString(c.args);
    ASSERT_EQ(r.status, 0) << what << r.err;
    EXPECT_NE(r.out.find("70 Oph"), std::string::npos) << what << r.out;
    const std::string profile = testsupport::readFile(dir.path() / "run.out");
    EXPECT_EQ(profile.find(streams), std::string::npos) << what;
    EXPECT_EQ(profile.find(locale) != std::string::npos, c.parsed) << what;
  }
}

}  // namespace
