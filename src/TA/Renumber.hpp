// State renumbering: the distinct states of an automaton become 0 .. n-1 in
// ascending order; symbols, list lengths, list order and repeated
// entries stay as they are. Strictly increasing, so canonical lists stay
// canonical.
//
//   renumberStates(ta)         -> TA<F, StateId>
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

template <class F, class Q>
TA<F, StateId> renumberStates(const TA<F, Q>& ta);

// Built once, in the library (TA/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_TA_RENUMBER
#include "TA/instances.inc"

}  // namespace tarn::ta
