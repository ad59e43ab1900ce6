// Composition of transducer relations, the first operand's applied first.
// The result is the disjoint union of the operands (g1's states left-tagged,
// g2's right-tagged) with retargeted copies added for the composition pairs:
// pairs (p, q) of a state of g1's right side and a state of g2's left side
// that accept a common ground term. No state is added.
//
//   compositionPairs(r1, l2)         the intersection pairs of two automata
//   applyCompositionPairs(k, u)      copies into the paired states, appended
//   anchoredCompGTT(g1, g2)          composition of root pairs (pairs between
//                                    interface states only; operands split
//                                    beforehand)
//   compGTT(g1, g2)                  composition of the context-closed
//                                    relations (every composition pair)
#pragma once

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "GTT/Pairs.hpp"
#include "GTT/Transform.hpp"
#include "GTT/Type.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::gtt {

template <class F, class Q>
PairSet<Q> compositionPairs(const ta::TA<F, Q>& r1, const ta::TA<F, Q>& l2);

// Every transition of u's left side into x is copied with target y, every
// transition of its right side into y with target x; the epsilon transitions
// into x (on the left) and into y (on the right) are copied likewise, since
// their sources accept terms that reach x (y) without a transition into it.
// The copies follow the existing entries; nothing is sorted or deduplicated.
template <class F, class Q>
GTT<F, Q> applyCompositionPairs(const std::vector<std::pair<Q, Q>>& kept, GTT<F, Q> u);

template <class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> anchoredCompGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2);

template <class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> compGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2);

// Built once, in the library (GTT/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_GTT_COMPOSE
#include "GTT/instances.inc"

}  // namespace tarn::gtt
