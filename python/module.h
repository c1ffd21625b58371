// What the parts of the Python module share: the error every failure is
// raised as, the orbit it hands out, and the epochs it takes.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/orbit_value.h"
#include "sky/star_position.h"

namespace vbpython {

namespace py = pybind11;

// A failure with the program's message, raised as vborbit.Error (a
// ValueError).
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An orbit as the module hands it out: the orbit value (a catalogue's
// record, elements given, a fit) and what a catalogue says beside it.
struct PyOrbit {
  catalogue::OrbitValue value;
  std::optional<double> primaryMagnitude, secondaryMagnitude;
  std::string primaryMagnitudeFlags, secondaryMagnitudeFlags;
  std::optional<int> lastObservation;
  // Fitted to measures: its position angles are for their equinox, which
  // it does not know, though it may know its star's place.
  bool fitted = false;
};

PyOrbit orbitOf(const catalogue::Orbit& record);

// The catalogue and the lock of its reads: a search reads the table from
// its first record, one search at a time.
struct PyCatalogue {
  catalogue::Catalogue table;
  std::mutex reading;
};

// The catalogue at path, else where vborbit looks for one.
std::unique_ptr<PyCatalogue> openCatalogue(const std::optional<std::string>& path);

// The one orbit a star names, chosen as vborbit chooses it.
catalogue::Orbit chosenRecord(PyCatalogue& c, const std::string& star);

// The elements, and their errors (None where none), keyed as every JSON
// document keys them (period_y ... periastron_longitude_deg).
py::dict elementsDict(const core::OrbitalElements& elements);
py::dict errorsDict(const core::ElementUncertainties& errors);

// The star ready to compute for the equinox named ("date", "orbit", or
// None: of date where the orbit knows its place and is not fitted, else
// the orbit's).
sky::StarEphemeris readyStar(const PyOrbit& orbit, const py::object& equinox);

// The epochs of an array of Besselian years (any shape, or a number) or of
// an astropy Time, as Besselian years; shape receives the array's shape.
std::vector<double> epochsOf(const py::object& epochs, std::vector<py::ssize_t>& shape);

// An array of the shape of values.
py::array_t<double> arrayOf(std::vector<double>&& values, const std::vector<py::ssize_t>& shape);

// The processors this process may run on (its affinity), at least one.
unsigned usableProcessors();

void bindCatalogue(py::module_& m);
void bindPosition(py::module_& m);
void bindMeasures(py::module_& m);
void bindFit(py::module_& m);
void bindPlan(py::module_& m);
void bindSample(py::module_& m);

}  // namespace vbpython
