// Operations around the transducer constructions.
//
//   unionGTT(g1, g2)            disjoint union: g1's states left-tagged, g2's
//                               right-tagged, lists side by side, g1 first
//   renumberGTT(g)              states 0 .. n-1 in ascending order, one
//                               numbering for both sides; lists kept as they are
//   trimGTT(g)                  per side: productive there, and reachable
//                               through productive states from a state
//                               productive on both sides
//   inverseGTT(g)               the two sides exchanged
//   normalizeGTT(g)             both sides in canonical form
//   SplitState<Q>
//                               Left(q): interface copy of q; Right(Left(q)):
//                               left inner copy; Right(Right(q)): right inner
//                               copy; ordered in this group order
//   splitInterfaceStates(g)     interface states occur only at the root of a run
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "GTT/Type.hpp"
#include "TA/Normalize.hpp"
#include "TA/Reachability.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::gtt {

template <class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> unionGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2);

template <class F, class Q>
GTT<F, ta::StateId> renumberGTT(const GTT<F, Q>& g);

template <class F, class Q>
GTT<F, Q> trimGTT(const GTT<F, Q>& g);

template <class F, class Q>
GTT<F, Q> inverseGTT(const GTT<F, Q>& g);

template <class F, class Q>
GTT<F, Q> normalizeGTT(const GTT<F, Q>& g);

template <class Q>
using SplitState = ta::TaggedState<Q, ta::TaggedState<Q, Q>>;

template <class F, class Q>
GTT<F, SplitState<Q>> splitInterfaceStates(const GTT<F, Q>& g);

// Built once, in the library (GTT/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_GTT_TRANSFORM
#include "GTT/instances.inc"

}  // namespace tarn::gtt
