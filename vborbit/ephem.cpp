// vborbit ephem STAR...: separation and position angle at the epochs of --at
// or of an interval, of one star or of several in one table.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include "core/position_errors.h"
#include "core/solver.h"
#include "text/number_reading.h"
#include "text/number_text.h"
#include "text/plain_text.h"
#include "vborbit/common.h"
#include "vborbit/ephem_writer.h"
#include "vborbit/ephemeris_lines.h"
#include "vborbit/fit_file.h"
#include "vborbit/sampled_ephemeris.h"

namespace vborbit {
namespace {

std::string sequenceProblem(sky::SequenceError e) {
  switch (e) {
    case sky::SequenceError::kStepNotPositive: return "--step must be greater than 0";
    case sky::SequenceError::kLastBeforeFirst: return "--to is before --from";
    case sky::SequenceError::kTooManyEpochs:
      return "the interval holds more than " + std::to_string(sky::kMostEpochs) + " epochs";
    case sky::SequenceError::kNone: break;
  }
  return {};
}

// The epochs to compute: those of --at, else the interval (by default this
// year to ten years on by one year). Nothing after saying what is wrong.
std::optional<sky::Epochs> ephemerisEpochs(const Ephem& e) {
  const long double now = sky::julianDateNow();
  if (!e.at.empty()) {
    if (e.from || e.to || e.step) {
      fail("--at cannot be combined with --from, --to or --step");
      return std::nullopt;
    }
    sky::Epochs epochs;
    for (const std::string& text : e.at) {
      const auto t = readEpoch("--at", text, now);
      if (!t) return std::nullopt;
      epochs.at.push_back(*t);
    }
    return epochs;
  }
  if (e.step && !std::isfinite(*e.step)) {
    fail("--step " + text::shortestText(*e.step) + " is no finite number of years");
    return std::nullopt;
  }
  const std::optional<double> first = e.from ? readEpoch("--from", *e.from, now) : sky::defaultFirstEpoch(now);
  if (!first) return std::nullopt;
  const std::optional<double> last = e.to ? readEpoch("--to", *e.to, now) : *first + sky::kDefaultYears;
  if (!last) return std::nullopt;
  const sky::SequenceResult s = sky::makeSequence(*first, *last, e.step.value_or(1));
  if (s.error != sky::SequenceError::kNone) {
    fail(sequenceProblem(s.error));
    return std::nullopt;
  }
  return sky::Epochs{{}, s.sequence};
}

// The points of the epochs, and the end of the ephemeris; an epoch whose
// place is no finite number ends the run after the points before it.
int writePoints(EphemerisStream& s, const sky::StarEphemeris& star, const sky::Epochs& epochs) {
  if (const std::optional<double> notFinite = writeEphemerisLines(s, star, epochs)) {
    standardOutput().flush();
    return fail(notFiniteAt(*notFinite));
  }
  endEphemeris(s);
  return finish();
}

// The ephemeris with σρ and σθ at every epoch, an epoch at a time, those
// of epoch t from errorsAt(t).
template <class ErrorsAt>
int writePointsWithErrors(EphemerisStream& s, const sky::StarEphemeris& star, const sky::Epochs& epochs,
                          ErrorsAt errorsAt) {
  for (std::uint64_t k = 0; k < epochs.count() && standardOutput(); ++k) {
    const core::EphemerisPoint p = sky::positionAt(star, epochs[k]);
    const core::PositionErrors errors = errorsAt(p.t);
    if (!sky::isFinitePlace(p) || !std::isfinite(errors.rho) || !std::isfinite(errors.theta)) {
      standardOutput().flush();
      return fail(notFiniteAt(p.t));
    }
    errorPointLine(s, p, errors);
  }
  endEphemeris(s);
  return finish();
}

// The points at the epochs with the velocities of the fit, a point at a time.
int writePointsWithVelocities(EphemerisStream& s, const sky::StarEphemeris& star, const sky::Epochs& epochs,
                              const fitting::VelocityElements& v) {
  for (std::uint64_t k = 0; k < epochs.count() && standardOutput(); ++k) {
    const core::EphemerisPoint p = sky::positionAt(star, epochs[k]);
    const fitting::ComponentVelocities c = fitting::velocitiesAt(star.orbit.elements, v, p.t);
    if (!sky::isFinitePlace(p) || !std::isfinite(c.a) || !std::isfinite(c.b)) {
      standardOutput().flush();
      return fail(notFiniteAt(p.t));
    }
    velocityPointLine(s, p, v, c);
  }
  endEphemeris(s);
  return finish();
}

// The ephemeris of one star, as it has always been written, or with the
// errors of its places.
int oneStar(const Common& c, const Ephem& e, const sky::Epochs& epochs) {
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Ready ready = readyStar(*catalogue, c);
  if (!ready.orbit) return ready.status;
  if (const auto t = sky::precessionFailsAt(ready.star, epochs)) return fail(precessionFailsAt(ready.star, *t));
  if (e.errors && !core::hasUncertainties(ready.orbit->uncertainties))
    return fail("record " + std::to_string(ready.orbit->record) + " (" + ready.orbit->name +
                ") gives no errors of its elements, which --errors needs");
  EphemerisStream s{standardOutput(), formatOf(c.format)};
  beginEphemeris(s, {*ready.orbit, catalogue->path(), ready.star.equinox, e.errors});
  if (e.errors) {
    const catalogue::Orbit& orbit = *ready.orbit;
    return writePointsWithErrors(s, ready.star, epochs, [&orbit](double t) {
      return core::positionErrors(orbit.elements, orbit.uncertainties, t);
    });
  }
  return writePoints(s, ready.star, epochs);
}

// The ephemeris of an orbit given by its elements: no catalogue, and the
// position angles for the equinox of the elements, which is all they say.
int elementsEphemeris(const Common& c, const Ephem& e, const sky::Epochs& epochs) {
  if (!e.stars.empty() || e.starsFile || c.record) return fail("--elements takes the place of STAR, --stars and --record: give one of them");
  if (c.equinox == "date")
    return fail("--equinox date needs the star's place in the sky, which --elements does not give");
  const auto elements = elementsOption(*e.elements);
  if (!elements) return kExitError;
  const sky::StarEphemeris star{core::prepareOrbit(*elements), sky::Equinox::kOrbit};
  EphemerisStream s{standardOutput(), formatOf(c.format)};
  beginElementsEphemeris(s, *elements);
  return writePoints(s, star, epochs);
}

// The ephemeris of an orbit fitted to measures, from the fit's JSON; the
// position angles are for the equinox of the measures, which is all the fit
// says, and with --errors σρ and σθ come from the fit's covariance.
int fittedEphemeris(const Common& c, const Ephem& e, const sky::Epochs& epochs) {
  if (!e.stars.empty() || e.starsFile || c.record || e.elements)
    return fail("--orbit takes the place of STAR, --stars, --record and --elements: give one of them");
  if (c.equinox == "date")
    return fail("--equinox date needs the star's place in the sky, which a fitted orbit does not give");
  if (isSamplesFile(*e.orbitFile)) return sampledEphemeris(c, e, epochs);
  const std::optional<fitting::FittedOrbitFile> fit = readFitFile(*e.orbitFile);
  if (!fit) return kExitError;
  if (e.velocities && !fit->velocities)
    return fail(text::shown(*e.orbitFile) + " is the orbit of a fit without radial velocities: --rv needs one fitted with "
                "them (vborbit fit --rv)");
  if (e.velocities && e.errors) return fail("--rv and --errors are two kinds of columns: give one");
  const sky::StarEphemeris star{core::prepareOrbit(fit->elements), sky::Equinox::kOrbit};
  EphemerisStream s{standardOutput(), formatOf(c.format)};
  // The text form's head is read on a terminal: the names in it show no
  // control character.
  const auto named = [&s](const std::string& name) { return s.format == Format::kText ? text::printable(name) : name; };
  beginFittedEphemeris(s, {named(*e.orbitFile), named(fit->measures), fit->elements, fit->errors, e.errors,
                           e.velocities ? &*fit->velocities : nullptr});
  if (e.velocities) return writePointsWithVelocities(s, star, epochs, *fit->velocities);
  if (!e.errors) return writePoints(s, star, epochs);
  return writePointsWithErrors(s, star, epochs,
                               [&fit](double t) { return core::correlatedPositionErrors(fit->elements, fit->covariance, t); });
}

// The stars asked for: those of the command line, then those of --stars
// FILE (starsInFile).
std::optional<std::vector<Asked>> askedStars(const Ephem& e) {
  std::vector<Asked> asked;
  for (const std::string& s : e.stars) asked.push_back({s, {}});
  if (!e.starsFile) return asked;
  auto inFile = starsInFile(*e.starsFile);
  if (!inFile) return std::nullopt;
  asked.insert(asked.end(), inFile->begin(), inFile->end());
  if (asked.empty()) {
    fail(noStarIn(*e.starsFile));
    return std::nullopt;
  }
  return asked;
}

// Several stars in one table, with errors where asked. A star that cannot
// be computed (or gives no errors of its elements, for --errors) is said
// on standard error and left out; the status then says that some were.
int severalStars(const Common& c, const std::vector<Asked>& asked, const sky::Epochs& epochs, bool withErrors) {
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  std::vector<Ready> ready;
  std::vector<std::string> names;
  int worst = kExitMatched;  // the status of the stars left out: no match, or any other failure
  for (const Asked& a : asked) {
    Common one = c;
    one.star = a.star, one.where = a.where;
    Ready r = readyStar(*catalogue, one);
    if (r.cutShort) return kExitError;
    if (r.orbit)
      if (const auto t = sky::precessionFailsAt(r.star, epochs)) {
        fail(a.where + text::shown(a.star) + ": " + precessionFailsAt(r.star, *t));
        r = {std::nullopt, {}, kExitError};
      }
    if (r.orbit && withErrors && !core::hasUncertainties(r.orbit->uncertainties)) {
      fail(a.where + text::shown(a.star) + ": record " + std::to_string(r.orbit->record) + " (" + r.orbit->name +
           ") gives no errors of its elements, which --errors needs");
      r = {std::nullopt, {}, kExitError};
    }
    if (!r.orbit) {
      worst = std::max(worst, r.status);
      continue;
    }
    ready.push_back(std::move(r));
    names.push_back(a.star);
  }
  if (ready.empty()) return worst;
  std::vector<AskedStar> stars;
  for (std::size_t k = 0; k < ready.size(); ++k) stars.push_back({names[k], *ready[k].orbit});
  StarsStream s(standardOutput(), formatOf(c.format));
  beginStarsTable(s, catalogue->path(), ready.front().star.equinox, stars, withErrors);
  bool someFailed = worst != kExitMatched;
  for (std::size_t k = 0; k < ready.size() && standardOutput(); ++k)
    for (std::uint64_t j = 0; j < epochs.count() && standardOutput(); ++j) {
      const core::EphemerisPoint p = sky::positionAt(ready[k].star, epochs[j]);
      const catalogue::Orbit& orbit = *ready[k].orbit;
      std::optional<core::PositionErrors> errors;
      if (withErrors) errors = core::positionErrors(orbit.elements, orbit.uncertainties, p.t);
      if (!sky::isFinitePlace(p) || (errors && !(std::isfinite(errors->rho) && std::isfinite(errors->theta)))) {
        standardOutput().flush();
        fail(text::shown(stars[k].asked) + ": " + notFiniteAt(p.t));
        someFailed = true;
        break;
      }
      starsTableRow(s, stars[k], p, errors ? &*errors : nullptr);
    }
  endStarsTable(s);
  const int written = finish();
  return written != kExitMatched ? written : someFailed ? kExitSomeFailed : kExitMatched;
}

}  // namespace

int runEphem(const Common& c, const Ephem& e) {
  const auto epochs = ephemerisEpochs(e);
  if (!epochs) return kExitError;
  if (e.velocities && !e.orbitFile)
    return fail("--rv gives the velocities of an orbit fitted with radial velocities: give --orbit FIT.json");
  if (e.orbitFile) return fittedEphemeris(c, e, *epochs);
  if (e.elements && e.errors) return fail("--errors needs the published errors of a catalogue's orbit, which --elements does not give");
  if (e.elements) return elementsEphemeris(c, e, *epochs);
  const auto asked = askedStars(e);
  if (!asked) return kExitError;
  if (asked->size() <= 1 && !e.starsFile) {
    Common one = c;
    if (!asked->empty()) one.star = asked->front().star;
    return oneStar(one, e, *epochs);
  }
  if (c.record) return fail("give STAR or --record, not both");
  return severalStars(c, *asked, *epochs, e.errors);
}

}  // namespace vborbit
