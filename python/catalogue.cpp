// vborbit.Catalogue and vborbit.Orbit: the catalogue the programs read,
// found where they look for it, its orbits, and orbits of one's own.
#include <pybind11/stl.h>

#include <cmath>
#include <cstdlib>

#include "catalogue/designation.h"
#include "catalogue/opening.h"
#include "catalogue/star.h"
#include "catalogue/star_list.h"
#include "core/elements.h"
#include "core/solver.h"
#include "sky/equinox.h"
#include "python/module.h"
#include "text/plain_text.h"

#ifndef VBEPHEM_INSTALLED_SAMPLE
// This path is only a fallback: a build that defines the macro itself, on the compiler's command
// line for instance, keeps its own sample and skips this line.
#define VBEPHEM_INSTALLED_SAMPLE "/usr/local/share/vbephem/dblstars.dbf"
#endif

namespace vbpython {
namespace {

// The same constant is given to getenv and, as a label, to catalogue::openCatalogue, so the
// variable that is read and the variable that is named cannot drift apart.
constexpr const char* kCatalogueVariable = "VBORBIT_CATALOGUE";

}  // namespace

// Bound below as the constructor of Catalogue. It hands back a unique_ptr because PyCatalogue
// contains a std::mutex, which can be neither copied nor moved: the object has to be built where
// it will stay, and pybind11 takes over the pointer.
std::unique_ptr<PyCatalogue> openCatalogue(const std::optional<std::string>& path) {
  // getenv gives a null pointer for an unset variable, and building a std::string from null is
  // undefined, hence the test before the text is wrapped. An unset variable reaches the search as
  // nullopt, while one set to nothing still arrives as an empty string.
  const char* named = std::getenv(kCatalogueVariable);
  catalogue::Opened opened =
      catalogue::openCatalogue(path, named != nullptr ? std::optional<std::string>(named) : std::nullopt,
                               {VBEPHEM_INSTALLED_SAMPLE}, {"path", kCatalogueVariable});
  if (!opened.catalogue) throw Failure(opened.error);
  // Written with new and braces because PyCatalogue is filled as an aggregate: the opened table is
  // moved in and the empty braces make a fresh mutex in place.
  return std::unique_ptr<PyCatalogue>(new PyCatalogue{std::move(*opened.catalogue), {}});
}

namespace {

// The path goes through text::shown before it enters the message, as the other texts from outside
// do in this file's errors.
std::string cutShort(const catalogue::CutShort& cut) {
  return text::shown(cut.path) + " is cut short: it ends before the header or the records it declares";
}

// The table's order is kept, which Catalogue.find promises to its callers.
std::vector<PyOrbit> orbitsOf(std::vector<catalogue::Orbit>&& found) {
  std::vector<PyOrbit> orbits;
  orbits.reserve(found.size());
  for (const catalogue::Orbit& o : found) orbits.push_back(orbitOf(o));
  return orbits;
}

// The search behind both find and orbit. An empty result is not an error here: find returns it as
// an empty list, while chosenRecord passes it to resolveStar and throws on kNone. A query of
// blanks is refused before the table is touched.
std::vector<catalogue::Orbit> found(PyCatalogue& c, const std::string& query) {
  if (catalogue::namesNoStar(query))
    throw Failure("\"" + text::shown(query) + "\" names no star: it holds only blanks and control characters");
  // Declared outside the block so that the result outlives the lock and is examined once the GIL
  // is held again.
  catalogue::TableRead<std::vector<catalogue::Orbit>> read;
  {
    // The GIL must be released before the mutex is locked. Locals are destroyed in reverse order,
    // so the mutex is unlocked first and the GIL taken back afterwards. The other way round, a
    // reader could hold the mutex while waiting for the GIL, and a second thread could hold the
    // GIL while waiting for the mutex: both would hang.
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> lock(c.reading);
    read = c.table.findOrbits(catalogue::classify(query));
  }
  // Tested before the matches are used, so a list read from a truncated table is never passed off
  // as the full answer.
  if (read.cutShort) throw Failure(cutShort(*read.cutShort));
  // The move is spelled out because returning a member of a local object would copy it otherwise.
  return std::move(read.found);
}

// Fetches one orbit by its number. Two failures are kept apart after the read: a table that ends
// too early, and a number that has no orbit. The first is tested first, since a truncated table
// may be the very reason why nothing was found.
PyOrbit recordOf(PyCatalogue& c, std::uint32_t n) {
  // Zero converts to an unsigned number without complaint, so it needs a test of its own; pybind11
  // already refuses negative numbers while converting the argument.
  if (n == 0) throw Failure("records are counted from 1");
  catalogue::TableRead<std::optional<catalogue::Orbit>> read;
  {
    // Same order as in found, for the same reason: GIL released first, mutex locked second.
    py::gil_scoped_release released;
    const std::lock_guard<std::mutex> lock(c.reading);
    read = c.table.orbitAt(n);
  }
  if (read.cutShort) throw Failure(cutShort(*read.cutShort));
  if (!read.found) throw Failure("no orbit in the catalogue matches record " + std::to_string(n));
  return orbitOf(*read.found);
}

}  // namespace

// Narrows all matches of a query to one record. The query is classified here as well as in found,
// because resolveStar must know whether the user named components: that bears on whether matches
// in several pairs are ambiguous.
catalogue::Orbit chosenRecord(PyCatalogue& c, const std::string& star) {
  const catalogue::Query query = catalogue::classify(star);
  const catalogue::Resolution r = catalogue::resolveStar(found(c, star), catalogue::namesComponents(query));
  // The two outcomes without a single answer leave by throwing, and any other falls through to the
  // return. An outcome added to Resolution would therefore be taken as a success unless it gets a
  // case here.
  switch (r.outcome) {
    case catalogue::Resolution::kNone:
      throw Failure("no orbit in the catalogue matches \"" + text::shown(star) + "\"");
    case catalogue::Resolution::kSeveralPairs:
      throw Failure("\"" + text::shown(star) + "\" matches orbits of " + std::to_string(r.pairs) +
                    " pairs; name one more closely, or choose an orbit with record(N) (find lists them)");
    default: break;
  }
  // r.chosen is an index into r.matches, read only after the outcomes that choose nothing have
  // thrown.
  return r.matches[r.chosen];
}

namespace {

PyOrbit chosen(PyCatalogue& c, const std::string& star) { return orbitOf(chosenRecord(c, star)); }

py::object optionalNumber(const std::optional<double>& x) { return x ? py::object(py::float_(*x)) : py::none(); }

// A text of the catalogue, None where it is blank, as JSON gives it.
py::object orNone(const std::string& s) { return s.empty() ? py::none() : py::object(py::str(s)); }

// Orbit(P=..., T0=..., e=..., a=..., i=..., node=..., omega=...), each
// element by its short name or by its JSON key, perhaps with errors (a
// dict of either names), a place (ra, dec, degrees J2000), the equinox
// of the elements and a name.
PyOrbit madeOrbit(const py::kwargs& given) {
  // Keywords are gathered first, in whatever order they come, and checked as a whole afterwards:
  // all elements present, ra and dec paired, the equinox filled in, and last the elements
  // themselves.
  PyOrbit o;
  // Python refuses a keyword repeated literally, but P and period_y are different keywords for one
  // element. With Orbit(P=88.38, period_y=88.38) both lead to the same index, the second finds its
  // flag set, and the call fails instead of letting one value silently win.
  std::array<bool, core::kElementCount> seen{};
  // Returns an index rather than a value so that one lookup serves the elements, their errors and
  // the seen flags. The result is optional because index 0 is a valid element.
  const auto elementAt = [](const std::string& name) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < core::kElementCount; ++k)
      if (name == core::kElements[k].name || name == core::kElements[k].key) return k;
    return std::nullopt;
  };
  std::optional<double> ra, dec;
  for (const auto& [key, value] : given) {
    const std::string name = py::cast<std::string>(key);
    if (const auto k = elementAt(name)) {
      if (seen[*k]) throw Failure("the element " + std::string(core::kElements[*k].name) + " is given twice");
      seen[*k] = true;
      // The table entry holds a pointer to a member of OrbitalElements, and .* applies it to this
      // orbit. That is how a keyword found at run time reaches its field without a branch for each
      // element.
      o.value.elements.*core::kElements[*k].value = py::cast<double>(value);
    } else if (name == "errors" || name == "element_errors") {
      for (const auto& [errorKey, error] : py::cast<py::dict>(value)) {
        const std::string errorName = py::cast<std::string>(errorKey);
        const auto k = elementAt(errorName);
        if (!k) throw Failure("errors: " + text::shown(errorName) + " is none of the seven elements");
        // None is accepted and leaves the error unset. errorsDict writes None for a missing error,
        // so the element_errors of one orbit can be passed on unchanged to make another.
        if (!error.is_none()) o.value.uncertainties.*core::kElements[*k].uncertainty = py::cast<double>(error);
      }
    } else if (name == "ra") {
      ra = py::cast<double>(value);
    } else if (name == "dec") {
      dec = py::cast<double>(value);
    } else if (name == "equinox") {
      o.value.equinox = py::cast<double>(value);
    } else if (name == "name" || name == "designation") {
      o.value.identity.name = py::cast<std::string>(value);
    } else {
      // Unknown keywords are refused rather than ignored; a misspelt optional one such as equinx
      // would otherwise vanish and change the result unnoticed.
      throw Failure("Orbit takes the seven elements (P, T0, e, a, i, node, omega, or their JSON keys), errors, "
                    "ra, dec, equinox and name, not " + text::shown(name));
    }
  }
  // There are no defaults for elements. The first one missing in the table's order is named, by
  // both its short name and its key.
  for (std::size_t k = 0; k < core::kElementCount; ++k)
    if (!seen[k])
      throw Failure("the element " + std::string(core::kElements[k].name) + " (" +
                    std::string(core::kElements[k].key) + ") is not given");
  if (ra.has_value() != dec.has_value()) throw Failure("give both ra and dec, or neither");
  if (ra) o.value.place = catalogue::SkyPlace{*ra, *dec};
  // Elements given with their place and no equinox refer to 2000, as a
  // catalogue's blank EQUINOX does.
  if (ra && !o.value.equinox) o.value.equinox = sky::kBlankEquinox;
  // The range check waits until here because it looks at the elements together; an empty text
  // means they can be computed.
  if (const std::string why = core::elementsProblemText(o.value.elements); !why.empty())
    throw Failure("the elements cannot be computed: " + why);
  return o;
}

}  // namespace

