// Transitive closure of transducer relations. No state is added: closure
// pairs (p, q), p a state of the right side and q one of the left side, say
// that the right side's terms at p meet the left side's terms at q, directly
// or through a chain of such meetings; applying a pair hands the left side's
// terms at p on to q and the right side's terms at q back to p.
//
//   closurePairs(g)              saturated closure pairs, ascending
//   applyClosurePairs(rel, g)    merge mutually related states, add the
//                                retargeted copies, normalise both sides
//   anchoredTranclGTT(g)         closure of the root pairs (intersection
//                                pairs between interface states, chained
//                                among themselves; the operand's interface
//                                states split beforehand)
//   tranclGTT(g)                 closure of the context-closed relation
//                                (every closure pair)
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "GTT/Pairs.hpp"
#include "GTT/Type.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Type.hpp"

namespace tarn::gtt {

template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class Q>
PairSet<Q, CmpQ> closurePairs(const GTT<F, Q>& g, CmpF cmpF = {}, CmpQ cmpQ = {}) {
  const auto pairs = chainedIntersectionPairs(g.rightTA, g.leftTA, cmpF, cmpQ);
  return PairSet<Q, CmpQ>(boost::container::ordered_unique_range, pairs.begin(), pairs.end(),
                          PairLess<CmpQ>{cmpQ, cmpQ});
}

// Besides the transitions into x (into y), the epsilon transitions into x
// (into y) are copied as well: a state with an epsilon transition into x
// accepts what x accepts, and those terms must reach y too.
template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class Q>
GTT<F, Q> applyClosurePairs(const std::vector<std::pair<Q, Q>>& rel, const GTT<F, Q>& g,
                            CmpF cmpF = {}, CmpQ cmpQ = {}) {
  auto [rel2, g2] = collapseCyclesGTT(rel, g, cmpF, cmpQ);
  auto newLeft = retargetLeftTransitions(g2, rel2, cmpQ);
  auto newRight = retargetRightTransitions(g2, rel2, cmpQ);
  auto newLeftEps = retargetEpsilons(g2.leftTA.eps, rel2, cmpQ);
  auto newRightEps = retargetEpsilonsBack(g2.rightTA.eps, rel2, cmpQ);
  const auto extend = [&](ta::TA<F, Q>& side, std::vector<ta::Transition<F, Q>>& trans,
                          std::vector<ta::EpsilonTransition<Q>>& eps) {
    side.trans.insert(side.trans.end(), std::make_move_iterator(trans.begin()),
                      std::make_move_iterator(trans.end()));
    side.eps.insert(side.eps.end(), std::make_move_iterator(eps.begin()),
                    std::make_move_iterator(eps.end()));
    return ta::normalizeTA(std::move(side), cmpF, cmpQ);
  };
  GTT<F, Q> out;
  out.leftTA = extend(g2.leftTA, newLeft, newLeftEps);
  out.rightTA = extend(g2.rightTA, newRight, newRightEps);
  return out;
}

namespace detail {

// The transitive closure of a relation, ascending in the pair order.
template <class Q, class CmpQ>
std::vector<std::pair<Q, Q>> transitivePairs(const std::vector<std::pair<Q, Q>>& rel, CmpQ cmpQ) {
  std::vector<Q> xs;
  for (const auto& [p, q] : rel) {
    xs.push_back(p);
    xs.push_back(q);
  }
  const Numbering<Q, CmpQ> num(std::move(xs), cmpQ);
  const std::size_t n = num.size();
  std::vector<std::pair<std::int32_t, std::int32_t>> edges;
  for (const auto& [p, q] : rel) edges.emplace_back(num.find(p), num.find(q));
  std::vector<std::pair<Q, Q>> out;
  for (const auto& [x, y] : denseTransitivePairs(n, edges))
    out.emplace_back(num.values[static_cast<std::size_t>(x)], num.values[static_cast<std::size_t>(y)]);
  return out;
}

}  // namespace detail

// A chain of root pairs meets only in terms that one root pair ends in and
// the next begins with, so it passes from interface state to interface
// state; chaining and transition steps over other states would let the
// chain rewrite below the root. The pairs are therefore the intersection
// pairs between interface states, closed under chaining among themselves.
template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class Q>
GTT<F, Q> anchoredTranclGTT(const GTT<F, Q>& g, CmpF cmpF = {}, CmpQ cmpQ = {}) {
  const auto pairs = intersectionPairs(g.rightTA, g.leftTA, cmpF, cmpQ, cmpQ);
  const auto interface = interfaceStates(g, cmpQ);
  std::vector<std::pair<Q, Q>> kept;
  for (const auto& pq : pairs)
    if (interface.contains(pq.first) && interface.contains(pq.second)) kept.push_back(pq);
  return applyClosurePairs(detail::transitivePairs(kept, cmpQ), g, cmpF, cmpQ);
}

template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class Q>
GTT<F, Q> tranclGTT(const GTT<F, Q>& g, CmpF cmpF = {}, CmpQ cmpQ = {}) {
  return applyClosurePairs(chainedIntersectionPairs(g.rightTA, g.leftTA, cmpF, cmpQ), g, cmpF,
                           cmpQ);
}

}  // namespace tarn::gtt
