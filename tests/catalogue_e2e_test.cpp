// The catalogue forms as a user runs them: a star picked from dblstars.dbf
// in the run's own directory by record number, ADS number or name; every
// byte of the output and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/support/program_run.h"
#include "tests/support/program_texts.h"

namespace {

using testsupport::DbfField;
using testsupport::DbfRecord;

using testsupport::kIntroduction;
using testsupport::latin2;

// What the program prints after failing to get a usable table, shared by the tests with no table,
// with a text file under that name and with a fifo. It ends with its own line break, so the
// message about the key, where there is one, is simply appended.
const std::string kFoundNowhere =
    "Dblstars.dbf found nowhere in directories .\\;c:\\d\\j\\d\\stars\\binaries;c:\\d\\binaries;"
    "c:\\d\\stars\\binaries;/home/observer/public_html/data;/home/guest/cats;g:\\cats!\n";

const std::vector<DbfField>& kFields = testsupport::kCatalogueFields;

// The values stand in the order of the catalogue fields, so a test can overwrite one by index: 4
// is the period, 6 the eccentricity, 8 the inclination, 10 the periastron longitude. The fixed
// elements are the ones alphaCenLines passes on the command line, and the two must change
// together. ALPHA and DELTA are thousandths: 219902 is shown as 219.902.
DbfRecord star(std::string ads, std::string name, std::string alpha = "219902",
               std::string delta = "-60834", std::string semiaxis = "17.57") {
  // "12" gets three blanks in front and an empty number becomes five. The min keeps the unsigned
  // subtraction from wrapping round for a text longer than five characters.
  ads.insert(0, 5 - std::min<std::size_t>(5, ads.size()), ' ');  // right-aligned, as stored
  return {ads, name, alpha, delta, "79.91", "1875.66", "0.5179", semiaxis, "79.20", "204.85", "231.65"};
}

// Record numbers of the fixture catalogue.
std::vector<DbfRecord> catalogueRecords() {
  // A star's place in this list, counted from 1, is its record number, and the tests quote these
  // numbers. A star put in the middle would shift all that follow it.
  std::vector<DbfRecord> r = {
      star("", "alpha Cen AB"),                      // 1: no ADS number
      star("10360", "zeta Her", "250322", "31602"),  // 2
      star("12", "Star 12"),                         // 3
      star("123", "Star 123"),                       // 4
      star("1234", "Star 1234"),                     // 5
      star("12345", "Star 12345"),                   // 6
      star("012", "Leading zero"),                   // 7
      star("", " lead blank"),                       // 8
      star("", "ALPHA CEN"),                         // 9
      star("", "alpha Cen C"),                       // 10
      star("777", "Deleted star"),                   // 11
      star("", "No axis", "1000", "2000", ""),       // 12: blank SEMIAX
      star("", "Alpha blanks", "12000   ", "-5000"),  // 13: ALPHA with trailing blanks
  };
  while (r.size() < 30) r.push_back(star("", "Star no " + std::to_string(r.size() + 1)));
  // Each filler star took its number from the size before it was added, so record 14 is "Star no
  // 14" and record 30 is "Star no 30".
  return r;
}

std::string catalogueTable() {
  testsupport::DbfOptions options;
  // One flag for each of the 30 records, so this count follows the one in catalogueRecords. Index
  // 10 is record 11.
  options.deleted.assign(30, false);
  options.deleted[10] = true;
  return testsupport::dbfTable(kFields, catalogueRecords(), options);
}

// The three-line listing of a fixture record as the program writes it.
std::string listing(int n, const std::vector<DbfField>& fields, const DbfRecord& record) {
  std::string names, texts;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto& f = fields[i];
    // A record may be shorter than the field list; the values it lacks count as blank.
    std::string value = i < record.size() ? record[i] : "";
    const bool numeric = f.type == 'N';
    const std::size_t len = static_cast<std::size_t>(f.length);
    // Numbers are padded on the left and texts on the right, up to the field's width. A value
    // already that wide is taken as it is.
    if (value.size() < len) value.insert(numeric ? 0 : value.size(), len - value.size(), ' ');
    // A column is as wide as the longer of name and field, plus one blank. For ECCEN with a width
    // of 4 that is 6: the name gets one blank after it and the value two.
    const std::size_t column = std::max(f.name.size(), len) + 1;
    names += f.name + std::string(column - f.name.size(), ' ');
    texts += value + std::string(column - len, ' ');
  }
  return "The whole record No." + std::to_string(n) + " is\n" + names + "\n" + texts + "\n";
}

