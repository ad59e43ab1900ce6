// Canonical form of an automaton: each of finals, trans and eps sorted
// ascending (states by CmpQ; transitions by symbol, then argument list with a
// proper prefix first, then target; epsilon transitions by source, then target)
// with every element kept once. Nothing else changes.
//
//   normalizeTA<CmpF, CmpQ>(ta)       -> TA<F, Q>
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
template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class Q>
TA<F, Q> normalizeTA(TA<F, Q> ta, CmpF cmpF = {}, CmpQ cmpQ = {});

// Built once, in the library (TA/Instances.cpp).
extern template TA<util::DecisionSymbol, StateId> normalizeTA(TA<util::DecisionSymbol, StateId>, std::less<>,
                                                              std::less<>);

}  // namespace tarn::ta
