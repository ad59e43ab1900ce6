// Canonical form of an automaton: each of finals, trans and eps sorted
// ascending (states by their order; transitions by symbol, then argument list with a
// proper prefix first, then target; epsilon transitions by source, then target)
// with every element kept once. Nothing else changes.
//
//   normalizeTA(ta)                 -> TA<F, Q>
//   sortUniqueTransitions(ts)       util::sortUnique of transitions over
//                                   StateId: by digits in a few linear passes
//                                   where the states span little, the same
//                                   list as sorting by comparisons
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Set.hpp"

namespace tarn::ta {

// Takes the automaton by value: pass an rvalue to sort in place.
template <class F, class Q>
TA<F, Q> normalizeTA(TA<F, Q> ta);

template <class F>
void sortUniqueTransitions(std::vector<Transition<F, StateId>>& ts);

// Built once, in the library (TA/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_TA_NORMALIZE
#include "TA/instances.inc"

}  // namespace tarn::ta