// Each test gets a fresh directory holding the fixture table; a test that needs another table
// writes over it before its first run.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override { dir.write("dblstars.dbf", catalogueTable()); }
  // Holds every run made through it to a normal end: no signal, nothing on stderr, status 0, even
  // where the star is not found. A test that expects another status calls runVbephem itself.
  testsupport::RunResult run(const std::vector<std::string>& args) {
    auto r = testsupport::runVbephem(args, dir.path());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    return r;
  }
  // The report lines the elements form prints for alpha Cen's elements.
  std::string alphaCenLines(const std::string& first, const std::string& last, const std::string& step) {
    // An empty directory of its own shows that the elements form needs no table. Comparing with
    // its lines ties the catalogue form to the elements form, whatever the positions are; their
    // values are not worked out here.
    testsupport::TempDir elsewhere;
    const auto r = testsupport::runVbephem(
        {"79.91", "1875.66", "0.5179", "17.57", "79.20", "204.85", "231.65", first, last, step},
        elsewhere.path());
    // The last line of the table's head; what follows it, down to the end of the output, is the
    // position lines.
    const std::string heads = latin2("          ----------      --------------     ----------------                  \n");
    return r.out.substr(r.out.find(heads) + heads.size());
  }
  // The whole output of a run for the alpha Cen record n with label.
  std::string alphaCenRun(int n, const std::string& label, const std::string& coordinates) {
    // The elements below are typed in once because the fixture stars share them, except record 12
    // with its blank SEMIAX, so n must not be 12. The position lines are those of the default
    // interval, 2000 to 2030 by 5. latin2 turns the accented letters into the single bytes the
    // program prints, E1 for á.
    const auto records = catalogueRecords();
    return kIntroduction + latin2(
        "\n"
        "                 DVOJHVĚZDA  : " + label + "\n"
        "                 ----------          \n"
        "\n"
        "  Perioda P [r]                   :    79.9100\n"
        "  Čas průchodu periastrem T0 [r]  :  1875.6600\n"
        "  Výstřednost dráhy e             :     0.5179\n"
        "  Velká poloosa dráhy a [\"]       :    17.5700\n"
        "  Inklinace i [st]                :    79.2000\n"
        "  Úhel výstup. uzlu OMEGA [st]    :   204.8500\n"
        "  Vzdálenost periastra omega [st] :   231.6500\n"
        "  RA, Decl. J2000.0  /1°:     " + coordinates + "\n"
        "  ----------------------------------------------------------------------------\n"
        "\n"
        "          Datum  [r]      Vzdálenost [\"]     Pozič. úhel [st]                  \n"
        "          ----------      --------------     ----------------                  \n") +
        alphaCenLines("2000", "2030", "5") + "\n\n" + listing(n, kFields, records[n - 1]) + "\n";
  }
  testsupport::TempDir dir;
};

