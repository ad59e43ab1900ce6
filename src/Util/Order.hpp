// Order and hash capabilities shared by the generic automaton code.
//
// An order capability is a less-than functor (default std::less<>); a hash
// capability is a hasher plus an equality (defaults DefaultHash, which forwards
// to boost::hash<T>, and std::equal_to<>). The helpers here derive equality and
// three-way results from a less-than, and lexicographic orders on lists.
//
// An order functor may also offer compare(a, b) -> std::weak_ordering. The
// orders built from other orders (lists, pairs, tagged states, patterns) all
// do, and decide each component with one compare instead of two less-than
// calls: asking a<b and then b<a of every component doubles the work per
// level of nesting, which is exponential in the depth of nested values.
//
//   weakCompare(a, b)                 natural three-way order, via <=> or <
//   weakCompareWith(cmp, a, b)        three-way order from a less-than functor
//   compareUnder(cmp, a, b)           three-way order under an order functor:
//                                     its compare where it has one, the
//                                     natural order for std::less, otherwise
//                                     two less-than calls
//   equalUnder(cmp, a, b)             neither a<b nor b<a
//   ListLess<Cmp>                     lexicographic, a proper prefix first
#pragma once

#include "Util/Cxx20.hpp"

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <functional>
#include <vector>

#include <boost/container_hash/hash.hpp>

namespace tarn::util {

// Forwards to boost::hash<T> for whatever T it is applied to, so that hash
// defaults can be named before the element type is known.
struct DefaultHash {
  template <class T>
  std::size_t operator()(const T& x) const {
    return boost::hash<T>{}(x);
  }
};

template <class Cmp, class T>
std::weak_ordering weakCompareWith(const Cmp& cmp, const T& a, const T& b) {
  if (cmp(a, b)) return std::weak_ordering::less;
  if (cmp(b, a)) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

// The natural order of T as a weak ordering: its <=> where it has one,
// otherwise derived from its <.
template <class T>
std::weak_ordering weakCompare(const T& a, const T& b) {
  if constexpr (std::three_way_comparable<T>) {
    return std::weak_ordering(a <=> b);
  } else {
    return weakCompareWith(std::less<>{}, a, b);
  }
}

// Neither a < b nor b < a under the natural order.
template <class T>
bool equivalent(const T& a, const T& b) {
  return weakCompare(a, b) == 0;
}

template <class Cmp, class T>
concept ThreeWayOrder = requires(const Cmp& cmp, const T& a) {
  { cmp.compare(a, a) } -> std::convertible_to<std::weak_ordering>;
};

template <class Cmp, class T>
std::weak_ordering compareUnder(const Cmp& cmp, const T& a, const T& b) {
  if constexpr (ThreeWayOrder<Cmp, T>) {
    return cmp.compare(a, b);
  } else if constexpr (std::same_as<Cmp, std::less<>> || std::same_as<Cmp, std::less<T>>) {
    return weakCompare(a, b);
  } else {
    return weakCompareWith(cmp, a, b);
  }
}

template <class Cmp, class T>
bool equalUnder(const Cmp& cmp, const T& a, const T& b) {
  return compareUnder(cmp, a, b) == 0;
}

// Element by element; the first difference decides; a proper prefix first.
template <class List>
std::weak_ordering weakCompareLists(const List& a, const List& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = weakCompare(a[i], b[i]); c != 0) return c;
  return a.size() <=> b.size();
}

template <class Cmp = std::less<>>
struct ListLess {
  [[no_unique_address]] Cmp cmp{};
  template <class List>
  std::weak_ordering compare(const List& a, const List& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
      if (auto c = compareUnder(cmp, a[i], b[i]); c != 0) return c;
    return a.size() <=> b.size();
  }
  template <class List>
  bool operator()(const List& a, const List& b) const {
    return compare(a, b) < 0;
  }
};

}  // namespace tarn::util
