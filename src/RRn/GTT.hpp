// The binary relation of the root pairs of a ground tree transducer: (s, t)
// with one state reached by the left side on s and by the right side on t.
// Track 0 carries s, track 1 carries t. gttToRR2 is the whole padded product
// of the two sides, every interface state's pair final.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "GTT/Type.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Modes.hpp"
#include "RRn/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::rrn {

template <class F, class S, class Q>
RRn<F, S, PaddedPairState<Q, Q>> gttToRR2(const util::SortedSignature<F, S>& signature, const gtt::GTT<F, Q>& g);

// The same relation built only over the pair states that an accepting run
// can use (usablePairProduct, RRn/Internal.hpp), its root pairs merged into
// the root state (both sides absent), the one final: a pair of terms that
// many interface states join is read once, where the whole product reads it
// once per interface state.
template <class F, class S, class Q>
RRn<F, S, PaddedPairState<Q, Q>> usableGttToRR2(const util::SortedSignature<F, S>& signature, const gtt::GTT<F, Q>& g);

// The root pairs of usableGttToRR2 in contexts, numbered:
// renumberStates(parallelOfRoot(p, e, usableGttToRR2(signature, g))) with its
// arity and signature, built without the pair and lifted states in between.
template <class F, class S>
RRn<F, S, ta::StateId> usableGttInContexts(Pos_step p, Ext_step e, const util::SortedSignature<F, S>& signature,
                                           const gtt::GTT<F, ta::StateId>& g);

// Built once, in the library (RRn/instances.cpp, from RRn/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_GTT
#include "RRn/instances.inc"

}  // namespace tarn::rrn
