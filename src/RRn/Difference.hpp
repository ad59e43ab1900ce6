// The difference and inclusion of relations, over the subset construction
// (TA/Subset.hpp); apart from RRn/Lift.hpp so that the units that need
// neither do not build it.
//
//   rrnDifference(r1, r2)           differenceTA, the second operand over StateId
//   rrnDifferenceNumbered(r1, r2)   the same, its states renumbered
//   rrnSubset(r1, r2)               inclusion of the automata only
//
// Orders as in RRn/Lift.hpp.
#pragma once

#include <functional>

#include "RRn/Lift.hpp"
#include "RRn/Type.hpp"
#include "TA/Subset.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::rrn {

template <class F, class S, class P>
RRn<F, S, ta::SubsetPair<P>> rrnDifference(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2);

// rrnDifference with its pairs renumbered in ascending order.
template <class F, class S, class P>
RRn<F, S, ta::StateId> rrnDifferenceNumbered(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2);

// Compares the automata only; arities and signatures are not read.
template <class F, class S, class P>
bool rrnSubset(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2);

// Built once, in the library (RRn/Difference-instances.cpp, from RRn/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_DIFFERENCE
#include "RRn/instances.inc"

}  // namespace tarn::rrn
