// What vborbit and vbcatalog read besides measures and catalogues, as a
// user gives it in a directory of its own: orbit files, lists of stars,
// queries, --clip, the names list; what they say of input they cannot take
// (quoted printable and cut short), and how they end where they run out of
// memory or miss a part of their installation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/catalog_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunResult;
using testsupport::TempDir;

RunResult vborbit(const std::vector<std::string>& args, const TempDir& dir) {
  return testsupport::runProgram(VBORBIT_BINARY, args, dir.path(), 20);
}

// The sample catalogue, built into dir as dblstars.dbf.
void buildSample(const TempDir& dir) {
  const RunResult built = catalogtest::runVbcatalog(
      {"--names", "none", std::string(VBEPHEM_SOURCE_DIR) + "/data/sample-orbits.csv", "dblstars.dbf"}, dir.path());
  ASSERT_EQ(built.status, 0) << built.err;
}

// Whether a message holds no byte a terminal takes as a control.
bool printable(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0;  // U+0080-U+009F
    if ((c < 0x20 && c != '\n') || c == 0x7F || c1) return false;
  }
  return true;
}

// An orbit file as a fit writes it, in the form of the fit's JSON, with
// the elements' values, errors and covariance given as texts (first: in
// the form a fit wrote before its JSON said its format). The errors are the
// square roots of the variances on the diagonal.
struct OrbitFile {
  bool first = false;
  std::array<std::string, 7> values{"49.7", "1994.53", "0.59", "7.5", "135.8", "46.3", "149.3"};
  std::array<std::string, 7> errors{"1", "0.05", "0.01", "0.05", "1.5", "1", "2.5"};
  std::array<std::array<std::string, 7>, 7> covariance;
  OrbitFile() {
    const char* const variances[7] = {"1", "0.0025", "0.0001", "0.0025", "2.25", "1", "6.25"};
    for (int j = 0; j < 7; ++j)
      for (int k = 0; k < 7; ++k) covariance[j][k] = j == k ? variances[j] : "0";
  }
  std::string json() const {
    const char* const firstKeys[7] = {"period", "periastron_time", "eccentricity", "semiaxis", "inclination", "node",
                                      "periastron_longitude"};
    const char* const keys[7] = {"period_y", "periastron_epoch", "eccentricity", "semiaxis_arcsec", "inclination_deg",
                                 "node_deg", "periastron_longitude_deg"};
    std::string elements, errorsOf, order, rows;
    for (int k = 0; k < 7; ++k) {
      const std::string key = std::string("\"") + (first ? firstKeys[k] : keys[k]) + "\"", comma = k ? "," : "";
      elements += comma + key + ":" + (first ? "{\"value\":" + values[k] + ",\"error\":" + errors[k] + "}" : values[k]);
      errorsOf += comma + key + ":" + errors[k];
      order += comma + key;
      rows += k ? ",[" : "[";
      for (int j = 0; j < 7; ++j) rows += (j ? "," : "") + covariance[k][j];
      rows += "]";
    }
    const std::string head = first ? "{\"measures\":\"m.csv\"" : "{\"format\":\"vborbit-fit/2\",\"measures_file\":\"m.csv\"";
    return head + ",\"elements\":{" + elements + "}" + (first ? "" : ",\"element_errors\":{" + errorsOf + "}") +
           ",\"order\":[" + order + "],\"covariance\":[" + rows + "],\"residuals\":[]}";
  }
};

