// vborbit.read_measures and vborbit.residuals: measures in every format the
// readers take, and their O - C against an orbit.
#include <pybind11/stl.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "measures/residuals.h"
#include "python/measures.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace vbpython {
namespace {

// Checks the cheap things first: the format's name, then the table of technique errors, then the
// file itself. Each failure names the argument or path at fault, and the caller gets either at
// least one measure or an exception.
std::shared_ptr<PyMeasures> readMeasuresFile(const std::string& path, const std::string& format,
                                             const std::optional<std::string>& techniqueErrors) {
  const auto named = measures::formatNamed(format);
  if (!named) throw Failure("format " + text::shown(format) + " is none of auto, csv, wds, int4, orbit and orbitize");
  auto m = std::make_shared<PyMeasures>();
  m->path = path;
  // Stays null when no table is given. It owns the table for the rest of the function, because the
  // reader receives only a bare pointer to it.
  std::shared_ptr<const measures::TechniqueErrors> techniques;
  if (techniqueErrors) {
    std::ifstream in(*techniqueErrors, std::ios::binary);
    struct stat st {};
    // Opening a folder as a stream can succeed on Linux and fail only at the first read, so the
    // mode is checked as well. A failing stat alone is not taken as an error.
    if (!in || (stat(techniqueErrors->c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
      throw Failure("technique_errors " + text::shown(*techniqueErrors) + " cannot be read");
    measures::TechniqueErrorsReading table = measures::readTechniqueErrors(in);
    if (!table.table) throw Failure("technique_errors " + text::shown(*techniqueErrors) + ": " + table.error);
    techniques = std::make_shared<const measures::TechniqueErrors>(std::move(*table.table));
  }
  struct stat st {};
  // The folder gets its own message, before the open. If stat itself fails, for a missing file
  // say, the code goes on and the open below reports it.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    throw Failure(text::shown(path) + " is a folder, no file of measures");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure(text::shown(path) + " cannot be read");
  {
    // Parsing runs without the GIL. No other thread can see m yet, so filling it needs no lock.
    py::gil_scoped_release released;
    m->file = measures::readMeasures(in, measures::ReadOptions{*named, techniques.get(), true});
  }
  if (!m->file.error.empty()) throw Failure(text::shown(path) + ": " + m->file.error);
  // Only position measures count here: a file that holds nothing but radial velocities is refused
  // too, as those are kept in a list of their own.
  if (m->file.measures.empty()) throw Failure("no measure could be read from " + text::shown(path));
  return m;
}

// Measures given as arrays, a column each: written as the CSV the reader
// takes, so that every rule of its columns holds for them, and read; their
// rows are numbered from 1, as the arrays' elements counted from 1.
std::shared_ptr<PyMeasures> measuresOfArrays(const py::object& epoch, const py::object& theta, const py::object& rho,
                                             const py::object& sigmaTheta, const py::object& sigmaRho,
                                             const py::object& weight, const py::object& use) {
  // One argument of the constructor. The reference is valid because the caller's objects outlive
  // this call; values is filled only for columns that were given.
  struct Column {
    const char* name;
    const py::object& given;
    std::vector<double> values;
  };
  // The order matters twice: epoch stands first and so sets the number of rows, and the first
  // three are the columns in which NaN is not taken as blank, which the writing loop tells by
  // position.
  Column columns[] = {{"epoch", epoch, {}},         {"theta", theta, {}},         {"rho", rho, {}},
                      {"sigma_theta", sigmaTheta, {}}, {"sigma_rho", sigmaRho, {}}, {"weight", weight, {}},
                      {"use", use, {}}};
  std::string header;
  std::size_t rows = 0;
  bool first = true;
  for (Column& c : columns) {
    // A column left out is missing from the header and, by the same test in the writing loop, from
    // every row. The two tests must agree, or values would slide under the wrong heading.
    if (c.given.is_none()) continue;
    // ensure converts lists, integers and other number types to doubles, and returns an empty
    // handle where it cannot, instead of throwing. The c_style flag guarantees values lying side
    // by side in memory, even for a slice with a stride, which the copy by pointer below depends
    // on.
    const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(c.given);
    if (!array || array.ndim() != 1) throw Failure(std::string(c.name) + " is no one-dimensional array of numbers");
    c.values.assign(array.data(), array.data() + array.size());
    // Every later column must be as long as the first; otherwise the row loop would read past the
    // end of the shorter one.
    if (!first && c.values.size() != rows)
      throw Failure(std::string(c.name) + " has " + std::to_string(c.values.size()) + " values, epoch " +
                    std::to_string(rows));
    rows = c.values.size(), first = false;
    header += (header.empty() ? "" : ",") + std::string(c.name);
  }
  std::string csv = header + '\n';
  for (std::size_t k = 0; k < rows; ++k) {
    bool firstField = true;
    for (const Column& c : columns) {
      if (c.given.is_none()) continue;
      if (!firstField) csv += ',';
      firstField = false;
      // NaN is "not given" where a column may be blank (after rho), and no
      // number in epoch, theta and rho.
      if (!std::isnan(c.values[k]) || &c < columns + 3) csv += text::shortestText(c.values[k]);
    }
    csv += '\n';
  }
  auto m = std::make_shared<PyMeasures>();
  // There is no file, so these words take the path's place in error messages and in the path
  // property.
  m->path = "the measures";
  std::istringstream in(csv);
  {
    py::gil_scoped_release released;
    m->file = measures::readMeasures(in, measures::ReadOptions{measures::MeasuresFormat::kCsv, nullptr, true});
  }
  for (measures::Measure& x : m->file.measures) --x.line;
  // Rejected rows are shifted alike, so bad_rows and line use one numbering.
  for (measures::BadRow& b : m->file.badRows) --b.line;
  if (!m->file.error.empty()) throw Failure(m->path + ": " + m->file.error);
  if (m->file.measures.empty()) throw Failure("no measure could be read from " + m->path);
  return m;
}

// Builds one numpy column, with of picking the number from each measure. All columns walk the same
// list in the same order, so element k belongs to the same measure in each of them.
template <class Of>
py::array_t<double> column(const PyMeasures& m, Of of) {
  std::vector<double> values;
  values.reserve(m.file.measures.size());
  for (const measures::Measure& x : m.file.measures) values.push_back(of(x));
  return arrayOf(std::move(values), {static_cast<py::ssize_t>(values.size())});
}

// An array of doubles has no place for None, so a missing value becomes NaN. The constructor from
// arrays reads NaN the same way, so errors and weights survive the way out and back.
double orNaN(const std::optional<double>& x) { return x.value_or(std::numeric_limits<double>::quiet_NaN()); }

// None for the whole entry when there are no statistics, so a caller must test it before asking
// for mean or rms.
py::object statistics(const std::optional<measures::Statistics>& s) {
  if (!s) return py::none();
  py::dict d;
  d["mean"] = s->mean;
  d["rms"] = s->rms;
  return d;
}

// Serves both summaries, the one of all measures and the one of those without flags, so the two
// always have the same keys.
py::dict summaryDict(const measures::Summary& s) {
  py::dict d;
  d["count"] = s.count;
  d["o_c_theta_deg"] = statistics(s.theta);
  d["o_c_rho_arcsec"] = statistics(s.rho);
  d["o_c_distance_arcsec"] = statistics(s.distance);
  return d;
}

// The function Python calls. readyStar may choose the equinox of date by itself, and precession
// can then fail for some epoch; that is why the remedy passed on suggests the orbit's equinox.
py::dict residuals(const PyOrbit& orbit, const PyMeasures& m, const py::object& equinox, double clip) {
  const sky::StarEphemeris star = readyStar(orbit, equinox);
  return residualsDict(star, m, clip, "give equinox=\"orbit\"");
}

}  // namespace

// Shared by residuals() and by the fit. The O - C are computed first, without the GIL, into plain
// C++ rows; the Python arrays are made from them only after the GIL is back.
py::dict residualsDict(const sky::StarEphemeris& star, const PyMeasures& m, double clip, const std::string& remedy) {
  measures::ResidualReport report;
  {
    py::gil_scoped_release released;
    report = measures::residualsOf(star, m.file, clip);
  }
  // A single measure that cannot be computed fails the whole call, and no partial table is
  // returned. The message has the form path:line: reason, as in star.csv:12: followed by the
  // reason.
  if (report.problem) {
    const measures::ResidualProblem& p = *report.problem;
    // The remedy is attached only to a failed precession, because changing the equinox would not
    // mend a position that is not finite.
    const std::string why = p.why == measures::ResidualProblem::kPrecessionFails
                                ? sky::precessionFailureText(star, p.epoch) + "; " + remedy
                                : sky::notFiniteText(p.epoch);
    throw Failure(text::shown(m.path) + ':' + std::to_string(p.line) + ": " + why);
  }
  const std::size_t n = report.rows.size();
  // Slot k here belongs to names[k] further down: a column inserted in one place must be inserted
  // in the other, or numbers appear under the wrong name.
  std::vector<double> values[6];
  for (auto& v : values) v.reserve(n);
  // numpy memory of this kind starts uninitialised; the loop below writes every element from 0 to
  // n - 1.
  py::array_t<long> line(static_cast<py::ssize_t>(n));
  py::array_t<bool> flip(static_cast<py::ssize_t>(n)), outlier(static_cast<py::ssize_t>(n)),
      unused(static_cast<py::ssize_t>(n));
  for (std::size_t k = 0; k < n; ++k) {
    const measures::MeasureResidual& r = report.rows[k];
    values[0].push_back(r.measure.epoch);
    values[1].push_back(r.computed.theta);
    values[2].push_back(r.computed.rho);
    values[3].push_back(r.residual.theta);
    values[4].push_back(r.residual.rho);
    values[5].push_back(r.residual.distance);
    line.mutable_at(k) = r.measure.line;
    flip.mutable_at(k) = r.flags.flip;
    outlier.mutable_at(k) = r.flags.outlier;
    unused.mutable_at(k) = r.flags.unused;
  }
  // Taken from n and not from the vectors, which are emptied one after another as they are moved
  // out.
  const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(n)};
  py::dict rows;
  rows["line"] = line;
  const char* names[] = {"epoch", "theta_calc_deg", "rho_calc_arcsec", "o_c_theta_deg", "o_c_rho_arcsec",
                         "o_c_distance_arcsec"};
  // Each vector is given away once, so values must not be read after this loop.
  for (int k = 0; k < 6; ++k) rows[names[k]] = arrayOf(std::move(values[k]), shape);
  rows["flip"] = flip;
  rows["outlier"] = outlier;
  rows["unused"] = unused;
  // Two levels: the columns together under "residuals", fit to become a table, and the two
  // summaries beside them, since their lengths differ from the columns'.
  py::dict d;
  d["residuals"] = rows;
  d["summary"] = summaryDict(report.summary);
  d["summary_unflagged"] = summaryDict(report.unflagged);
  return d;
}

// Measures are held by shared_ptr, because fit() receives them that way and keeps them in its
// result. The measures property of a Fit is therefore the object passed in, not a copy.
void bindMeasures(py::module_& m) {
  py::class_<PyMeasures, std::shared_ptr<PyMeasures>>(
      m, "Measures",
      "The measures of a file, as read_measures gives them: numpy arrays a column each (epoch in\n"
      "Besselian years, theta degrees, rho arcseconds, their errors and weights NaN where not\n"
      "given), and what the reader said.")
      .def(py::init(&measuresOfArrays), py::kw_only(), py::arg("epoch"), py::arg("theta"), py::arg("rho"),
           py::arg("sigma_theta") = py::none(), py::arg("sigma_rho") = py::none(), py::arg("weight") = py::none(),
           py::arg("use") = py::none(),
           "Measures of one's own arrays (numpy, lists, pandas columns): epochs in Besselian years, theta\n"
           "degrees, rho arcseconds, perhaps their errors, weights (NaN where not given) and use (0 leaves\n"
           "a row out), held to the rules of a CSV file of measures. A row that holds no measure is left\n"
           "out and said in bad_rows; rows are numbered from 1 (line).")
      .def_property_readonly("path", [](const PyMeasures& x) { return x.path; })
      .def_property_readonly("format", [](const PyMeasures& x) { return std::string(measures::formatName(x.file.format)); },
                             "The format read: csv, wds, int4, orbit or orbitize.")
      .def("__len__", [](const PyMeasures& x) { return x.file.measures.size(); })
      .def_property_readonly("line", [](const PyMeasures& x) {
        // The array constructor copies from the pointer, so it does no harm that the vector is
        // gone once the lambda returns.
        std::vector<long> lines;
        for (const measures::Measure& y : x.file.measures) lines.push_back(y.line);
        return py::array_t<long>(static_cast<py::ssize_t>(lines.size()), lines.data());
      }, "The line of each measure in the file, from 1.")
      .def_property_readonly("epoch", [](const PyMeasures& x) { return column(x, [](const measures::Measure& y) { return y.epoch; }); })
      .def_property_readonly("theta", [](const PyMeasures& x) { return column(x, [](const measures::Measure& y) { return y.theta; }); })
      .def_property_readonly("rho", [](const PyMeasures& x) { return column(x, [](const measures::Measure& y) { return y.rho; }); })
      .def_property_readonly("sigma_theta", [](const PyMeasures& x) { return column(x, [](const measures::Measure& y) { return orNaN(y.sigmaTheta); }); })
      .def_property_readonly("sigma_rho", [](const PyMeasures& x) { return column(x, [](const measures::Measure& y) { return orNaN(y.sigmaRho); }); })
      .def_property_readonly("weight", [](const PyMeasures& x) { return column(x, [](const measures::Measure& y) { return orNaN(y.weight); }); })
      .def_property_readonly("used", [](const PyMeasures& x) {
        // Rows with use 0 stay in every column and are only marked here, which keeps this array
        // the same length as the others.
        py::array_t<bool> used(static_cast<py::ssize_t>(x.file.measures.size()));
        for (std::size_t k = 0; k < x.file.measures.size(); ++k) used.mutable_at(k) = x.file.measures[k].used;
        return used;
      }, "False where the row's use is 0.")
      .def_property_readonly("columns", [](const PyMeasures& x) { return x.file.columns.names; })
      .def_property_readonly("bad_rows", [](const PyMeasures& x) {
        // Built anew at each access, so a caller may change the list without affecting the
        // measures.
        py::list rows;
        for (const measures::BadRow& b : x.file.badRows) {
          py::dict d;
          d["line"] = b.line;
          d["reason"] = b.reason;
          rows.append(d);
        }
        return rows;
      }, "The rows that hold no measure, each {line, reason}: skipped, as vborbit skips them.")
      .def_property_readonly("notes", [](const PyMeasures& x) { return x.file.notes; },
                             "What the reader left out or assumed, a sentence each.")
      .def_property_readonly("velocities", [](const PyMeasures& x) { return x.file.velocities.size(); },
                             "How many radial velocities the file holds (read, not yet fitted).")
      .def_property_readonly("object", [](const PyMeasures& x) { return x.file.header.object; });
  m.def("read_measures", &readMeasuresFile, py::arg("path"), py::arg("format") = "auto",
        py::arg("technique_errors") = py::none(),
        "The measures of the file at path, in the format its content tells (or format: csv, wds,\n"
        "int4, orbit, orbitize), with the errors assumed by technique from the standard table or from\n"
        "technique_errors (a file). Error where the file gives no measure.");
  // The default clip is the same constant as in fit, so with defaults on both sides outliers are
  // judged by one limit.
  m.def("residuals", &residuals, py::arg("orbit"), py::arg("measures"), py::arg("equinox") = py::none(),
        py::arg("clip") = measures::kDefaultClip,
        "O - C of every measure against the orbit, as vborbit resid gives them: a dict with\n"
        "\"residuals\" (numpy arrays a column: line, epoch, theta_calc_deg, rho_calc_arcsec,\n"
        "o_c_theta_deg, o_c_rho_arcsec, o_c_distance_arcsec, flip, outlier, unused; ready for\n"
        "pandas.DataFrame), \"summary\" and \"summary_unflagged\" (count and each O - C's mean and\n"
        "rms). equinox as position takes it; clip as resid --clip.");
}

}  // namespace vbpython
