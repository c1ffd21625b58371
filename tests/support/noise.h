// Normal deviates by Box and Muller from the standard's mt19937_64, so that
// every library draws the same measures from a seed.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace testsupport {

class Noise {
 public:
  explicit Noise(std::uint64_t seed) : engine_(seed) {}
  // Uniform in (0, 1): the engine's top 53 bits, centred in their step.
  long double uniform() { return (static_cast<long double>(engine_() >> 11) + 0.5L) / 9007199254740992.0L; }
  long double normal() {
    const long double u = uniform(), v = uniform();
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * 3.141592653589793238462643383279502884L * v);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace testsupport