// An orbit file is read as strictly as the fit wrote it: what no fit
// gives, and what is no covariance, is refused with what is wrong.
TEST(VborbitInputs, OrbitFilesHoldWhatAFitWrites) {
  TempDir dir;
  dir.write("ok.json", OrbitFile().json());
  const RunResult ok = vborbit({"ephem", "--orbit", "ok.json", "--at", "2020", "--errors", "--format", "csv"}, dir);
  ASSERT_EQ(ok.status, 0) << ok.err;
  // The covariance is diagonal: σρ and σθ are those of the elements taken
  // as independent, which --elements with the same errors in a catalogue
  // gives; here only that they are there and finite.
  EXPECT_EQ(ok.out.substr(0, ok.out.find('\n')), "epoch,rho_arcsec,theta_deg,sigma_rho_arcsec,sigma_theta_deg");
  // The names in the text form's head are printable; JSON keeps them as written.
  std::string escaped = OrbitFile().json();
  escaped.replace(escaped.find("m.csv"), 5, "m\\u001b[2J.csv");
  dir.write("escaped.json", escaped);
  const RunResult head = vborbit({"ephem", "--orbit", "escaped.json", "--at", "2020"}, dir);
  EXPECT_EQ(head.out.substr(0, head.out.find('\n')), "the orbit fitted in escaped.json to m\\x1b[2J.csv");
  const RunResult json = vborbit({"ephem", "--orbit", "escaped.json", "--at", "2020", "--format", "json"}, dir);
  EXPECT_NE(json.out.find("\"measures_file\":\"m\\u001b[2J.csv\""), std::string::npos) << json.out;

  const auto with = [](auto edit) {
    OrbitFile f;
    edit(f);
    return f.json();
  };
  fs::create_directory(dir.path() / "folder");
  const struct {
    const char* name;
    std::string bytes;  // none: the name is given as it is
    const char* says;
  } cases[] = {
      {"negative.json", with([](OrbitFile& f) { f.values[0] = "-49.7"; }),
       "--orbit negative.json: its period -49.7 y is not above 0, as a fit's is"},
      {"long.json", with([](OrbitFile& f) { f.values[0] = "1e300"; }),
       "--orbit long.json: its period 1e+300 y is longer than any a fit gives (1000000 y)"},
      {"tilted.json", with([](OrbitFile& f) { f.values[4] = "1e300"; }),
       "--orbit tilted.json: its inclination 1e+300\u00b0 is not from 0 to 180\u00b0, as a fit's is"},
      {"axis.json", with([](OrbitFile& f) { f.values[3] = "-7.5"; }),
       "--orbit axis.json: its semi-axis -7.5\" is not above 0, as a fit's is"},
      {"error.json", with([](OrbitFile& f) { f.errors[0] = "-1"; }),
       "--orbit error.json: its element \"period_y\" has the error -1, below 0"},
      {"first.json", with([](OrbitFile& f) { f.first = true, f.errors[0] = "-1"; }),
       "--orbit first.json: its element \"period\" has the error -1, below 0"},
      {"root.json", with([](OrbitFile& f) { f.errors[5] = "2"; }),
       "--orbit root.json: the error 2 of its element \"node_deg\" is not the square root of the element's variance in "
       "its covariance, 1"},
      {"million.json", with([](OrbitFile& f) { f.covariance[0][1] = f.covariance[1][0] = "1e6"; }),
       "--orbit million.json: its covariance is not positive semi-definite: as correlations, it has the eigenvalue "
       "-19999999"},
      {"minus.json", with([](OrbitFile& f) { f.covariance[4][6] = f.covariance[6][4] = "-1e6"; }),
       "--orbit minus.json: its covariance is not positive semi-definite"},
      {"skew.json", with([](OrbitFile& f) { f.covariance[0][1] = "0.01"; }),
       "--orbit skew.json: its covariance is not symmetric"},
      {"huge.json", with([](OrbitFile& f) { f.covariance[2][3] = f.covariance[3][2] = "-1e400"; }),
       "--orbit huge.json holds the number -1e400, beyond the range of a double: no fit writes it"},
      {"text.json", "epoch,theta,rho\n",
       "--orbit text.json is no JSON (at byte 1): give the JSON that vborbit fit --format json writes"},
      {"folder", "", "--orbit folder is a folder, no fit's JSON"},
      {"/dev/zero", "", "--orbit /dev/zero is a device, no fit's JSON"},
  };
  for (const auto& c : cases) {
    if (!c.bytes.empty()) dir.write(c.name, c.bytes);
    const RunResult r = vborbit({"ephem", "--orbit", c.name, "--at", "2020", "--errors"}, dir);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err.rfind(std::string("vborbit: ") + c.says, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
  }
}

// A list of stars is read with the limits of every text: a device, a
// folder, binary data, a line too long for a star or too many stars end at
// once with the reason; what is quoted of it is printable.
TEST(VborbitInputs, ListsOfStarsAreBoundedAndQuotedPrintable) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(buildSample(dir));
  fs::create_directory(dir.path() / "folder");
  dir.write("nul.txt", "# " + std::string(5000, '-') + "\nSirius\n70 Oph" + '\0' + "\n");
  dir.write("binary.txt", std::string("Sirius\n\0\0\0", 10));
  dir.write("long.txt", std::string(1 << 20, 'x'));
  dir.write("star.txt", "# " + std::string(1000, '-') + "\nSirius\n" + std::string(257, 'x') + "\n");
  std::string many;
  for (int k = 0; k <= 100000; ++k) many += "Sirius\n";
  dir.write("many.txt", many);
  const struct {
    const char* file;
    const char* says;
  } refused[] = {
      {"/dev/zero", "vborbit: /dev/zero is a device, no list of stars\n"},
      {"folder", "vborbit: folder is a folder, no list of stars\n"},
      {"absent\n.txt", "vborbit: absent\\x0a.txt cannot be read: No such file or directory\n"},
      {"nul.txt", "vborbit: nul.txt: line 3 holds a NUL byte: binary data, no text\n"},
      {"binary.txt", "vborbit: binary.txt: binary data (a NUL byte in its first 4096 bytes), no list of stars\n"},
      {"long.txt", "vborbit: long.txt: line 1 is longer than 65536 bytes: no list of stars\n"},
      {"star.txt", "vborbit: star.txt: line 3 holds 257 bytes, more than any star's name (256 at most)\n"},
      {"many.txt", "vborbit: many.txt: line 100001 is a star beyond the 100000 a list may name\n"},
  };
  for (const auto& c : refused) {
    const RunResult ephem = vborbit({"ephem", "--stars", c.file, "--at", "2026"}, dir);
    EXPECT_EQ(ephem.status, 2) << c.file;
    EXPECT_EQ(ephem.err, c.says) << c.file;
    const RunResult plan =
        vborbit({"plan", "--site", "49.91,14.78", "--night", "2026-12-25", "--stars", c.file}, dir);
    EXPECT_EQ(plan.status, 2) << c.file;
    EXPECT_EQ(plan.err, c.says) << c.file;
  }

  // A star that is not there is said with its line, its controls escaped,
  // and the others are computed.
  dir.write("escapes.txt", "Sirius\n\x1b[31mred\x9b\n");
  const RunResult r = vborbit({"ephem", "--stars", "escapes.txt", "--at", "2026"}, dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "vborbit: escapes.txt:2: no orbit in the catalogue matches \"\\x1b[31mred\\x9b\"\n");
  EXPECT_NE(r.out.find("Sirius"), std::string::npos) << r.out;
}

