// The natural order of the generic automaton code: every type is ordered by
// its own operator<=> (or, lacking one, its operator<), and lists
// lexicographically.
//
//   weakCompare(a, b)         natural three-way order, via <=> or <
//   equivalent(a, b)          neither a < b nor b < a
//   weakCompareLists(a, b)    element by element, a proper prefix first
//
// The orders of composite types decide each component with one three-way
// comparison instead of two less-than calls: asking a<b and then b<a of
// every component doubles the work per level of nesting, which is
// exponential in the depth of nested values.
#pragma once

#include "Util/Cxx20.hpp"

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>

namespace tarn::util {

// The natural order of T as a weak ordering: its <=> where it has one,
// otherwise derived from its <.
template <class T>
std::weak_ordering weakCompare(const T& a, const T& b) {
  if constexpr (std::three_way_comparable<T>) {
    return std::weak_ordering(a <=> b);
  } else {
    if (a < b) return std::weak_ordering::less;
    if (b < a) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
  }
}

template <class T>
bool equivalent(const T& a, const T& b) {
  return weakCompare(a, b) == 0;
}

// Element by element; the first difference decides; a proper prefix first.
template <class List>
std::weak_ordering weakCompareLists(const List& a, const List& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = weakCompare(a[i], b[i]); c != 0) return c;
  return a.size() <=> b.size();
}

}  // namespace tarn::util
