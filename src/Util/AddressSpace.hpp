// The most memory the process can ever hold, for constructions whose size is
// known before they are built: one that cannot fit stops the run at once
// ("out of memory") instead of after it has taken all the memory there is.
#pragma once

#include <cstdint>

#include "Util/Cxx20.hpp"

namespace tarn::util {

// The soft address-space limit of the process, or without one the address
// space a process has on this machine (2^47 bytes).
std::uint64_t addressSpaceLimit();

// Raises std::bad_alloc when bytes exceed addressSpaceLimit(): a
// construction that needs at least that many bytes at once can never be
// built. Cheap below 64 MiB, which is never refused.
void requireAddressSpace(std::uint64_t bytes);
// False exactly where requireAddressSpace(bytes) raises.
bool addressSpaceFits(std::uint64_t bytes);

// a * b, or UINT64_MAX when that does not fit.
constexpr std::uint64_t saturatedProduct(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// base to the power exponent, or UINT64_MAX when that does not fit.
constexpr std::uint64_t saturatedPower(std::uint64_t base, std::uint64_t exponent) {
  std::uint64_t p = 1;
  for (std::uint64_t i = 0; i < exponent && p != UINT64_MAX; ++i) {
    if (base <= 1) return base == 0 ? 0 : 1;
    p = saturatedProduct(p, base);
  }
  return p;
}

}  // namespace tarn::util