// What a message quotes of a text given is printable and cut to a line's
// length, with the length of the whole.
TEST(VborbitInputs, QuotedInputIsPrintableAndShort) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(buildSample(dir));
  const std::string longText(100000, 'x');
  const std::string cut = std::string(100, 'x') + "\u2026(100000 bytes)";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"find", longText}, 1, "vborbit: no orbit in the catalogue matches \"" + cut + "\"\n"},
      {{"find", "STF\x1b]0;title\x07"}, 1, "vborbit: no orbit in the catalogue matches \"STF\\x1b]0;title\\x07\"\n"},
      {{"ephem", "--elements", longText, "--at", "2026"}, 2,
       "vborbit: --elements \"" + cut + "\" is not the seven elements P,T0,e,a,i,node,omega parted by commas\n"},
      {{"ephem", "--elements", "50,2000,0.5,1,30,40," + longText, "--at", "2026"}, 2,
       "vborbit: --elements: omega \"" + cut + "\" is no number\n"},
      {{"ephem", "Sirius", "--at", longText}, 2, "vborbit: --at \"" + cut + "\" is no epoch"},
      {{"find", "--format", "\x1b" + longText}, 2, "--format: \\x1b" + std::string(99, 'x')},
      {{"\x1b" + longText}, 2, "vborbit: there is no subcommand \\x1b" + std::string(99, 'x') + "\u2026(100001 bytes)"},
      {{"plan", "--site", "49.91," + longText, "--night", "2026-12-25"}, 2,
       "vborbit: --site \"49.91," + std::string(94, 'x') + "\u2026(100006 bytes)\" is no site: its longitude \"" + cut +
           "\" is no number\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = vborbit(c.args, dir);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_EQ(r.err.substr(0, c.says.size()), c.says);
    EXPECT_LT(r.err.size(), 400u) << r.err;
    EXPECT_TRUE(printable(r.err)) << r.err;
  }
}

// A query that names nothing is refused as the empty one is, rather than
// listing every orbit.
TEST(VborbitInputs, QueriesOfBlanksNameNoStar) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(buildSample(dir));
  for (const std::string query : {"   ", "\t", "__", "\x01\x02"}) {
    const RunResult r = vborbit({"find", query}, dir);
    EXPECT_EQ(r.status, 2) << query;
    EXPECT_EQ(r.out, "") << query;
    EXPECT_NE(r.err.find("names no star: it holds only blanks and control characters"), std::string::npos) << r.err;
    EXPECT_TRUE(printable(r.err)) << r.err;
  }
  EXPECT_EQ(vborbit({"ephem", " ", "--at", "2026"}, dir).status, 2);
}

