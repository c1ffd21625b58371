// The fit's refusals of measures that fix no orbit, made here from known
// elements (or from none) by the tests' own solver: they end where the
// refinement shows that no orbit follows, not after every start has
// wandered on towards e = 1; the search goes on in one thread where no
// other can be made; and vborbit says short periods and spans in days.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "fitting/fit.h"
#include "tests/support/made_measures.h"
#include "tests/support/noise.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::Noise;
using W = fitting::FitFailure;

// P, T0, e, a, i, Ω, ω.
using Elements = std::array<double, 7>;

// count measures at epochs evenly spaced from first to first + span (both
// ends included; tests/support/made_measures.h).
std::vector<measures::Measure> madeSet(const Elements& el, long double first, long double span, int count,
                                       double sigmaTheta, double sigmaRho, Noise& noise) {
  std::vector<measures::Measure> ms;
  for (int k = 0; k < count; ++k)
    ms.push_back(testsupport::madeMeasure(el.data(), static_cast<double>(first + span * k / (count - 1)), sigmaTheta,
                                          sigmaRho, noise, k + 2));
  return ms;
}

// count measures at the ends of the span and at random epochs between: a
// period far shorter than the span shows no alias of the epochs' spacing.
std::vector<measures::Measure> randomSet(const Elements& el, long double first, long double span, int count,
                                         double sigmaTheta, double sigmaRho, Noise& noise) {
  std::vector<measures::Measure> ms;
  for (int k = 0; k < count; ++k) {
    const long double at = k == 0 ? 0 : k == count - 1 ? 1 : noise.uniform();
    ms.push_back(testsupport::madeMeasure(el.data(), static_cast<double>(first + span * at), sigmaTheta, sigmaRho,
                                          noise, k + 2));
  }
  return ms;
}

// Every other measure's θ turned by 180°.
std::vector<measures::Measure> everyOtherTurned(std::vector<measures::Measure> ms) {
  for (std::size_t k = 1; k < ms.size(); k += 2) ms[k].theta = ms[k].theta < 180 ? ms[k].theta + 180 : ms[k].theta - 180;
  return ms;
}

constexpr Elements kPair = {18, 2003.4, 0.45, 1.2, 55, 35, 200};

TEST(FitRefusals, TakeNoMoreWorkThanTheMeasuresShowThatNoOrbitFollows) {
  // Each of these took the fit 4 to 50 s, 77,000 to 868,000 evaluations
  // of the residuals (the fit of the good set takes 975), its ten starts
  // refined on towards e = 1 before the refusal. Now measures at one place
  // are refused before the grid, and a refinement that passes
  // kHighestEccentricity ends there: each refusal takes at most twenty
  // times the good fit's work.
  Noise noise(30);
  const fitting::MeasuresFit good = fitting::fitMeasures(madeSet(kPair, 1995, 40, 40, 0.8, 0.015, noise), {});
  ASSERT_TRUE(good.outcome.orbit);
  ASSERT_GT(good.outcome.evaluations, 0u);
  std::vector<measures::Measure> onePlace = madeSet(kPair, 1995, 40, 40, 0.8, 0.015, noise);
  for (measures::Measure& m : onePlace) m.theta = 123.4, m.rho = 1.5;
  std::vector<measures::Measure> random = madeSet(kPair, -48000, 1e5, 40, 0.8, 0.015, noise);
  for (measures::Measure& m : random)
    m.theta = static_cast<double>(360 * noise.uniform()), m.rho = static_cast<double>(0.5 + noise.uniform());
  // Places of a period far below those searched, measured at random: a
  // refusal, or an orbit whose χ²/ν says it fits them not at all (the
  // warning vborbit gives beyond 10).
  const struct {
    const char* name;
    std::vector<measures::Measure> measures;
    W::Why why;
    bool orPoor = false;
  } cases[] = {
      {"every other theta turned by 180 degrees", everyOtherTurned(madeSet(kPair, 1995, 40, 40, 0.8, 0.015, noise)),
       W::kEccentricity},
      {"every measure at one place", onePlace, W::kNoMotion},
      {"a period of 0.1 y measured at random over 30 y",
       randomSet({0.1, 2000, 0.3, 0.5, 60, 40, 100}, 1990, 30, 40, 0.8, 0.015, noise), W::kEccentricity, true},
      {"places at random over 1e5 years", random, W::kEccentricity},
  };
  for (const auto& c : cases) {
    const fitting::MeasuresFit fit = fitting::fitMeasures(c.measures, {});
    EXPECT_LE(fit.outcome.evaluations, 20 * good.outcome.evaluations) << c.name;
    if (c.orPoor && fit.outcome.orbit) {
      EXPECT_GT(fit.outcome.orbit->reducedChiSquare, 10) << c.name;
      continue;
    }
    ASSERT_TRUE(fit.outcome.failure) << c.name << ": fitted e " << fit.outcome.orbit->elements.eccentricity;
    EXPECT_EQ(fit.outcome.failure->why, c.why) << c.name;
    if (c.why != W::kEccentricity) continue;
    EXPECT_GE(fit.outcome.failure->eccentricity, fitting::kHighestEccentricity) << c.name;
    EXPECT_TRUE(fit.outcome.failure->searched) << c.name;
  }
}

// The address space of this process, bytes, as the kernel counts it.
rlim_t addressSpace() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
  return 0;
}

