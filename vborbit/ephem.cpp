// vborbit ephem STAR: separation and position angle at the epochs of --at or
// of an interval.
#include <iostream>

#include "vborbit/common.h"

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

}  // namespace

int runEphem(const Common& c, const Ephem& e) {
  const auto epochs = ephemerisEpochs(e);
  if (!epochs) return kExitError;
  auto catalogue = openCatalogue(c);
  if (!catalogue) return kExitError;
  const Ready ready = readyStar(*catalogue, c);
  if (!ready.orbit) return ready.status;
  if (const auto t = sky::precessionFailsAt(ready.star, *epochs)) return fail(precessionFailsAt(ready.star, *t));
  EphemerisStream s{std::cout, formatOf(c.format)};
  beginEphemeris(s, {*ready.orbit, catalogue->path(), ready.star.equinox});
  for (std::uint64_t k = 0; k < epochs->count() && std::cout; ++k) {  // a failed write: finish() says so
    const core::EphemerisPoint p = sky::positionAt(ready.star, (*epochs)[k]);
    if (!sky::isFinitePlace(p)) {
      std::cout.flush();
      return fail(notFiniteAt(p.t));
    }
    ephemerisPoint(s, p);
  }
  endEphemeris(s);
  return finish();
}

}  // namespace vborbit
