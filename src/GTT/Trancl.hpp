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
#include "GTT/Transform.hpp"
#include "GTT/Type.hpp"
#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::gtt {

template <class F, class Q>
PairSet<Q> closurePairs(const GTT<F, Q>& g);

// Besides the transitions into x (into y), the epsilon transitions into x
// (into y) are copied as well: a state with an epsilon transition into x
// accepts what x accepts, and those terms must reach y too.
template <class F, class Q>
GTT<F, Q> applyClosurePairs(const std::vector<std::pair<Q, Q>>& rel, const GTT<F, Q>& g);

// A chain of root pairs meets only in terms that one root pair ends in and
// the next begins with, so it passes from interface state to interface
// state; chaining and transition steps over other states would let the
// chain rewrite below the root. The pairs are therefore the intersection
// pairs between interface states, closed under chaining among themselves.
template <class F, class Q>
GTT<F, Q> anchoredTranclGTT(const GTT<F, Q>& g);

template <class F, class Q>
GTT<F, Q> tranclGTT(const GTT<F, Q>& g);

// Built once, in the library (GTT/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_GTT_TRANCL
#include "GTT/instances.inc"

}  // namespace tarn::gtt