TEST(FitThreads, TheSearchGoesOnInOneThreadWhereNoneCanBeMade) {
#ifdef VBEPHEM_SANITIZE
  GTEST_SKIP() << "the sanitizers' shadow memory leaves no address space to limit";
#endif
  Noise noise(8);
  const std::vector<measures::Measure> ms = madeSet(kPair, 1995, 40, 40, 0.8, 0.015, noise);
  fitting::FitOptions inThreads;
  inThreads.threads = 4;
  const fitting::MeasuresFit expected = fitting::fitMeasures(ms, {});
  ASSERT_TRUE(expected.outcome.orbit);
  const rlim_t used = addressSpace();
  if (used == 0) GTEST_SKIP() << "/proc/self/status gives no VmSize to set a limit above";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Every thread asks for a stack of 1 GiB where the address space may
    // grow by 256 MiB: none can be made (exit 3 where one can).
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, std::size_t{1} << 30);
    pthread_setattr_default_np(&attributes);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = used + (rlim_t{256} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
    try {
      std::thread([] {}).join();
      _exit(3);
    } catch (const std::system_error&) {
    }
    try {
      const fitting::MeasuresFit got = fitting::fitMeasures(ms, inThreads);
      const bool same = got.outcome.orbit && got.outcome.orbit->chiSquare == expected.outcome.orbit->chiSquare &&
                        got.outcome.orbit->elements.period == expected.outcome.orbit->elements.period &&
                        got.outcome.orbit->covariance == expected.outcome.orbit->covariance;
      _exit(same ? 0 : 1);
    } catch (...) {
      _exit(5);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: another orbit in one thread; 3: a thread could be made; 4: no limit; 5: the fit threw";
}

// The measures as a file vborbit reads.
std::string csvOf(const std::vector<measures::Measure>& ms) {
  std::ostringstream out;
  out.precision(17);
  out << "epoch,theta,rho,sigma_theta,sigma_rho\n";
  for (const measures::Measure& m : ms)
    out << m.epoch << ',' << m.theta << ',' << m.rho << ',' << *m.sigmaTheta << ',' << *m.sigmaRho << '\n';
  return out.str();
}

TEST(VborbitFitRefusals, SayPeriodsAndSpansUnderFiveThousandthsOfAYearInDays) {
  // Days of 365.242198781 to the year: 0.001 y is 0.365 d, 0.012 y 4.38 d,
  // 0.004 y 1.46 d, 0.0024 y 0.877 d, 9.5e-7 y 0.000347 d and 3e-6 y
  // 0.00110 d. The periods searched by default are 2.5 times the median
  // interval between the epochs (0.0619 d for short.csv) to four times the
  // span.
  Noise noise(10);
  testsupport::TempDir dir;
  // A period of 1e-5 y over 0.003 y, far shorter than any searched: refused.
  dir.write("short.csv", csvOf(randomSet({1e-5, 2000, 0.3, 0.5, 60, 40, 100}, 2000, 0.003L, 40, 0.8, 0.015, noise)));
  // 0.6 of a revolution of 0.004 y: fitted, with the warning.
  dir.write("arc.csv", csvOf(madeSet({0.004, 2000.001, 0.3, 1.0, 50, 60, 70}, 2000, 0.0024L, 40, 0.05, 0.001, noise)));
  std::vector<measures::Measure> minute = madeSet(kPair, 2000, 9.5e-7L, 20, 0.8, 0.015, noise);
  std::vector<measures::Measure> onePlace = madeSet(kPair, 2000, 10, 20, 0.8, 0.015, noise);
  for (measures::Measure& m : onePlace) m.theta = 0, m.rho = 0.75;
  dir.write("minute.csv", csvOf(minute));
  dir.write("one.csv", csvOf(onePlace));
  const struct {
    const char* file;
    int status;
    const char* begins;  // standard error's first line, its beginning and its end
    const char* ends;
  } cases[] = {
      {"short.csv", 2, "vborbit: short.csv: the fit drives the eccentricity to ",
       ", 0.99 or more: these measures fix no orbit with a period from 0.0619 to 4.38 d (another --period, a start or "
       "a longer arc may)"},
      {"arc.csv", 0, "vborbit: warning: the period 1.46 d is longer than the measures' span 0.877 d: ",
       "less than one revolution was seen, and P, e and a are poorly fixed"},
      {"minute.csv", 2, "vborbit: minute.csv: the measures span only 0.000347 d, less than 0.00110 d: ",
       "too short a time to fit a period to"},
      {"one.csv", 2, "vborbit: one.csv: every measure gives the same theta and rho: ",
       "the companion shows no motion to fit an orbit to"},
  };
  for (const auto& c : cases) {
    const testsupport::RunResult r = testsupport::runProgram(VBORBIT_BINARY, {"fit", c.file}, dir.path());
    EXPECT_EQ(r.status, c.status) << c.file << ": " << r.err;
    const std::string first = r.err.substr(0, r.err.find('\n'));
    EXPECT_EQ(first.substr(0, std::string(c.begins).size()), c.begins) << c.file;
    EXPECT_TRUE(first.ends_with(c.ends)) << c.file << ": " << first;
    EXPECT_EQ(r.err.find("0.00 "), std::string::npos) << c.file << ": " << r.err;
  }
}

}  // namespace