TEST_F(Catalogue, RunsByRecordNumberAdsNumberAndName) {
  // A blank ADS text gives way to the name, as stored (14 wide).
  EXPECT_EQ(run({"1"}).out, alphaCenRun(1, "alpha Cen AB  ", "   219.902   -60.834"));
  // Records 1 and 10 both begin with this text, and the first is taken; record 9 differs in letter
  // case.
  EXPECT_EQ(run({"alpha Cen"}).out, alphaCenRun(1, "alpha Cen AB  ", "   219.902   -60.834"));
  // The digits are right-aligned to five characters before they are compared, so 12 finds "   12"
  // and neither "  123" nor "12345". The label is the stored ADS text with its blanks.
  EXPECT_EQ(run({"ADS12"}).out, alphaCenRun(3, "   12", "   219.902   -60.834"));
  EXPECT_EQ(run({"ads1234"}).out, alphaCenRun(5, " 1234", "   219.902   -60.834"));
  // 65537 is record 1, $1A record 26.
  EXPECT_EQ(run({"65537"}).out, alphaCenRun(1, "alpha Cen AB  ", "   219.902   -60.834"));
  // The dollar sign marks a hexadecimal number: 1 * 16 + 10 = 26.
  EXPECT_EQ(run({"$1A"}).out, alphaCenRun(26, "Star no 26    ", "   219.902   -60.834"));
}

TEST_F(Catalogue, TheIntervalComesFromParametersTwoToFour) {
  const auto r = run({"ADS10360", "2010", "2012", "1"});
  EXPECT_NE(r.out.find(latin2("                 DVOJHVĚZDA  : 10360\n")), std::string::npos);
  EXPECT_NE(r.out.find(latin2("  RA, Decl. J2000.0  /1°:        250.322    31.602\n")), std::string::npos);
  // Searching for both parts as one text also proves that the listing follows the last position
  // line directly, after one empty line.
  EXPECT_NE(r.out.find(alphaCenLines("2010", "2012", "1") + "\n\nThe whole record No.2 is\n"),
            std::string::npos);
  // Three parameters: the step stays 5.
  EXPECT_NE(run({"2", "2000", "2011"}).out.find(alphaCenLines("2000", "2011", "5")), std::string::npos);
}

struct KeyCase {
  std::vector<std::string> args;
  int record;           // the record found, 0 when the run ends with a message
  std::string message;  // the last line when nothing is found
};

// Record numbers are taken modulo 65536, so 123456 becomes 123456 - 65536 = 57920, and 65536
// becomes 0, which is then looked up as a name. ADS keys are padded to five characters, never
// stripped: "012" and "12" are different stars.
TEST_F(Catalogue, KeysAndWhatTheyFind) {
  const KeyCase cases[] = {
      {{"ADS123"}, 4, ""},
      {{"ADS12345"}, 6, ""},
      {{"ADS123456"}, 6, ""},  // only five characters follow the letters ADS
      {{"AdS012"}, 7, ""},     // leading zeros count
      {{"ADS0012"}, 0, "The ADS number 0012 not found!"},
      {{"ADS1"}, 0, "The ADS number    1 not found!"},
      {{"ADS+12"}, 0, "The ADS number  +12 not found!"},
      {{"ads?"}, 0, "The ADS number? not found!"},
      {{"ADS777"}, 11, ""},          // a deleted record is taken
      {{"0"}, 0, "    0 not found!"},  // 0 and 65536 are keys, and numbers
      {{"65536"}, 0, "65536 not found!"},
      {{"500"}, 0, "There is no record 500 in Dblstars.dbf!"},
      {{"123456"}, 0, "There is no record 57920 in Dblstars.dbf!"},
      {{"31"}, 0, "There is no record 31 in Dblstars.dbf!"},
      {{"30"}, 30, ""},
      {{"alpha"}, 1, ""},            // a prefix; the first of several matches
      {{"alpha_Cen_C"}, 10, ""},     // underscores stand for blanks
      {{"ALPHA"}, 9, ""},            // letter case counts
      {{"Alpha"}, 13, ""},
      {{" lead"}, 8, ""},            // blanks count
      {{"lead"}, 0, "lead not found!"},
      {{"zeta_Hx"}, 0, "zeta Hx not found!"},
      {{"-H"}, 0, "-H not found!"},
      {{"Deleted"}, 11, ""},
      {{"-5"}, 0, "-5 not found!"},  // a minus sign makes a name
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    if (c.record > 0) {
      // The blank and "is" after the number keep record 1 from being confused with 10 or 11.
      EXPECT_NE(r.out.find("\n\nThe whole record No." + std::to_string(c.record) + " is\n"), std::string::npos)
          << c.args[0];
    } else {
      // The whole output is compared here, so nothing may be printed between the introduction and
      // the message.
      EXPECT_EQ(r.out, kIntroduction + c.message + "\n") << c.args[0];
    }
  }
}

