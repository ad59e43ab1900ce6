// The bodies of GTT/Trancl.hpp.
#pragma once

#include "GTT/Trancl.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "GTT/Pairs-inl.hpp"
#include "TA/Normalize-inl.hpp"

namespace tarn::gtt {

// Closes a transducer's relation under chaining by adding transitions between states it already
// has. The right automaton is intersected with the left one, in that order, because one step ends
// in a term of the right side and the next starts from a term of the left. Both closures find
// their pairs first and hand them to applyClosurePairs, which makes a single pass over them.
template <class F, class Q>
PairSet<Q> closurePairs(const GTT<F, Q>& g) {
  const auto pairs = chainedIntersectionPairs(g.rightTA, g.leftTA);
  // The range tag skips sorting and duplicate checks, so it relies on the pairs arriving in
  // ascending order without repeats.
  return PairSet<Q>(boost::container::ordered_unique_range, pairs.begin(), pairs.end());
}

// Expects rel to be transitive already, as copies are not retargeted again. With (1, 2), (2, 3)
// and (1, 3), a left transition into 1 gains copies into 2 and 3; without (1, 3) it would reach
// only 2.
template <class F, class Q>
GTT<F, Q> applyClosurePairs(const std::vector<std::pair<Q, Q>>& rel, const GTT<F, Q>& g) {
  auto [rel2, g2] = collapseCyclesGTT(rel, g);
  // All four lists of copies are computed before extend runs, because extend moves the sides out
  // of g2.
  auto newLeft = retargetLeftTransitions(g2, rel2);
  auto newRight = retargetRightTransitions(g2, rel2);
  auto newLeftEps = retargetEpsilons(g2.leftTA.eps, rel2);
  auto newRightEps = retargetEpsilonsBack(g2.rightTA.eps, rel2);
  const auto extend = [&](ta::TA<F, Q>& side, std::vector<ta::Transition<F, Q>>& trans,
                          std::vector<ta::EpsilonTransition<Q>>& eps) {
    side.trans.insert(side.trans.end(), std::make_move_iterator(trans.begin()), std::make_move_iterator(trans.end()));
    side.eps.insert(side.eps.end(), std::make_move_iterator(eps.begin()), std::make_move_iterator(eps.end()));
    return ta::normalizeTA(std::move(side));
  };
  GTT<F, Q> out;
  out.leftTA = extend(g2.leftTA, newLeft, newLeftEps);
  out.rightTA = extend(g2.rightTA, newRight, newRightEps);
  return out;
}

namespace detail {

// The transitive closure of a relation, ascending in the pair order.
template <class Q>
std::vector<std::pair<Q, Q>> transitivePairs(const std::vector<std::pair<Q, Q>>& rel) {
  std::vector<Q> xs;
  for (const auto& [p, q] : rel) {
    xs.push_back(p);
    xs.push_back(q);
  }
  // Both ends of every pair are in xs, so each lookup below finds its number, and num.values turns
  // the resulting numbers back into states.
  const Numbering<Q> num(std::move(xs));
  const std::size_t n = num.size();
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  for (const auto& [p, q] : rel) edges.emplace_back(num.find(p), num.find(q));
  std::vector<std::pair<Q, Q>> out;
  for (const auto& [x, y] : denseTransitivePairs(n, edges))
    out.emplace_back(num.values[static_cast<std::size_t>(x)], num.values[static_cast<std::size_t>(y)]);
  return out;
}

}  // namespace detail

template <class F, class Q>
GTT<F, Q> anchoredTranclGTT(const GTT<F, Q>& g) {
  const auto pairs = intersectionPairs(g.rightTA, g.leftTA);
  const auto interface = interfaceStates(g);
  std::vector<std::pair<Q, Q>> kept;
  // Pairs with an inner state at either end are dropped, so no terms are handed on at states below
  // the root.
  for (const auto& pq : pairs)
    if (interface.contains(pq.first) && interface.contains(pq.second)) kept.push_back(pq);
  return applyClosurePairs(detail::transitivePairs(kept), g);
}

template <class F, class Q>
GTT<F, Q> tranclGTT(const GTT<F, Q>& g) {
  return applyClosurePairs(chainedIntersectionPairs(g.rightTA, g.leftTA), g);
}

}  // namespace tarn::gtt