// The elements keyed as every JSON document keys them.
py::dict elementsDict(const core::OrbitalElements& e) {
  py::dict d;
  for (const core::ElementDefinition& k : core::kElements) d[py::str(std::string(k.key))] = e.*k.value;
  return d;
}

// Uses the same table and keys as elementsDict, so the two dicts can be read side by side, with
// None where an element has no error.
py::dict errorsDict(const core::ElementUncertainties& u) {
  py::dict d;
  for (const core::ElementDefinition& k : core::kElements) d[py::str(std::string(k.key))] = optionalNumber(u.*k.uncertainty);
  return d;
}

// The values are matched to PyOrbit's fields by position, so the order must follow the struct.
// Nothing is given for fitted: fitOf sets that flag on the orbits it makes, and readyStar treats
// them differently.
PyOrbit orbitOf(const catalogue::Orbit& record) {
  return {catalogue::orbitValueOf(record), record.primaryMagnitude, record.secondaryMagnitude,
          record.primaryMagnitudeFlags, record.secondaryMagnitudeFlags, record.lastObservation};
}

// Orbit is registered before Catalogue so that the signatures pybind11 writes into the docstrings
// of find, orbit and record show the Python type instead of the C++ name.
void bindCatalogue(py::module_& m) {
  py::class_<PyOrbit>(m, "Orbit",
                      "An orbit: its identity, elements, their errors (and covariance, for a fit), and what\n"
                      "the catalogue says beside them. Made from a catalogue (Catalogue.find), a fit\n"
                      "(fit(...).orbit) or its elements:\n\n"
                      "    Orbit(P=88.38, T0=1895.94, e=0.4993, a=4.554, i=121.16, node=302.12, omega=14.0)\n\n"
                      "each element by its short name or its JSON key (period_y, periastron_epoch,\n"
                      "eccentricity, semiaxis_arcsec, inclination_deg, node_deg, periastron_longitude_deg),\n"
                      "with errors={...} keyed alike, ra and dec (degrees, J2000) for positions for the\n"
                      "equinox of date, equinox (the year the elements refer to) and name.")
      .def(py::init(&madeOrbit))
      .def_property_readonly("record", [](const PyOrbit& o) { return o.value.record; },
                             "The catalogue's record number (from 1), or None.")
      .def_property_readonly("designation", [](const PyOrbit& o) { return orNone(o.value.identity.name); },
                             "The catalogue's NAME: a discoverer designation or a star's name.")
      .def_property_readonly("wds", [](const PyOrbit& o) { return orNone(o.value.identity.wds); })
      .def_property_readonly("ads", [](const PyOrbit& o) { return orNone(o.value.identity.ads); })
      .def_property_readonly("hd", [](const PyOrbit& o) { return orNone(o.value.identity.hd); })
      .def_property_readonly("hip", [](const PyOrbit& o) { return orNone(o.value.identity.hip); })
      .def_property_readonly("names", [](const PyOrbit& o) { return o.value.identity.names; },
                             "The star's other names, as the catalogue lists them.")
      .def_property_readonly("grade", [](const PyOrbit& o) { return orNone(o.value.grade); })
      .def_property_readonly("reference", [](const PyOrbit& o) { return orNone(o.value.reference); })
      .def_property_readonly("ra_deg", [](const PyOrbit& o) { return o.value.place ? py::object(py::float_(o.value.place->ra)) : py::none(); })
      .def_property_readonly("dec_deg", [](const PyOrbit& o) { return o.value.place ? py::object(py::float_(o.value.place->dec)) : py::none(); })
      .def_property_readonly("equinox", [](const PyOrbit& o) { return optionalNumber(o.value.equinox); },
                             "The year the elements refer to, or None.")
      .def_property_readonly("v1", [](const PyOrbit& o) { return optionalNumber(o.primaryMagnitude); })
      .def_property_readonly("v2", [](const PyOrbit& o) { return optionalNumber(o.secondaryMagnitude); })
      .def_property_readonly("v1_flags", [](const PyOrbit& o) { return o.primaryMagnitudeFlags; })
      .def_property_readonly("v2_flags", [](const PyOrbit& o) { return o.secondaryMagnitudeFlags; })
      .def_property_readonly("last_observation", [](const PyOrbit& o) { return o.lastObservation; })
      .def_property_readonly("elements", [](const PyOrbit& o) { return elementsDict(o.value.elements); },
                             "The seven elements, keyed period_y ... periastron_longitude_deg.")
      .def_property_readonly("element_errors", [](const PyOrbit& o) { return errorsDict(o.value.uncertainties); },
                             "The error of each element (None where the source gives none), keyed alike.")
      .def_property_readonly("covariance",
                             [](const PyOrbit& o) -> py::object {
                               if (!o.value.covariance) return py::none();
                               // A new array is filled on each access, so a caller who changes it
                               // leaves the orbit untouched. Its size must agree with the number
                               // of elements.
                               py::array_t<double> c({7, 7});
                               for (int r = 0; r < 7; ++r)
                                 for (int k = 0; k < 7; ++k) c.mutable_at(r, k) = (*o.value.covariance)[r][k];
                               return c;
                             },
                             "The covariance of the elements (7 x 7, in their order), for a fitted orbit; else None.")
      .def_property_readonly("problem", [](const PyOrbit& o) { return o.value.problem; },
                             "Why the elements cannot be computed; empty when they can.")
      .def_property_readonly("P", [](const PyOrbit& o) { return o.value.elements.period; })
      .def_property_readonly("T0", [](const PyOrbit& o) { return o.value.elements.periastronTime; })
      .def_property_readonly("e", [](const PyOrbit& o) { return o.value.elements.eccentricity; })
      .def_property_readonly("a", [](const PyOrbit& o) { return o.value.elements.semiaxis; })
      .def_property_readonly("i", [](const PyOrbit& o) { return o.value.elements.inclination; })
      .def_property_readonly("node", [](const PyOrbit& o) { return o.value.elements.node; })
      .def_property_readonly("omega", [](const PyOrbit& o) { return o.value.elements.periastronLongitude; })
      .def("__repr__", [](const PyOrbit& o) {
        // Numbers are written by Python's own repr, so they read back exactly. The example in the
        // docstring above gives Orbit(P=88.38, a=4.554, e=0.4993); with a name, the name and a
        // colon come first, then the record number if there is one.
        const core::OrbitalElements& e = o.value.elements;
        std::string head = o.value.identity.name.empty() ? std::string("Orbit(") : "Orbit(" + o.value.identity.name + ": ";
        if (o.value.record) head += "record " + std::to_string(*o.value.record) + ", ";
        return head + "P=" + py::repr(py::float_(e.period)).cast<std::string>() +
               ", a=" + py::repr(py::float_(e.semiaxis)).cast<std::string>() +
               ", e=" + py::repr(py::float_(e.eccentricity)).cast<std::string>() + ")";
      });

  // Registers the table's class. The None default reaches openCatalogue as nullopt through
  // pybind11/stl.h. The searching methods take the catalogue as non-const because they lock its
  // mutex, while path and records read without it.
  py::class_<PyCatalogue>(m, "Catalogue",
                          "The catalogue of orbits, a dBase III table: path, else $VBORBIT_CATALOGUE, else\n"
                          "./dblstars.dbf, else the sample installed with the programs, as vborbit looks.")
      .def(py::init(&openCatalogue), py::arg("path") = py::none())
      .def_property_readonly("path", [](const PyCatalogue& c) { return c.table.path(); })
      .def_property_readonly("records", [](const PyCatalogue& c) { return c.table.records(); })
      .def("find", [](PyCatalogue& c, const std::string& q) { return orbitsOf(found(c, q)); }, py::arg("query"),
           "Every orbit the query matches (a designation, a name, an ADS, HD, HIP or HR number), in\n"
           "the table's order, as `vborbit find` lists them; [] where none does.")
      .def("orbit", &chosen, py::arg("star"),
           "The one orbit vborbit computes for the star: the best-graded, latest orbit of its pair, or\n"
           "of a system's first pair; Error where none matches or several pairs do.")
      .def("record", &recordOf, py::arg("n"), "The orbit of record n (from 1).");
}

