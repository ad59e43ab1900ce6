// Canonical form of an automaton: each of finals, trans and eps sorted
// ascending (states by CmpQ; transitions by symbol, then argument list with a
// proper prefix first, then target; epsilon transitions by source, then target)
// with every element kept once. Nothing else changes.
//
//   normalizeTA<CmpF, CmpQ>(ta)       -> TA<F, Q>
//   sortedUnique(xs, less)            the sort-and-dedup step on one list
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Order.hpp"

namespace tarn::ta {

template <class T, class Less>
void sortedUnique(std::vector<T>& xs, const Less& less) {
  // Lists arrive in canonical order often; a strictly ascending list is its
  // own sorted, duplicate-free form, and one pass tells.
  std::size_t i = 1;
  while (i < xs.size() && less(xs[i - 1], xs[i])) ++i;
  if (i >= xs.size()) return;
  std::sort(xs.begin(), xs.end(), less);
  xs.erase(std::unique(xs.begin(), xs.end(),
                       [&](const T& a, const T& b) { return util::equalUnder(less, a, b); }),
           xs.end());
}

// Takes the automaton by value: pass an rvalue to sort in place.
template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class Q>
TA<F, Q> normalizeTA(TA<F, Q> ta, CmpF cmpF = {}, CmpQ cmpQ = {}) {
  sortedUnique(ta.finals, cmpQ);
  sortedUnique(ta.trans, TransitionLess<CmpF, CmpQ>{cmpF, cmpQ});
  sortedUnique(ta.eps, EpsilonLess<CmpQ>{cmpQ});
  return ta;
}

}  // namespace tarn::ta
