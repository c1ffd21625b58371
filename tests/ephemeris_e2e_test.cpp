// The program as a user runs it: every byte of standard output and the exit
// status, for the elements form and the messages of the command line.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"
#include "tests/support/program_texts.h"

namespace {

using testsupport::runVbephem;

using testsupport::kIntroduction;
using testsupport::latin2;

const std::string kUsage = latin2(
    "\n"
    "vbephem [  { period/1a   periastron_passage/1a   eccentricity    semiaxis/1\"\n"
    "          inclination/1°   ascending_node_pos._angle   periastron_longitude }\n"
    "        | { {RecNO_in_dblstars.dbf} | {ADS#} | {Name_in_dblstars.dbf} } ]\n"
    "       [first_time/1a   last_time/1a   step/1a]\n"
    "\n"
    "  vbephem: separation and position angle of a visual binary from its orbit\n"
    "  Default interval is from 2000 to 2030 with step of 5 a\n"
    "\n"
    "  Written by the vbephem developers as free software for observers\n"
    "  of visual double stars.\n"
    "  Licensed under the MIT licence (see LICENSE); it comes with\n"
    "  no warranty of any kind.\n"
    "\n");

// The header of a report from the command line (no label, no coordinates)
// for the elements 10 2000 0.5 1 0 30 40.
const std::string kHeader = latin2(
    "\n"
    "                 DVOJHVĚZDA  : \n"
    "                 ----------          \n"
    "\n"
    "  Perioda P [r]                   :    10.0000\n"
    "  Čas průchodu periastrem T0 [r]  :  2000.0000\n"
    "  Výstřednost dráhy e             :     0.5000\n"
    "  Velká poloosa dráhy a [\"]       :     1.0000\n"
    "  Inklinace i [st]                :     0.0000\n"
    "  Úhel výstup. uzlu OMEGA [st]    :    30.0000\n"
    "  Vzdálenost periastra omega [st] :    40.0000\n"
    "\n"
    "  ----------------------------------------------------------------------------\n"
    "\n"
    "          Datum  [r]      Vzdálenost [\"]     Pozič. úhel [st]                  \n"
    "          ----------      --------------     ----------------                  \n");

std::vector<std::string> elementsAnd(std::vector<std::string> interval) {
  std::vector<std::string> args = {"10", "2000", "0.5", "1", "0", "30", "40"};
  args.insert(args.end(), interval.begin(), interval.end());
  return args;
}

// A run that ends with one message line right after the introduction.
struct MessageCase {
  std::vector<std::string> args;
  const char* message;
};

class Ephemeris : public ::testing::Test {
 protected:
  void expectMessageAlone(const MessageCase& c) {
    const auto r = run(c.args);
    EXPECT_EQ(r.out, kIntroduction + c.message + "\n") << c.message;
    EXPECT_EQ(r.status, 0) << c.message;
  }
  testsupport::RunResult run(const std::vector<std::string>& args) {
    auto r = runVbephem(args, dir.path());
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.err, "");
    return r;
  }
  testsupport::TempDir dir;
};

TEST_F(Ephemeris, NoParameterShowsIntroductionAndUsage) {
  const auto r = run({});
  EXPECT_EQ(r.out, kIntroduction + kUsage);
  EXPECT_EQ(r.status, 0);
}

TEST_F(Ephemeris, FixedTextsHaveTheirWidths) {
  // The Czech lines are one byte a character in ISO-8859-2.
  const std::vector<std::pair<std::string, std::size_t>> lines = {
      {"         E F E M E R I D A   V I Z U Á L N Í   D V O J H V Ě Z D Y ", 67},
      {"                 DVOJHVĚZDA  : ", 31},
      {"  Čas průchodu periastrem T0 [r]  : ", 36},
      {"  RA, Decl. J2000.0  /1°:     ", 30},
      {"          Datum  [r]      Vzdálenost [\"]     Pozič. úhel [st]                  ", 79},
  };
  for (const auto& [utf8, width] : lines) {
    EXPECT_EQ(latin2(utf8).size(), width) << utf8;
    EXPECT_EQ(latin2(utf8).find('?'), std::string::npos) << utf8;
  }
  EXPECT_EQ(latin2("°"), "\xB0");
  EXPECT_EQ(latin2("ĚŘŠČŽÝÁÍÉŮÚ"), "\xCC\xD8\xA9\xC8\xAE\xDD\xC1\xCD\xC9\xD9\xDA");
}