TEST_F(Catalogue, TheEmptyAdsKeyMatchesTheFirstRecordOfTheNameField) {
  // "ADS" alone leaves the empty key, a name key of length 0: record 1.
  const auto r = run({"ADS"});
  // Names are compared over the length of the key, and with a length of 0 the first one already
  // fits.
  EXPECT_NE(r.out.find("The whole record No.1 is\n"), std::string::npos) << r.out;
}

TEST_F(Catalogue, UsageScreenAndTheIntervalBeforeIt) {
  // A question mark or a lower-case -h asks for help wherever it stands in the key. Two near
  // misses are in KeysAndWhatTheyFind: "ads?" is an ADS key and "-H" a name.
  for (const char* key : {"?", "-h", "--help", "x?y", "a-hb"}) {
    const auto r = run({key});
    EXPECT_EQ(r.out.substr(0, kIntroduction.size()), kIntroduction) << key;
    EXPECT_NE(r.out.find("  Default interval is from 2000 to 2030 with step of 5 a\n"), std::string::npos) << key;
    // The star's heading must not appear. The search text stops before the accented letter, so it
    // needs no conversion.
    EXPECT_EQ(r.out.find("DVOJHV"), std::string::npos) << key;
  }
  // The second parameter replaces the start alone; the end stays at 2030, which is below 2040, and
  // this is reported in place of the help.
  EXPECT_EQ(run({"-h", "2040"}).out,
            kIntroduction + "To:  2.030000000000000E+003 is to be larger than From:  2.040000000000000E+003\n");
}

TEST_F(Catalogue, FieldsThatDoNotReadAsNumbers) {
  // A blank SEMIAX reads as 0: every separation is 0.
  auto r = run({"12", "2000", "2001", "1"});
  // A \x escape swallows every hexadecimal digit after it. The letters that follow here are none,
  // so the strings need no splitting; keep this in mind when adding others.
  EXPECT_NE(r.out.find("  Velk\xE1 poloosa dr\xE1hy a [\"]       :     0.0000\n"), std::string::npos);
  EXPECT_NE(r.out.find("           2000.000             0.000"), std::string::npos);
  EXPECT_NE(r.out.find("           2001.000             0.000"), std::string::npos);
  // ALPHA with trailing blanks reads as 0; the coordinates line still shows.
  r = run({"13"});
  // DELTA of the same record is -5000 and still comes out as -5.000, so one unreadable coordinate
  // leaves the other alone.
  EXPECT_NE(r.out.find("/1\xB0:          0.000    -5.000\n"), std::string::npos);
}

