// The random numbers of a sampler. Every draw (and every step of a walker)
// has a stream of its own, named by the seed and its index, so that the
// samples are the same however the draws are shared among threads.
// xoshiro256** (Blackman and Vigna 2018) seeded through SplitMix64.
#pragma once

#include <cmath>
#include <cstdint>

namespace fitting {

class RandomStream {
 public:
  RandomStream(std::uint64_t seed, std::uint64_t index) {
    std::uint64_t x = seed ^ (index * 0xD1B54A32D192ED03ULL + 0x8CB92BA72F3D8DD7ULL);
    for (std::uint64_t& s : state_) s = splitMix(x);
  }
  std::uint64_t next() {
    const std::uint64_t result = rotate(state_[1] * 5, 7) * 9, t = state_[1] << 17;
    state_[2] ^= state_[0], state_[3] ^= state_[1], state_[1] ^= state_[2], state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotate(state_[3], 45);
    return result;
  }
  // Uniform in (0, 1): the top 53 bits, centred in their step.
  double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1p-53; }
  // A standard normal deviate (Box and Muller, both of the pair used).
  double normal() {
    if (spare_) {
      spare_ = false;
      return kept_;
    }
    const double r = std::sqrt(-2 * std::log(uniform())), phase = 6.283185307179586 * uniform();
    kept_ = r * std::sin(phase);
    spare_ = true;
    return r * std::cos(phase);
  }

 private:
  static std::uint64_t rotate(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static std::uint64_t splitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::uint64_t state_[4];
  double kept_ = 0;
  bool spare_ = false;
};

}  // namespace fitting
