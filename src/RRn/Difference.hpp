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

template <class CmpS = std::less<>, class CmpF = std::less<>, class CmpP = std::less<>, class F, class S, class P>
RRn<F, S, ta::SubsetPair<P>> rrnDifference(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpS cmpS = {},
                                           CmpF cmpF = {}, CmpP cmpP = {});

// rrnDifference with its pairs renumbered in ascending order (SubsetPairLess<CmpP>).
template <class CmpS = std::less<>, class CmpF = std::less<>, class CmpP = std::less<>, class F, class S, class P>
RRn<F, S, ta::StateId> rrnDifferenceNumbered(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpS cmpS = {},
                                             CmpF cmpF = {}, CmpP cmpP = {});

// Compares the automata only; arities and signatures are not read.
template <class CmpF = std::less<>, class CmpP = std::less<>, class F, class S, class P>
bool rrnSubset(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpF cmpF = {}, CmpP cmpP = {});

// Built once, in the library (RRn/Instances.cpp), over the decision's symbols
// and sorts.
extern template RRn<util::DecisionSymbol, util::UnitSort, ta::StateId> rrnDifferenceNumbered(
    const RRn<util::DecisionSymbol, util::UnitSort, ta::StateId>&,
    const RRn<util::DecisionSymbol, util::UnitSort, ta::StateId>&, std::less<>, std::less<>, std::less<>);

}  // namespace tarn::rrn
