// Ordered-set helpers, in the natural order of the element types.
//
//   OrderedSet<T>               sorted set built once (flat, fast membership)
//   sortUnique(xs)              sorts a list in place and drops repetitions
//   nubSorted(xs)               the same on a copy
//   lookupRel(rel, k)           pairs of an ordered set of pairs whose first
//                               component is k (a logarithmic search, then the run)
//   relImage(rel, k)            their second components, as an OrderedSet
//   relImageList(rel, k)        the same as an ascending vector
//
// The pair set `rel` is any ordered container of std::pair<A, B> sorted by
// first component and then by second (std::set, flat_set, ...).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include <boost/container/flat_set.hpp>

#include "Util/Order.hpp"

namespace tarn::util {

template <class T>
using OrderedSet = boost::container::flat_set<T, std::less<>>;

// Sorts and then keeps the first of each run of elements that compare equal.
// Lists often arrive in order already; a strictly ascending list is its own
// result, and one pass tells.
template <class T>
void sortUnique(std::vector<T>& xs) {
  std::size_t i = 1;
  while (i < xs.size() && xs[i - 1] < xs[i]) ++i;
  if (i >= xs.size()) return;
  std::sort(xs.begin(), xs.end(), std::less<>{});
  xs.erase(std::unique(xs.begin(), xs.end(), [](const T& a, const T& b) { return equivalent(a, b); }), xs.end());
}

template <class T>
std::vector<T> nubSorted(std::vector<T> xs) {
  sortUnique(xs);
  return xs;
}

namespace detail {

// Compares below every pair whose first component is not less than the key, so
// lower_bound with it finds the start of the key's run in a transparent set.
template <class A>
struct FirstKeyProbe {
  const A* key;
  template <class B>
  friend bool operator<(const std::pair<A, B>& p, const FirstKeyProbe& pr) {
    return p.first < *pr.key;
  }
  template <class B>
  friend bool operator<(const FirstKeyProbe& pr, const std::pair<A, B>& p) {
    return !(p.first < *pr.key);
  }
};

// Bounds of the run of key k in an ordered set of pairs. Sets whose comparator
// is transparent are searched with their own lower_bound (logarithmic in the
// tree); others by bisection over the iterator range.
template <class Set, class A>
auto relRun(const Set& rel, const A& k) {
  using It = typename Set::const_iterator;
  const auto firstLess = [&](const auto& p) { return p.first < k; };
  const auto firstNotGreater = [&](const auto& p) { return !(k < p.first); };
  if constexpr (std::random_access_iterator<It>) {
    It lo = std::partition_point(rel.begin(), rel.end(), firstLess);
    It hi = std::partition_point(lo, rel.end(), firstNotGreater);
    return std::pair<It, It>(lo, hi);
  } else {
    // Node-based sets: step over the run from the first pair not below k.
    It lo = rel.begin();
    if constexpr (requires { typename Set::key_compare::is_transparent; }) {
      lo = rel.lower_bound(FirstKeyProbe<A>{&k});
    } else {
      lo = std::partition_point(rel.begin(), rel.end(), firstLess);
    }
    It hi = lo;
    while (hi != rel.end() && firstNotGreater(*hi)) ++hi;
    return std::pair<It, It>(lo, hi);
  }
}

}  // namespace detail

template <class Set, class A>
Set lookupRel(const Set& rel, const A& k) {
  auto [lo, hi] = detail::relRun(rel, k);
  Set out(rel.key_comp());
  for (auto it = lo; it != hi; ++it) out.insert(out.end(), *it);
  return out;
}

template <class Set, class A>
auto relImageList(const Set& rel, const A& k) {
  auto [lo, hi] = detail::relRun(rel, k);
  std::vector<typename Set::value_type::second_type> out;
  for (auto it = lo; it != hi; ++it) out.push_back(it->second);
  return out;
}

// The run is already ascending in the second component, so the image is
// adopted as it stands, without sorting.
template <class Set, class A>
auto relImage(const Set& rel, const A& k) {
  using B = typename Set::value_type::second_type;
  const auto xs = relImageList(rel, k);
  return OrderedSet<B>(boost::container::ordered_unique_range, xs.begin(), xs.end());
}

}  // namespace tarn::util
