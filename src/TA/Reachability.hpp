// Basic analyses and clean-ups of automata. States and symbols are ordered by
// their own operator<=> and hashed by their boost::hash.
//
//   reachableStates(ta)              states reachable top-down
//   reachableStates(start, trans, eps)          ... from the given start states
//   productiveStates(ta)             states accepting some ground term
//   productiveStates(trans, eps)
//   isEmptyTA(ta)                    true when nothing is accepted
//   restrictStates(ta, set)                          keep what lies within `set`
//                                                    (any set with contains())
//   trimTA(ta)                       productive, then reachable part
//   removeEpsilons(ta)         copies transitions along eps;
//                                                    trans canonical, eps empty
//   tranclStateSet(ta)               states on or above a loop of
//                                                    the argument relation
//
// State sets are util::OrderedSet<Q> (ascending, each state once).
// Reachability runs from a target to its arguments and from the target of an
// epsilon transition to its source; productivity bottom-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Saturate.hpp"
#include "Util/Set.hpp"
#include "Util/Trancl.hpp"

namespace tarn::ta {

template <class F, class Q>
util::OrderedSet<Q> reachableStates(const std::vector<Q>& start, const std::vector<Transition<F, Q>>& trans,
                                    const std::vector<EpsilonTransition<Q>>& eps);

template <class F, class Q>
util::OrderedSet<Q> reachableStates(const TA<F, Q>& ta);

template <class F, class Q>
util::OrderedSet<Q> productiveStates(const std::vector<Transition<F, Q>>& trans,
                                     const std::vector<EpsilonTransition<Q>>& eps);

template <class F, class Q>
util::OrderedSet<Q> productiveStates(const TA<F, Q>& ta);

// The productive states are explored only until a final state turns up.
template <class F, class Q>
bool isEmptyTA(const TA<F, Q>& ta);

// Keeps the finals, transitions (target and all arguments) and epsilon
// transitions (both ends) that lie within `keep`, in their order.
template <class F, class Q, class Set>
TA<F, Q> restrictStates(const TA<F, Q>& ta, const Set& keep);

// The same on an automaton that is given up: filtered in place, no copies.
template <class F, class Q, class Set>
TA<F, Q> restrictStates(TA<F, Q>&& ta, const Set& keep);

// Reachability is taken on the automaton already cut down to productive
// states, so a state reachable only through an unproductive transition goes.
template <class F, class Q>
TA<F, Q> trimTA(const TA<F, Q>& ta);

template <class F, class Q>
TA<F, Q> trimTA(TA<F, Q>&& ta);

template <class F, class Q>
TA<F, Q> removeEpsilons(const TA<F, Q>& ta);

// { y | x loops in the argument relation A, and y = x or y lies above x },
// where A holds (z, y) for each argument z of a transition into q and each y
// that q reaches by epsilon transitions (q included). Finals are not read.
template <class F, class Q>
util::OrderedSet<Q> tranclStateSet(const TA<F, Q>& ta);

}  // namespace tarn::ta