TEST_F(Catalogue, ATableWithoutSomeFields) {
  // DELTA, PERIAS_T, INCLIN, NODE, LNGPER and ADS are missing; a missing number counts as 0.
  const std::vector<DbfField> fields = {{"NAME", 'C', 8}, {"ALPHA", 'N', 6}, {"PERIOD_Y", 'N', 5},
                                        {"ECCEN", 'N', 4}, {"SEMIAX", 'N', 4}};
  dir.write("dblstars.dbf", testsupport::dbfTable(fields, {{"Lonely", "1000", "10", "0.5", "1"}}));
  auto r = run({"Lone", "2000", "2001", "1"});
  EXPECT_NE(r.out.find(latin2("DVOJHVĚZDA  : Lonely  \n")), std::string::npos);
  EXPECT_NE(r.out.find(latin2("/1°:          1.000     0.000\n")), std::string::npos);
  // With a periastron time of 0 and a period of 10 years, 2000 is exactly 200 revolutions later,
  // so the star is at periastron: 1 * (1 - 0.5) = 0.5. Inclination, node and periastron longitude
  // are 0, hence the angle of 0.
  EXPECT_NE(r.out.find("           2000.000             0.500                  0.0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n" + listing(1, fields, {"Lonely", "1000", "10", "0.5", "1"}) + "\n"),
            std::string::npos);
  // Without an ADS field no ADS number can match, and the run ends with the usual message.
  EXPECT_EQ(run({"ADS1"}).out, kIntroduction + "The ADS number    1 not found!\n");
}

TEST_F(Catalogue, ElementsFromTheCatalogueAreTestedToo) {
  std::vector<DbfRecord> records = {star("1", "Parabola"), star("2", "No period")};
  // Index 6 is ECCEN and index 4 PERIOD_Y; the blank period reads as 0 and fails the test for a
  // zero period.
  records[0][6] = "1.0";
  records[1][4] = "";
  dir.write("dblstars.dbf", testsupport::dbfTable(kFields, records));
  EXPECT_EQ(run({"1"}).out, kIntroduction + "Eccentricity:  1.000000000000000E+000 is to be smaller than 1\n");
  EXPECT_EQ(run({"ADS2"}).out, kIntroduction + "Period:  0.000000000000000E+000 is not to be 0 years\n");
}

TEST_F(Catalogue, NoTableAnywhere) {
  // The fixture's own directory holds a table, so these runs need another one. They also count on
  // there being none in the directories the message names.
  testsupport::TempDir empty;
  auto r = testsupport::runVbephem({"alpha"}, empty.path());
  EXPECT_EQ(r.out, kIntroduction + "dBase file dblstars.dbf not found\n" + kFoundNowhere + "alpha not found!\n");
  EXPECT_EQ(r.status, 0);
  r = testsupport::runVbephem({"ADS12"}, empty.path());
  // The key is shown as given: the lookup gave up before it looked at it.
  EXPECT_EQ(r.out, kIntroduction + "dBase file dblstars.dbf not found\n" + kFoundNowhere +
                       "The ADS number12 not found!\n");
  // A record number adds no message of its own, unlike a name or an ADS number.
  r = testsupport::runVbephem({"7"}, empty.path());
  EXPECT_EQ(r.out, kIntroduction + "dBase file dblstars.dbf not found\n" + kFoundNowhere);
  EXPECT_EQ(r.status, 0);
}

TEST_F(Catalogue, AFileOfTheNameThatIsNoTable) {
  // Long enough for a header, whose length field reads as 28526 bytes: 890 fields.
  dir.write("dblstars.dbf", "this is no table at all, only a line of text\n");
  // Bytes 8 and 9 of the text are "n" and "o", 6E and 6F, low byte first: 0x6F6E = 28526, far more
  // than the 45 bytes there are.
  auto r = run({"alpha"});
  EXPECT_EQ(r.out, kIntroduction + "the filedblstars.dbf seems to be not a dBase one.\n" + kFoundNowhere +
                       "alpha not found!\n");
  r = run({"3"});
  EXPECT_EQ(r.out, kIntroduction + "the filedblstars.dbf seems to be not a dBase one.\n" + kFoundNowhere);
}

