// State renumbering: the distinct states of an automaton become 0 .. n-1 in
// ascending order under CmpQ; symbols, list lengths, list order and repeated
// entries stay as they are. Strictly increasing, so canonical lists stay
// canonical.
//
//   renumberStates<CmpQ>(ta)   -> TA<F, StateId>
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Set.hpp"

namespace tarn::ta {

template <class CmpQ = std::less<>, class F, class Q>
TA<F, StateId> renumberStates(const TA<F, Q>& ta, CmpQ cmp = {});

// Built once, in the library (TA/Instances.cpp); those of the relation
// automata in RRn/TupleAutomata.hpp.
extern template TA<util::DecisionSymbol, StateId> renumberStates(const TA<util::DecisionSymbol, util::UnitSort>&,
                                                                 std::less<>);

}  // namespace tarn::ta
