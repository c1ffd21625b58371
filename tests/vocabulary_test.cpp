// One vocabulary for an orbit in every document vborbit writes, as Python's
// json and csv modules read them: every subcommand's JSON says its format
// and names an orbit's elements and their errors by the same seven keys
// with their units, and no JSON or CSV keeps a name of the vocabulary
// before; a fit's JSON written before is still read by ephem --orbit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

constexpr const char* kPython = "/usr/bin/python3";
const std::string kSample = VBEPHEM_BUILD_DIR "/dblstars.dbf";

RunResult vborbit(std::vector<std::string> args, const TempDir& dir) {
  args.insert(args.end(), {"--catalogue", kSample});
  return testsupport::runProgram(VBORBIT_BINARY, args, dir.path());
}

// The output of args, written to file in dir.
void written(const std::string& file, const std::vector<std::string>& args, const TempDir& dir) {
  const RunResult r = vborbit(args, dir);
  ASSERT_EQ(r.status, 0) << file << ": " << r.err;
  dir.write(file, r.out);
}

// The seven keys, their units in CSV, and the names they took before.
const char* const kCheck = R"(
import csv, json, sys
KEYS = ['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec', 'inclination_deg', 'node_deg',
        'periastron_longitude_deg']
BEFORE = {'name', 'period', 'periastron_time', 'semiaxis', 'inclination', 'node', 'periastron_longitude', 'value',
          'error', 'errors', 'measures', 'theta_calc', 'rho_calc', 'o_c_theta', 'o_c_rho', 'o_c_distance', 'rms_theta',
          'rms_rho'}
def walk(x, path, found):
    if isinstance(x, dict):
        for k, v in x.items():
            if k in BEFORE: print('a name of before:', k, 'at', path)
            if k in ('elements', 'element_errors'): found.append((path + '/' + k, list(v)))
            walk(v, path + '/' + k, found)
    elif isinstance(x, list):
        for v in x: walk(v, path + '[]', found)
for name in sys.argv[1:]:
    if name.endswith('.json'):
        doc, found = json.load(open(name)), []
        walk(doc, '', found)
        print(name, doc['format'], sorted({p for p, _ in found}), all(keys == KEYS for _, keys in found),
              doc.get('order', KEYS) == KEYS)
    else:
        rows = list(csv.reader(open(name)))
        names = rows[0] if rows[0][0] != 'quantity' else [r[0] for r in rows[1:] if r]
        print(name, sorted(set(names) & BEFORE), [n for n in names if n in KEYS] or '-',
              [r[3] for r in rows[1:8]] if rows[0][0] == 'quantity' else '')
)";