// --clip is a number above 0, or refused in a line that says so.
TEST(VborbitInputs, ClipIsANumberAboveZero) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(buildSample(dir));
  dir.write("m.csv", testsupport::readFile(std::string(VBEPHEM_SOURCE_DIR) + "/data/sirius-measures.csv"));
  for (const std::string k : {"nan", "inf", "-inf", "0", "-1", "1e400", "0x10", ""}) {
    for (const char* sub : {"resid", "fit"}) {
      const std::vector<std::string> args = std::string(sub) == "resid"
                                                ? std::vector<std::string>{"resid", "Sirius", "m.csv", "--clip", k}
                                                : std::vector<std::string>{"fit", "m.csv", "--clip", k};
      const RunResult r = vborbit(args, dir);
      EXPECT_EQ(r.status, 2) << sub << ' ' << k;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err.rfind("--clip: K is a number above 0 (an outlier's O-C exceeds K times its error), not \"" + k +
                                "\"\n",
                            0),
                0u)
          << r.err;
    }
  }
  EXPECT_EQ(vborbit({"resid", "Sirius", "m.csv", "--clip", "2.5"}, dir).status, 0);
}

// Out of memory ends a run with a message and the status of a failure,
// never an abort. The address space is bounded by ulimit -v, which the
// sanitizers' shadow memory cannot live with.
TEST(VborbitInputs, OutOfMemoryEndsWithAMessage) {
#ifdef VBEPHEM_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory does not fit under ulimit -v";
#endif
  TempDir dir;
  OrbitFile f;
  std::string json = f.json();
  json.insert(json.find("m.csv"), std::string(80 << 20, 'm'));  // a measures file named in 80 MB
  dir.write("big.json", json);
  std::string names = "hip,hd,name\n";
  for (int k = 1; k <= 400000; ++k) names += std::to_string(k) + ",," + "star number " + std::to_string(k) + "\n";
  dir.write("names.csv", names);
  dir.write("in.csv", "ADS,NAME,HIP,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER\n"
                      ",ONE 1,1,1,1,10,2000,0.5,1,30,40,50\n");
  const auto limited = [&dir](const std::string& command) {
    return testsupport::runProgram("/bin/sh", {"-c", "ulimit -v 60000 && exec " + command}, dir.path());
  };
  const RunResult orbit = limited(std::string(VBORBIT_BINARY) + " ephem --orbit big.json --at 2020");
  EXPECT_EQ(orbit.status, 2) << orbit.err;
  EXPECT_EQ(orbit.err, "vborbit: --orbit big.json cannot be read: it needs more memory than this process may have\n");
  const RunResult table = limited(std::string(VBCATALOG_BINARY) + " --names names.csv in.csv out.dbf");
  EXPECT_EQ(table.status, 1) << table.err;
  EXPECT_EQ(table.err, "vbcatalog: out of memory: the run needs more than the memory this process may have; no table "
                       "written\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out.dbf"));
}

