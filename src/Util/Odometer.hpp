// The carry of an odometer over a tuple of list positions, in two forms:
// every tuple, and the strictly increasing ones (combinations), each in
// lexicographic order with the last entry moving fastest.
//
// Whether a position exists is asked of a predicate, so that the positions
// may index a list produced on demand. It is asked from the last entry
// backwards and no further than the carry goes, so a list is produced only
// up to the position the next tuple needs.
#pragma once

#include "Util/Cxx20.hpp"

#include <cstddef>
#include <span>

namespace tarn::util {

// Steps idx to the next tuple: the last entry that can take the position
// after its own does, and the entries after it restart at position 0. False,
// with idx unchanged, when no entry can move on.
template <class Exists>
bool nextTuple(std::span<std::size_t> idx, Exists&& exists) {
  for (std::size_t p = idx.size(); p > 0;) {
    --p;
    if (exists(idx[p] + 1)) {
      ++idx[p];
      for (std::size_t q = p + 1; q < idx.size(); ++q) idx[q] = 0;
      return true;
    }
  }
  return false;
}

// Steps the strictly increasing idx to the next such tuple: the last entry
// that can move on with room left for the entries after it does, and those
// follow it one position apart. False, with idx unchanged, when none can.
template <class Exists>
bool nextCombination(std::span<std::size_t> idx, Exists&& exists) {
  const std::size_t k = idx.size();
  for (std::size_t p = k; p > 0;) {
    --p;
    // Entry p moves on when the last entry then still finds a position.
    if (exists(idx[p] + (k - p))) {
      ++idx[p];
      for (std::size_t q = p + 1; q < k; ++q) idx[q] = idx[q - 1] + 1;
      return true;
    }
  }
  return false;
}

}  // namespace tarn::util
