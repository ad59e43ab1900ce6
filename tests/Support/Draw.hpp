// A small random generator of the tests' own (a linear congruential one), so
// that the cases drawn from a seed are the same on every standard library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn::support {

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : state_(seed) {}
  // A number below n, which is positive.
  std::size_t below(std::size_t n) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>((state_ >> 33) % n);
  }

 private:
  std::uint64_t state_;
};

}  // namespace tarn::support
