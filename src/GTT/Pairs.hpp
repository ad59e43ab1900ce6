// Pairs of states of two automata that accept a common ground term
// (intersection pairs), the retargeting of transitions through a relation on
// states, and the merging of states that a relation links both ways. The
// closures and compositions of transducers are built from these.
//
//   PairSet<Q>                 pairs in their lexicographic order
//   tagLeft<R>(x), tagRight<L>(x)            ta::TaggedState<L, R> of x
//   nullaryPairs(transA, b)                  pairs of equal nullary symbols
//   pairSuccessors(transA, epsA, b, pq, visited)
//                                            one saturation step from (p, q)
//   intersectionPairs(a, b) / chained        the whole saturated set, found by
//                                            an indexed worklist search
//   retargetTransitions(trans, rel)          (f, args, x) -> (f, args, y) per (x, y)
//   retargetTransitionsBack(trans, rel)      (f, args, y) -> (f, args, x) per (x, y)
//   retargetLeftTransitions / retargetRightTransitions   the same on a side
//   retargetEpsilons / retargetEpsilonsBack  the same for epsilon transitions
//   successorEntries / predecessorEntries    singleton entries of a relation
//   collapseCyclesRel(rel)                   representatives applied to a relation
//   collapseCyclesGTT(rel, g)                ... and to both sides of a transducer
//
// Symbols are compared with the equality that their order induces.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "GTT/Type.hpp"
#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::gtt {

template <class Q>
using PairSet = util::OrderedSet<std::pair<Q, Q>>;

template <class R, class L>
ta::TaggedState<L, R> tagLeft(L x) {
  return ta::TaggedState<L, R>::Left(std::move(x));
}

template <class L, class R>
ta::TaggedState<L, R> tagRight(R x) {
  return ta::TaggedState<L, R>::Right(std::move(x));
}

// For each nullary transition of A and, within it, each nullary transition of
// B with an equal symbol, the pair of their targets; repeats kept.
template <class F, class Q>
std::vector<std::pair<Q, Q>> nullaryPairs(const std::vector<ta::Transition<F, Q>>& transA, const ta::TA<F, Q>& b);

// The successors of (p, q), which `visited` already holds: epsilon steps in A,
// epsilon steps in B, then the target pairs of the transition pairs that have
// (p, q) at some argument position and all their argument pairs visited.
template <class F, class Q>
std::vector<std::pair<Q, Q>> pairSuccessors(const std::vector<ta::Transition<F, Q>>& transA,
                                            const std::vector<ta::EpsilonTransition<Q>>& epsA, const ta::TA<F, Q>& b,
                                            const std::pair<Q, Q>& pq, const PairSet<Q>& visited);

// The intersection pairs of A and B (no chaining), ascending in the pair
// order; A's and B's states may be of different types.
template <class F, class QA, class QB>
std::vector<std::pair<QA, QB>> intersectionPairs(const ta::TA<F, QA>& a, const ta::TA<F, QB>& b);

// The intersection pairs of A and B over one state space, closed in addition
// under chaining: (p, q) and (q, r) give (p, r). Ascending in the pair order.
template <class F, class Q>
std::vector<std::pair<Q, Q>> chainedIntersectionPairs(const ta::TA<F, Q>& a, const ta::TA<F, Q>& b);

// For each transition (f, args, x) and each pair (x, y): (f, args, y); the
// y's of one x in reverse order of their pairs.
template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetTransitions(const std::vector<ta::Transition<F, Q>>& trans,
                                                      const std::vector<std::pair<Q, Q>>& rel);

// For each transition (f, args, y) and each pair (x, y): (f, args, x).
template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetTransitionsBack(const std::vector<ta::Transition<F, Q>>& trans,
                                                          const std::vector<std::pair<Q, Q>>& rel);

template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetLeftTransitions(const GTT<F, Q>& g, const std::vector<std::pair<Q, Q>>& rel);

template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetRightTransitions(const GTT<F, Q>& g, const std::vector<std::pair<Q, Q>>& rel);

// A state s with an epsilon transition into x accepts what x accepts, so a
// pair (x, y) that hands x's terms to y must hand them on from s as well:
// for each epsilon transition (s, x) and each pair (x, y), the epsilon
// transition (s, y), partners in reverse order of their pairs.
template <class Q>
std::vector<ta::EpsilonTransition<Q>> retargetEpsilons(const std::vector<ta::EpsilonTransition<Q>>& eps,
                                                       const std::vector<std::pair<Q, Q>>& rel);

// For each epsilon transition (s, y) and each pair (x, y): (s, x).
template <class Q>
std::vector<ta::EpsilonTransition<Q>> retargetEpsilonsBack(const std::vector<ta::EpsilonTransition<Q>>& eps,
                                                           const std::vector<std::pair<Q, Q>>& rel);

template <class Q>
std::vector<std::pair<Q, util::OrderedSet<Q>>> successorEntries(const std::vector<std::pair<Q, Q>>& rel);

template <class Q>
std::vector<std::pair<Q, util::OrderedSet<Q>>> predecessorEntries(const std::vector<std::pair<Q, Q>>& rel);

// Both states of every pair replaced by their representatives; ascending in
// the pair order, without repeats.
template <class Q>
std::vector<std::pair<Q, Q>> collapseCyclesRel(const std::vector<std::pair<Q, Q>>& rel);

// The collapsed relation, and the transducer with every state replaced by its
// representative on both sides, each side normalised.
template <class F, class Q>
std::pair<std::vector<std::pair<Q, Q>>, GTT<F, Q>> collapseCyclesGTT(const std::vector<std::pair<Q, Q>>& rel,
                                                                     const GTT<F, Q>& g);

}  // namespace tarn::gtt
