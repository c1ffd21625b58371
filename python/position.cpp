// vborbit.position and vborbit.position_errors: ρ and θ, and their errors,
// at numpy arrays of epochs.
#include <pybind11/stl.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/position_errors.h"
#include "python/module.h"
#include "sky/epoch.h"
#include "sky/precession.h"

namespace vbpython {
namespace {

// The epochs a batch at a time, into a buffer that stays in the cache.
constexpr std::size_t kBatch = 4096;

// Where the precession of θ to the equinox of date fails among the epochs:
// none at all where the star lies far enough from the pole at the earliest
// epoch that it cannot come within the limit by the latest (kPoleDrift),
// else epoch by epoch.
std::optional<double> precessionFails(const sky::StarEphemeris& star, const std::vector<double>& epochs) {
  if (star.equinox != sky::Equinox::kDate || epochs.empty()) return std::nullopt;
  const auto [low, high] = std::minmax_element(epochs.begin(), epochs.end());
  sky::Epochs ends;
  ends.at = {*low, *high};
  if (sky::precessionFailsAt(star, ends)) return sky::precessionFailsAt(star, sky::Epochs{epochs, {}});
  const double distance = sky::poleDistance(star.ra, star.dec, *low);
  if (std::isfinite(*high - *low) && distance - sky::kPoleDrift * (*high - *low) > sky::kPoleDistanceLimit)
    return std::nullopt;
  for (const double t : epochs)
    if (!sky::precessionHolds(star, t)) return t;
  return std::nullopt;
}

// The epochs a thread takes at the least: fewer are not worth a thread.
constexpr std::size_t kLeastPerThread = 1 << 15;

// The threads a call shares its epochs among: those asked for, else those
// this process may run on (its affinity, as taskset sets it).
unsigned threadsOf(const std::optional<unsigned>& asked) {
  if (asked) {
    if (*asked == 0) throw Failure("threads must be 1 or more");
    return *asked;
  }
  return usableProcessors();
}

// compute(first, end) over the epochs [0, count) in contiguous parts, one a
// thread; the smallest index any part reports as failed (compute returns
// it, or count), or count. The values are the same for any number of
// threads: each epoch is computed alone.
template <class Compute>
std::size_t inParts(std::size_t count, unsigned threads, Compute compute) {
  const std::size_t parts = std::clamp<std::size_t>(count / kLeastPerThread, 1, threads);
  if (parts == 1) return compute(0, count);
  std::vector<std::size_t> failed(parts, count);
  std::vector<std::thread> running;
  running.reserve(parts - 1);
  const auto part = [&](std::size_t k) { failed[k] = compute(count * k / parts, count * (k + 1) / parts); };
  for (std::size_t k = 1; k < parts; ++k) running.emplace_back(part, k);
  part(0);
  for (std::thread& t : running) t.join();
  return *std::min_element(failed.begin(), failed.end());
}

py::tuple position(const PyOrbit& orbit, const py::object& given, const py::object& equinox,
                   const std::optional<unsigned>& asked) {
  std::vector<py::ssize_t> shape;
  std::vector<double> epochs = epochsOf(given, shape);
  const sky::StarEphemeris star = readyStar(orbit, equinox);
  const unsigned threads = threadsOf(asked);
  std::vector<double> rho(epochs.size()), theta(epochs.size());
  std::optional<double> precession;
  std::size_t notFinite = epochs.size();
  {
    py::gil_scoped_release released;
    precession = precessionFails(star, epochs);
    if (!precession)
      notFinite = inParts(epochs.size(), threads, [&](std::size_t first, std::size_t end) {
        core::EphemerisPoint points[kBatch];
        for (std::size_t k = first; k < end; k += kBatch) {
          const std::size_t n = std::min(kBatch, end - k);
          sky::positionsAt(star, std::span<const double>(epochs.data() + k, n), std::span(points, n));
          for (std::size_t j = 0; j < n; ++j) {
            if (!sky::isFinitePlace(points[j])) return k + j;
            rho[k + j] = points[j].rho, theta[k + j] = points[j].theta;
          }
        }
        return epochs.size();
      });
  }
  if (precession) throw Failure(sky::precessionFailureText(star, *precession) + "; give equinox=\"orbit\"");
  if (notFinite < epochs.size()) throw Failure(sky::notFiniteText(epochs[notFinite]));
  return py::make_tuple(arrayOf(std::move(rho), shape), arrayOf(std::move(theta), shape));
}

py::tuple positionErrors(const PyOrbit& orbit, const py::object& given, const std::optional<unsigned>& asked) {
  std::vector<py::ssize_t> shape;
  std::vector<double> epochs = epochsOf(given, shape);
  const catalogue::OrbitValue& o = orbit.value;
  if (!o.problem.empty()) throw Failure("the orbit cannot be computed: " + o.problem);
  if (!o.covariance && !core::hasUncertainties(o.uncertainties))
    throw Failure((o.record ? "record " + std::to_string(*o.record) + " (" + o.identity.name + ")" : std::string("the orbit")) +
                  " gives no errors of its elements");
  const unsigned threads = threadsOf(asked);
  std::vector<double> rho(epochs.size()), theta(epochs.size());
  std::size_t notFinite = epochs.size();
  {
    py::gil_scoped_release released;
    notFinite = inParts(epochs.size(), threads, [&](std::size_t first, std::size_t end) {
      for (std::size_t k = first; k < end; ++k) {
        const core::PositionErrors e = o.covariance ? core::correlatedPositionErrors(o.elements, *o.covariance, epochs[k])
                                                    : core::positionErrors(o.elements, o.uncertainties, epochs[k]);
        if (!std::isfinite(e.rho) || !std::isfinite(e.theta)) return k;
        rho[k] = e.rho, theta[k] = e.theta;
      }
      return epochs.size();
    });
  }
  if (notFinite < epochs.size()) throw Failure(sky::notFiniteText(epochs[notFinite]));
  return py::make_tuple(arrayOf(std::move(rho), shape), arrayOf(std::move(theta), shape));
}

}  // namespace

std::vector<double> epochsOf(const py::object& epochs, std::vector<py::ssize_t>& shape) {
  // An astropy Time: its UTC Julian dates as Besselian years, as vborbit
  // takes an ISO date.
  if (py::hasattr(epochs, "jd1") && py::hasattr(epochs, "utc")) {
    const py::object utc = epochs.attr("utc");
    const auto jd1 = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(utc.attr("jd1"));
    const auto jd2 = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(utc.attr("jd2"));
    if (!jd1 || !jd2) throw Failure("the Time's Julian dates cannot be read");
    shape.assign(jd1.shape(), jd1.shape() + jd1.ndim());
    std::vector<double> years(static_cast<std::size_t>(jd1.size()));
    for (std::size_t k = 0; k < years.size(); ++k)
      years[k] = sky::besselianYear(static_cast<long double>(jd1.data()[k]) + jd2.data()[k]);
    return years;
  }
  const auto array = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(epochs);
  if (!array) throw Failure("the epochs are no numbers: give Besselian years (a number or an array) or an astropy Time");
  shape.assign(array.shape(), array.shape() + array.ndim());
  std::vector<double> years(array.data(), array.data() + array.size());
  for (const double t : years)
    if (!std::isfinite(t)) throw Failure("the epoch " + py::repr(py::float_(t)).cast<std::string>() + " is no finite year");
  return years;
}

py::array_t<double> arrayOf(std::vector<double>&& values, const std::vector<py::ssize_t>& shape) {
  auto* held = new std::vector<double>(std::move(values));
  py::capsule owner(held, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = sizeof(double);
  for (std::size_t k = shape.size(); k-- > 0;) strides[k] = stride, stride *= shape[k];
  return py::array_t<double>(shape, strides, held->data(), owner);
}

void bindPosition(py::module_& m) {
  m.def("position", &position, py::arg("orbit"), py::arg("epochs"), py::arg("equinox") = py::none(),
        py::kw_only(), py::arg("threads") = py::none(),
        "(rho, theta): the separation (arcseconds) and position angle (degrees) at each epoch, arrays\n"
        "of the epochs' shape. epochs: Besselian years (a number, a list, a numpy array) or an astropy\n"
        "Time. equinox: \"date\" (theta precessed to the equinox of each epoch, as vborbit gives it by\n"
        "default), \"orbit\" (for the equinox of the elements, as vbephem gives it), or None: of date\n"
        "where the orbit knows its place in the sky, else the orbit's. The values are vborbit ephem's,\n"
        "to the last bit. threads: how many the epochs are shared among (by default the cores this\n"
        "process may run on; one for fewer than 32768 epochs); the values are the same for any number.");
  m.def("position_errors", &positionErrors, py::arg("orbit"), py::arg("epochs"), py::kw_only(),
        py::arg("threads") = py::none(),
        "(sigma_rho, sigma_theta): the errors of rho (arcseconds) and theta (degrees) at each epoch,\n"
        "from the covariance of a fitted orbit, else from the published errors of the elements taken\n"
        "as independent (vborbit ephem --errors).");
}

}  // namespace vbpython
