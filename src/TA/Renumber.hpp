// State renumbering: the distinct states of an automaton become 0 .. n-1 in
// ascending order under CmpQ; symbols, list lengths, list order and repeated
// entries stay as they are. Strictly increasing, so canonical lists stay
// canonical.
//
//   renumberStates<CmpQ>(ta)   -> TA<F, StateId>
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Set.hpp"

namespace tarn::ta {

template <class CmpQ = std::less<>, class F, class Q>
TA<F, StateId> renumberStates(const TA<F, Q>& ta, CmpQ cmp = {}) {
  // The numbering is the sorted array of distinct states, searched by bisection.
  const std::vector<Q> numbering = util::nubSorted(states(ta), cmp);
  const auto number = [&](const Q& q) -> StateId {
    return std::lower_bound(numbering.begin(), numbering.end(), q, cmp) - numbering.begin();
  };
  return mapTA([](const F& f) -> const F& { return f; }, number, ta);
}

}  // namespace tarn::ta