TEST_F(Ephemeris, CompleteReportFromTenParameters) {
  // The worked example: at 2003.3 the companion stands at 1.371" in 225.0°.
  const auto r = run(elementsAnd({"2003.3", "2005.3", "0.5"}));
  EXPECT_EQ(r.out, kIntroduction + kHeader +
                       "\n"
                       "           2003.300             1.371                225.0\n"
                       "           2003.800             1.436                232.9\n"
                       "           2004.300             1.478                240.2\n"
                       "           2004.800             1.498                247.2\n"
                       "           2005.300             1.496                254.2\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Ephemeris, LinesGroupInFives) {
  const std::string five =
      "\n"
      "           2000.000             0.500                 70.0\n"
      "           2001.000             0.758                161.2\n"
      "           2002.000             1.089                198.5\n"
      "           2003.000             1.321                219.8\n"
      "           2004.000             1.456                235.9\n";
  auto r = run(elementsAnd({"2000", "2004", "1"}));
  EXPECT_EQ(r.out, kIntroduction + kHeader + five);
  r = run(elementsAnd({"2000", "2005", "1"}));
  EXPECT_EQ(r.out, kIntroduction + kHeader + five +
                       "\n           2005.000             1.500                250.0\n");
}

TEST_F(Ephemeris, EpochsByRepeatedAddition) {
  // 2000 + 0.2 + 0.2 + 0.2 lands just above 2000.6: three lines.
  auto r = run(elementsAnd({"2000", "2000.6", "0.2"}));
  EXPECT_EQ(r.out, kIntroduction + kHeader +
                       "\n"
                       "           2000.000             0.500                 70.0\n"
                       "           2000.200             0.515                 94.4\n"
                       "           2000.400             0.557                116.3\n");
  r = run(elementsAnd({"2000", "1999", "1"}));  // last below first: the header alone
  EXPECT_EQ(r.out, kIntroduction + kHeader);
  EXPECT_EQ(r.status, 0);
  r = run(elementsAnd({"2000", "2000", "1"}));  // equal: one line
  EXPECT_EQ(r.out, kIntroduction + kHeader + "\n           2000.000             0.500                 70.0\n");
  r = run(elementsAnd({"2000", "2000", "1", "extra", "parameters"}));  // not looked at
  EXPECT_EQ(r.out, kIntroduction + kHeader + "\n           2000.000             0.500                 70.0\n");
}

TEST_F(Ephemeris, MessagesOfTheCommandLine) {
  const MessageCase cases[] = {
      {{"ADS1", "2010", "2000"},
       "To:  2.000000000000000E+003 is to be larger than From:  2.010000000000000E+003"},
      {{"ADS1", "2000", "2000"},
       "To:  2.000000000000000E+003 is to be larger than From:  2.000000000000000E+003"},
      {{"ADS1", "-5", "-10"},
       "To: -1.000000000000000E+001 is to be larger than From: -5.000000000000000E+000"},
      {{"ADS1", "2030"},  // the default last epoch is 2030
       "To:  2.030000000000000E+003 is to be larger than From:  2.030000000000000E+003"},
      // Seven elements are the short form: 0.5 is the last epoch.
      {{"10", "2000", "0.5", "1", "30", "40", "50"},
       "To:  5.000000000000000E-001 is to be larger than From:  2.000000000000000E+003"},
      {{"ADS1", "2000", "2010", "0"}, "Step:  0.000000000000000E+000 is to be larger then 0 years"},
      {{"ADS1", "2000", "2010", "-1"}, "Step: -1.000000000000000E+000 is to be larger then 0 years"},
      {elementsAnd({"2000", "2010", "0"}), "Step:  0.000000000000000E+000 is to be larger then 0 years"},
      {elementsAnd({"2010", "2000", "-0"}), "Step:  0.000000000000000E+000 is to be larger then 0 years"},
      {{"ADS1", "20x0"}, "Parameter 2: 20x0 is no number, but should be!"},
      {{"ADS1", "2000", "2010", "5 "}, "Parameter 4: 5  is no number, but should be!"},
      {{"10", "2000", "0.5", "1", "0", "30", "40", "2000", "2010", ""},
       "Parameter 10:  is no number, but should be!"},
      {{"10", "2000", "half", "1", "0", "30", "x", "2000", "2010", "1"},
       "Parameter 3: half is no number, but should be!"},
      // A value beyond the double range is no number.
      {{"1e400", "2000", "0.5", "1", "0", "30", "40", "2000", "2010", "1"},
       "Parameter 1: 1e400 is no number, but should be!"},
  };
  for (const auto& c : cases) expectMessageAlone(c);
}

TEST_F(Ephemeris, LongParametersAreCutTo255Bytes) {
  const std::string longText(300, 'x');
  const auto r = run({"ADS1", longText});
  EXPECT_EQ(r.out, kIntroduction + "Parameter 2: " + std::string(255, 'x') +
                       " is no number, but should be!\n");
}

TEST_F(Ephemeris, ElementsTheSolverCannotUseAreRefused) {
  const MessageCase cases[] = {
      {{"0", "2000", "0.5", "1", "0", "30", "40", "2000", "2010", "1"},
       "Period:  0.000000000000000E+000 is not to be 0 years"},
      {{"-0", "2000", "0.5", "1", "0", "30", "40", "2000", "2010", "1"},
       "Period:  0.000000000000000E+000 is not to be 0 years"},
      {{"10", "2000", "-0.1", "1", "0", "30", "40", "2000", "2010", "1"},
       "Eccentricity: -1.000000000000000E-001 is to be 0 or larger"},
      {{"10", "2000", "1", "1", "0", "30", "40", "2000", "2010", "1"},
       "Eccentricity:  1.000000000000000E+000 is to be smaller than 1"},
      {{"10", "2000", "1.5", "1", "0", "30", "40", "2000", "2010", "1"},
       "Eccentricity:  1.500000000000000E+000 is to be smaller than 1"},
      // The interval is tested first.
      {{"0", "2000", "1.5", "1", "0", "30", "40", "2000", "2010", "0"},
       "Step:  0.000000000000000E+000 is to be larger then 0 years"},
  };
  for (const auto& c : cases) expectMessageAlone(c);
}

TEST_F(Ephemeris, AStepThatCannotAdvanceEndsWithAMessage) {
  const auto r = run(elementsAnd({"2000", "2001", "1e-20"}));
  EXPECT_EQ(r.out, kIntroduction + kHeader +
                       "\n           2000.000             0.500                 70.0\n"
                       "Step:  9.999999999999999E-021 does not advance the epoch 2.000000000000000E+003\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(Ephemeris, ExtremeElementsEndNormally) {
  // A period so short that the mean motion overflows: NaN, never digits.
  auto r = run({"1e-307", "2000", "0.5", "1", "0", "30", "40", "2000", "2000", "1"});
  EXPECT_NE(r.out.find("           2000.000               NaN                  NaN\n"), std::string::npos);
  EXPECT_EQ(r.status, 0);
  // A huge node: θ still comes out within a turn, in no time.
  r = run({"10", "2000", "0.5", "1", "0", "1e300", "40", "2000", "2001", "1"});
  EXPECT_NE(r.out.find("           2001.000             0.500                360.0\n"), std::string::npos)
      << r.out;
  // Eccentricities next to 1 are solved in bounded time.
  r = run({"1", "2000", "0.999999", "1", "0", "30", "40", "2000", "2010", "0.001"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7 + 16 + 10001 + 2001);
  // Values wider than their fields widen them.
  r = run({"123456.78", "2000", "0.5", "1", "0", "30", "40", "2000", "2000", "1"});
  EXPECT_NE(r.out.find("  Perioda P [r]                   : 123456.7800\n"), std::string::npos);
}

// Standard output that fails ends the run with the write error, its one
// line on standard error; a closed pipe with SIGPIPE ignored stops the run
// at once instead of computing every line into it. With SIGPIPE as it
// comes, the signal ends the program.
TEST_F(Ephemeris, AFailingStandardOutputIsTheWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string run = "\"$0\" 10 2000 0.5 1 0 30 40 1900 2099.9999 0.0002";
  const struct {
    std::string script;
    int status;
    const char* err;
  } cases[] = {
      {run + " >/dev/full", 101, "Runtime error 101: disk write error (standard output: No space left on device)\n"},
      {"trap '' PIPE; " + run + " | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}", 101,
       "Runtime error 101: disk write error (standard output: Broken pipe)\n"},
      {run + " | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}", 128 + SIGPIPE, ""},
  };
  for (const auto& c : cases) {
    const auto r = testsupport::runProgram("/bin/bash", {"-c", c.script, VBEPHEM_BINARY}, dir.path(), 20);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

// Report lines worked out step by step apart from the program, each stored
// quantity rounded to double and every intermediate extended: with huge
// semi-axes ρ shows 16 digits, so a product rounded to double on its way
// (e·cos E in the radius vector or in Newton's denominator) changes the last.
// The orbit GJ 699 Aa1,P (e = 0) at 2008 meets v + ω = 270°, where the
// projection's quotient would be 0/0: 0.004" at 0° as the orbit puts it.
TEST_F(Ephemeris, LinesAsTheArithmeticDefinesThem) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{"0.019461337857968792", "2052.3", "0.95662", "1e300", "328.8863881529907", "1e-09",
        "220.72644621185", "1970", "1990", "5"},
       {"           1975.000             3.851428917346217E+299                  4.6\n",
        "           1980.000             6.451413799057037E+299                 59.6\n"}},
      {{"4.83580797E+02", "2037.09", "0.4346787828060642", "1e200", "260", "75.97977240747038",
        "165.55596356712238", "2092.2", "2093.2", "0.5"},
       {"           2092.700             2.491276408794021E+199                223.0\n"}},
      {{"12", "1951", "0", "0.0074", "61", "90", "0", "2008", "2008", "1"},
       {"           2008.000             0.004                  0.0\n"}},
  };
  for (const auto& c : cases) {
    const auto r = run(c.args);
    for (const auto& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

}  // namespace