// The names list is read with the limits of every text, and a name in it
// is one a NAMES field can hold, whatever the file.
TEST(VbcatalogInputs, NamesListsAreBoundedAndHoldNames) {
  TempDir dir;
  dir.write("in.csv", "ADS,NAME,HIP,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER\n"
                      ",ONE 1,1,1,1,10,2000,0.5,1,30,40,50\n");
  fs::create_directory(dir.path() / "folder");
  dir.write("nul.csv", std::string("hip,hd,name\n1,,a\0", 17));
  dir.write("long.csv", "hip,hd,name\n1,," + std::string(70000, 'x') + "\n");
  dir.write("latin1.csv", "hip,hd,name\n1,,Al\xe9\n");
  dir.write("control.csv", "hip,hd,name\n1,,a\x1b[2Jb\n");
  dir.write("separators.csv", "hip,hd,name\n1,,;;;\n");
  const struct {
    const char* names;
    const char* says;
  } refused[] = {
      {"/dev/zero", "vbcatalog: /dev/zero is a device, no table of star names; no table written\n"},
      {"folder", "vbcatalog: folder is a folder, no table of star names; no table written\n"},
      {"nul.csv", "vbcatalog: nul.csv: binary data (a NUL byte in its first 4096 bytes), no table of star names; no "
                  "table written\n"},
      {"long.csv",
       "vbcatalog: long.csv: line 2 is longer than 65536 bytes: no table of star names; no table written\n"},
      {"latin1.csv", "vbcatalog: latin1.csv: line 2: \"Al\\xe9\" is no name: it is no UTF-8 text; no table written\n"},
      {"control.csv",
       "vbcatalog: control.csv: line 2: \"a\\x1b[2Jb\" is no name: it holds a control character; no table written\n"},
      {"separators.csv", "vbcatalog: separators.csv: line 2: \";;;\" is no name: it holds a ';', which parts the "
                         "names of a pair; no table written\n"},
  };
  for (const auto& c : refused) {
    const RunResult r = catalogtest::runVbcatalog({"--names", c.names, "in.csv", "out.dbf"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.names;
    EXPECT_EQ(r.err, c.says) << c.names;
    EXPECT_FALSE(fs::exists(dir.path() / "out.dbf")) << c.names;
  }
}

// Installed, vbcatalog reads the names list installed beside it, and none
// of the source tree it was built from; where there is none it says so.
TEST(VbcatalogInputs, AnInstalledProgramReadsOnlyInstalledNames) {
  if (fs::exists(VBCATALOG_INSTALLED_NAMES)) GTEST_SKIP() << VBCATALOG_INSTALLED_NAMES << " is installed here";
  TempDir dir;
  fs::create_directories(dir.path() / "bin");
  fs::copy_file(VBCATALOG_BINARY, dir.path() / "bin/vbcatalog");
  dir.write("in.csv", "ADS,NAME,HIP,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER\n"
                      "11046,STF 2272,88601,1,1,88,1895,0.5,4.5,121,302,14\n");
  const std::string program = (dir.path() / "bin/vbcatalog").string();
  const RunResult bare = testsupport::runProgram(program, {"in.csv", "bare.dbf"}, dir.path());
  ASSERT_EQ(bare.status, 0) << bare.err;
  const std::string beside = (dir.path() / "share/vbephem/star-names.csv").string();
  EXPECT_NE(bare.err.find("vbcatalog: no table of star names (tried " + beside + ", " + VBCATALOG_INSTALLED_NAMES +
                          "); the catalogue gets no NAMES\n"),
            std::string::npos)
      << bare.err;
  for (const auto& f : catalogtest::parseTable(testsupport::readFile(dir.path() / "bare.dbf")).fields)
    EXPECT_NE(f.name, "NAMES");

  dir.write("share/vbephem/star-names.csv", "hip,hd,name\n88601,,70 Oph\n");
  const RunResult installed = testsupport::runProgram(program, {"in.csv", "named.dbf"}, dir.path());
  ASSERT_EQ(installed.status, 0) << installed.err;
  EXPECT_EQ(catalogtest::parseTable(testsupport::readFile(dir.path() / "named.dbf")).value(0, "NAMES"), "70 Oph");
}

// vborbit without vborbit-plot beside it says where it looked and what it
// found there.
TEST(VborbitInputs, AMissingPictureProgramIsSaidWhereItWasLookedFor) {
  if (fs::exists(VBORBIT_INSTALLED_PLOT)) GTEST_SKIP() << VBORBIT_INSTALLED_PLOT << " is installed here";
  TempDir dir;
  fs::create_directories(dir.path() / "bin");
  fs::copy_file(VBORBIT_BINARY, dir.path() / "bin/vborbit");
  const std::string program = (dir.path() / "bin/vborbit").string(), plot = (dir.path() / "bin/vborbit-plot").string();
  const auto run = [&] { return testsupport::runProgram(program, {"plot", "Sirius"}, dir.path()); };
  const RunResult missing = run();
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vborbit: vborbit-plot, which draws vborbit's pictures, is not installed (looked for at " +
                             plot + ", " + (dir.path() / "libexec/vbephem/vborbit-plot").string() + ", " +
                             VBORBIT_INSTALLED_PLOT +
                             "); it is built where cairo is installed (Debian: libcairo2-dev)\n");
  dir.write("bin/vborbit-plot", "#!/bin/sh\n");
  fs::permissions(plot, fs::perms::owner_read | fs::perms::owner_write);
  const RunResult notExecutable = run();
  EXPECT_EQ(notExecutable.status, 2);
  EXPECT_EQ(notExecutable.err, "vborbit: vborbit-plot, which draws vborbit's pictures, cannot be run: " + plot +
                                   " may not be run (Permission denied)\n");
  fs::remove(plot);
  fs::create_directory(plot);
  EXPECT_EQ(run().err, "vborbit: vborbit-plot, which draws vborbit's pictures, cannot be run: " + plot +
                           " is no program but a folder or a device\n");
}

}  // namespace