TEST(Vocabulary, EveryDocumentNamesAnOrbitsElementsAlike) {
  TempDir dir;
  dir.write("m.csv", testsupport::readFile(std::string(VBEPHEM_SOURCE_DIR) + "/data/sirius-measures.csv"));
  const std::vector<std::string> at = {"--at", "2026"};
  const std::vector<std::string> night = {"--site", "49.91,14.78,500", "--night", "2026-12-25"};
  const struct {
    const char* file;
    std::vector<std::string> args;
  } runs[] = {
      {"find.json", {"find", "70 Oph", "--format", "json"}},
      {"find.csv", {"find", "70 Oph", "--format", "csv"}},
      {"ephem.json", {"ephem", "ADS 5423", "--at", "2026", "--format", "json"}},
      {"elements.json", {"ephem", "--elements", "50,1994.5,0.59,7.5,136,45,149", "--at", "2026", "--format", "json"}},
      {"stars.json", {"ephem", "ADS 5423", "70 Oph", "--at", "2026", "--format", "json"}},
      {"resid.json", {"resid", "ADS 5423", "m.csv", "--format", "json"}},
      {"resid.csv", {"resid", "ADS 5423", "m.csv", "--format", "csv"}},
      {"fit.json", {"fit", "m.csv", "--format", "json"}},
      {"fit.csv", {"fit", "m.csv", "--format", "csv"}},
      {"orbit.json", {"ephem", "--orbit", "fit.json", "--at", "2026", "--errors", "--format", "json"}},
      {"plan.json", {"plan", "--site", "49.91,14.78,500", "--night", "2026-12-25", "--format", "json"}},
      {"plan.csv", {"plan", "--site", "49.91,14.78,500", "--night", "2026-12-25", "--format", "csv"}},
  };
  std::vector<std::string> check = {"-c", kCheck};
  for (const auto& r : runs) {
    ASSERT_NO_FATAL_FAILURE(written(r.file, r.args, dir));
    check.push_back(r.file);
  }
  const RunResult read = testsupport::runProgram(kPython, check, dir.path());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out,
            "find.json vborbit-find/2 ['/orbits[]/element_errors', '/orbits[]/elements'] True True\n"
            "find.csv [] ['period_y', 'semiaxis_arcsec'] \n"
            "ephem.json vborbit-ephem/2 ['/star/element_errors', '/star/elements'] True True\n"
            "elements.json vborbit-ephem/2 ['/elements'] True True\n"
            "stars.json vborbit-ephem/2 ['/stars[]/star/element_errors', '/stars[]/star/elements'] True True\n"
            "resid.json vborbit-resid/2 ['/star/element_errors', '/star/elements'] True True\n"
            "resid.csv [] - \n"
            "fit.json vborbit-fit/2 ['/element_errors', '/elements'] True True\n"
            "fit.csv [] ['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec', 'inclination_deg', "
            "'node_deg', 'periastron_longitude_deg'] ['y', 'y', '', 'arcsec', 'deg', 'deg', 'deg']\n"
            "orbit.json vborbit-ephem/2 ['/element_errors', '/elements'] True True\n"
            "plan.json vborbit-plan/2 [] True True\n"
            "plan.csv [] - \n");
  // The same things by the same names: the catalogue's NAME is each
  // star's designation, a measures file is measures_file, the computed
  // position angle theta_calc_deg beside ephem's theta_deg.
  const RunResult names = testsupport::runProgram(
      kPython,
      {"-c",
       "import csv, json\n"
       "print(json.load(open('find.json'))['orbits'][0]['designation'], json.load(open('plan.json'))['pairs'][0]"
       "['designation'] is not None, next(csv.DictReader(open('plan.csv')))['designation'] != '',\n"
       "      json.load(open('fit.json'))['measures_file'], json.load(open('orbit.json'))['measures_file'],\n"
       "      json.load(open('resid.json'))['measures_file'], sorted(json.load(open('resid.json'))['residuals'][0])[-3:],\n"
       "      json.load(open('ephem.json'))['points'][0].keys() >= {'theta_deg', 'rho_arcsec'})\n"},
      dir.path());
  EXPECT_EQ(names.out, "70 Oph True True m.csv m.csv m.csv ['o_c_theta_deg', 'rho_calc_arcsec', 'theta_calc_deg'] True\n")
      << names.err;
}

TEST(Vocabulary, AFitsJsonWrittenBeforeIsStillRead) {
  // A fit of data/sirius-measures.csv as vborbit fit --format json wrote it
  // before its JSON said its format: each element as {"value", "error"}
  // under the names of then. ephem --orbit gives the places and errors of
  // the same fit written now, byte for byte.
  TempDir dir;
  dir.write("first.json",
            testsupport::readFile(std::string(VBEPHEM_SOURCE_DIR) + "/tests/data/sirius-fit-first-form.json"));
  dir.write("sirius-measures.csv",
            testsupport::readFile(std::string(VBEPHEM_SOURCE_DIR) + "/data/sirius-measures.csv"));
  ASSERT_NO_FATAL_FAILURE(written("now.json", {"fit", "sirius-measures.csv", "--format", "json"}, dir));
  for (const char* format : {"text", "csv", "json"}) {
    const std::vector<std::string> ephem = {"--from", "1990", "--to", "2030", "--errors", "--format", format};
    std::vector<std::string> first = {"ephem", "--orbit", "first.json"}, now = {"ephem", "--orbit", "now.json"};
    first.insert(first.end(), ephem.begin(), ephem.end());
    now.insert(now.end(), ephem.begin(), ephem.end());
    const RunResult a = vborbit(first, dir), b = vborbit(now, dir);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    std::string expected = b.out;
    if (std::string(format) != "csv")  // the head names the file the orbit was read from
      for (std::size_t at; (at = expected.find("now.json")) != std::string::npos;) expected.replace(at, 8, "first.json");
    EXPECT_EQ(a.out, expected) << format;
  }
}

}  // namespace
