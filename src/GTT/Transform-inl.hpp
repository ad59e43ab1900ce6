// The bodies of GTT/Transform.hpp.
#pragma once

#include "GTT/Transform.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "TA/Normalize-inl.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Union-inl.hpp"

namespace tarn::gtt {

// Derives new transducers from old ones, taking the left and right automaton in turn and leaving
// the operand unchanged. What matters throughout is which states the two sides share, since root
// pairs arise only there: renumbering uses one map for both sides, trimming searches from states
// productive on both, and splitting gives shared states a separate copy for the root.
template <class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> unionGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2) {
  return {ta::unionTA(g1.leftTA, g2.leftTA), ta::unionTA(g1.rightTA, g2.rightTA)};
}

template <class F, class Q>
GTT<F, ta::StateId> renumberGTT(const GTT<F, Q>& g) {
  const auto numbering = statesGTT(g);
  const auto number = [&](const Q& q) -> ta::StateId {
    // Every state of g is in the numbering, so lower_bound hits it exactly and its offset is the
    // number: among states 3, 7 and 9, state 7 becomes 1.
    return std::lower_bound(numbering.begin(), numbering.end(), q) - numbering.begin();
  };
  const auto id = [](const F& f) -> const F& { return f; };
  return {ta::mapTA(id, number, g.leftTA), ta::mapTA(id, number, g.rightTA)};
}

template <class F, class Q>
GTT<F, Q> trimGTT(const GTT<F, Q>& g) {
  const auto pl = ta::productiveStates(g.leftTA);
  const auto pr = ta::productiveStates(g.rightTA);
  std::vector<Q> start;
  std::set_intersection(pl.begin(), pl.end(), pr.begin(), pr.end(), std::back_inserter(start));
  const auto trimSide = [&](const ta::TA<F, Q>& side, const util::OrderedSet<Q>& productive) {
    // Unproductive states go first. If 2 is unproductive, a transition f(1, 2) -> 3 can never
    // fire, yet a search over the full side would still reach 1 through it.
    ta::TA<F, Q> x1 = ta::restrictStates(side, productive);
    const auto reachable = ta::reachableStates(start, x1.trans, x1.eps);
    return ta::restrictStates(std::move(x1), reachable);
  };
  return {trimSide(g.leftTA, pl), trimSide(g.rightTA, pr)};
}

// The shared states stay the same, so each root pair (s, t) becomes (t, s).
template <class F, class Q>
GTT<F, Q> inverseGTT(const GTT<F, Q>& g) {
  return {g.rightTA, g.leftTA};
}

template <class F, class Q>
GTT<F, Q> normalizeGTT(const GTT<F, Q>& g) {
  return {ta::normalizeTA(g.leftTA), ta::normalizeTA(g.rightTA)};
}

template <class F, class Q>
GTT<F, SplitState<Q>> splitInterfaceStates(const GTT<F, Q>& g) {
  using S = SplitState<Q>;
  using Inner = ta::TaggedState<Q, Q>;
  const auto interface = interfaceStates(g);
  const auto id = [](const F& f) -> const F& { return f; };
  const auto splitSide = [&](const ta::TA<F, Q>& side, auto innerCopy) {
    const auto sources = ta::sourceStateSet(side);
    // A shared state that is no source on this side moves straight to its interface copy; other
    // states become inner copies, tagged by side so that they are never shared.
    ta::TA<F, S> out = ta::mapTA(
        id, [&](const Q& q) { return interface.contains(q) && !sources.contains(q) ? S::Left(q) : innerCopy(q); },
        side);
    // A state that is also a source keeps its inner copy for use inside runs, and the epsilon
    // transition passes its terms to the interface copy: f(q) -> q becomes f(inner q) -> inner q
    // plus inner q -> Left(q).
    for (const Q& q : interface)
      if (sources.contains(q)) out.eps.push_back({innerCopy(q), S::Left(q)});
    return out;
  };
  return {splitSide(g.leftTA, [](const Q& q) { return S::Right(Inner::Left(q)); }),
          splitSide(g.rightTA, [](const Q& q) { return S::Right(Inner::Right(q)); })};
}

}  // namespace tarn::gtt
