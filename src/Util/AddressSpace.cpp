/*
 * Measures byte counts against the process's soft RLIMIT_AS, read afresh on each query and capped
 * at 2^47.
 */
#include "Util/AddressSpace.hpp"

#include <sys/resource.h>

#include <new>

namespace tarn::util {

std::uint64_t addressSpaceLimit() {
  constexpr std::uint64_t kUserAddressSpace = std::uint64_t{1} << 47;
  rlimit limit{};
  // A failed getrlimit counts as having no limit.
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUserAddressSpace;
  return static_cast<std::uint64_t>(limit.rlim_cur) < kUserAddressSpace ? static_cast<std::uint64_t>(limit.rlim_cur)
                                                                        : kUserAddressSpace;
}

bool addressSpaceFits(std::uint64_t bytes) {
  constexpr std::uint64_t kAlwaysAsked = std::uint64_t{64} << 20;
  // The first test short-circuits, so small requests make no system call and pass even under a
  // lower limit.
  return bytes <= kAlwaysAsked || bytes <= addressSpaceLimit();
}

void requireAddressSpace(std::uint64_t bytes) {
  if (!addressSpaceFits(bytes)) throw std::bad_alloc();
}

}  // namespace tarn::util