TEST_F(Catalogue, AFifoOrDeviceIsNoTableAndIsNotWaitedOn) {
  // mkfifo fails on a name that exists, so the table from SetUp has to go first; the same holds
  // for the symbolic link below.
  std::filesystem::remove(dir.path() / "dblstars.dbf");
  ASSERT_EQ(mkfifo((dir.path() / "dblstars.dbf").c_str(), 0600), 0);
  const std::string refused = kIntroduction + "the filedblstars.dbf seems to be not a dBase one.\n" + kFoundNowhere;
  // Opening a fifo for reading normally blocks until a writer comes, and none does here. A signal
  // of 0 shows that the program ended by itself.
  auto r = testsupport::runProgram(VBEPHEM_BINARY, {"1"}, dir.path(), 10);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.out, refused);
  r = testsupport::runProgram(VBEPHEM_BINARY, {"alpha"}, dir.path(), 10);
  EXPECT_EQ(r.out, refused + "alpha not found!\n");
  std::filesystem::remove(dir.path() / "dblstars.dbf");
  // Reading this device never reaches an end, so a program that first read the whole file would
  // not return.
  std::filesystem::create_symlink("/dev/zero", dir.path() / "dblstars.dbf");
  EXPECT_EQ(testsupport::runProgram(VBEPHEM_BINARY, {"1"}, dir.path(), 10).out, refused);
}

// Blank reads as 0 (a circular orbit's LNGPER); any other text that is no
// number, such as the overflow mark of dBase writers, refuses the star.
TEST_F(Catalogue, ElementsThatAreNoNumbersAreRefused) {
  std::vector<DbfRecord> records = {star("1", "Overflow"), star("2", "Letters"), star("3", "Blank")};
  records[0][8] = "******";  // INCLIN
  records[1][10] = "1.5abc";  // LNGPER
  records[2][10] = "";
  dir.write("dblstars.dbf", testsupport::dbfTable(kFields, records));
  // The refusal replaces the whole report. An unreadable ALPHA is treated more mildly: record 13
  // of the fixture shows it as 0.
  EXPECT_EQ(run({"1"}).out, kIntroduction + "Field INCLIN of record 1: ****** is no number, but should be!\n");
  EXPECT_EQ(run({"ADS1", "2000", "2001"}).out,
            kIntroduction + "Field INCLIN of record 1: ****** is no number, but should be!\n");
  EXPECT_EQ(run({"Letters"}).out, kIntroduction + "Field LNGPER of record 2: 1.5abc is no number, but should be!\n");
  const auto blank = run({"3", "2000", "2001", "1"});
  EXPECT_NE(blank.out.find("  Vzd\xE1lenost periastra omega [st] :     0.0000\n"), std::string::npos) << blank.out;
  // The last year of the interval is there, so the table was printed to its end.
  EXPECT_NE(blank.out.find("           2001.000"), std::string::npos);
}

TEST_F(Catalogue, AnEmptyTable) {
  dir.write("dblstars.dbf", testsupport::dbfTable(kFields, {}));
  // A table without records is still a table: the list of searched directories is not printed.
  EXPECT_EQ(run({"alpha"}).out, kIntroduction + "alpha not found!\n");
  EXPECT_EQ(run({"1"}).out, kIntroduction + "There is no record 1 in Dblstars.dbf!\n");
}

TEST_F(Catalogue, ATruncatedTableEndsWithTheReadError) {
  std::string table = catalogueTable();
  table.resize(table.size() - 40);  // record 30 is cut short
  dir.write("dblstars.dbf", table);
  const auto r = testsupport::runVbephem({"Star no 30"}, dir.path());
  // run() insists on status 0, hence the direct call.
  EXPECT_EQ(r.status, 100);
  // "Runtime error 100" is 17 characters long; what follows it on the line is left open.
  EXPECT_EQ(r.out.substr(0, kIntroduction.size() + 17), kIntroduction + "Runtime error 100");
  EXPECT_NE(r.out.find("record 30 of dblstars.dbf"), std::string::npos) << r.out;
  // The search stops at the first match, so record 29 is found before the damaged one is reached.
  EXPECT_EQ(testsupport::runVbephem({"Star no 29"}, dir.path()).status, 0);
}

}  // namespace