// Turns an orbit and the caller's wish for an equinox into an ephemeris ready to compute. Each
// refusal is a Failure that tells the caller what to pass instead.
sky::StarEphemeris readyStar(const PyOrbit& orbit, const py::object& equinox) {
  // Without a wish, positions are for the equinox of date when that is possible: the orbit needs a
  // place and must not come from a fit. A fitted orbit can carry the place of its start and still
  // stays with its own equinox.
  sky::Equinox which = orbit.value.place && !orbit.fitted ? sky::Equinox::kDate : sky::Equinox::kOrbit;
  if (!equinox.is_none()) {
    const std::string name = py::cast<std::string>(equinox);
    if (name == "orbit") {
      which = sky::Equinox::kOrbit;
    } else if (name == "date") {
      // Tested before the place. A fitted orbit without one would otherwise be told to give ra and
      // dec, which would not help it.
      if (orbit.fitted)
        throw Failure("equinox \"date\": a fitted orbit's position angles are for the equinox of its measures, "
                      "which it does not know; give equinox=\"orbit\"");
      // Asking for "date" outright is an error without a place, whereas leaving equinox out
      // quietly falls back to the orbit's own.
      if (!orbit.value.place)
        throw Failure("equinox \"date\" needs the star's place in the sky, which this orbit does not give "
                      "(give ra and dec, or equinox=\"orbit\")");
      which = sky::Equinox::kDate;
    } else {
      throw Failure("equinox \"" + text::shown(name) + "\" is neither \"date\" nor \"orbit\"");
    }
  }
  const catalogue::PreparedStar p = catalogue::prepareStar(orbit.value, which);
  // Failure comes back as a text, not as an exception, so it has to be read before the ephemeris
  // is used.
  if (!p.error.empty()) throw Failure("the orbit cannot be computed: " + p.error);
  return p.ephemeris;
}

}  // namespace vbpython
