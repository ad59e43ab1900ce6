// The difference of relations and the inclusion of automata over the
// decision's tuple symbols, built once for the library (RRn/Difference.hpp,
// RRn/TupleAutomata.hpp); apart from RRn/Instances.cpp because they alone
// need the subset construction.
#include <functional>

#include "RRn/Difference-inl.hpp"
#include "RRn/TupleAutomata.hpp"
#include "TA/Subset-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::ta {

template bool isSubsetTA(const TA<rrn::DecisionTuple, StateId>&, const TA<rrn::DecisionTuple, StateId>&,
                         rrn::TupleLess<std::less<>>, std::less<>);

}  // namespace tarn::ta

namespace tarn::rrn {

using Rel = RRn<util::DecisionSymbol, util::UnitSort, ta::StateId>;

template Rel rrnDifferenceNumbered(const Rel&, const Rel&, std::less<>, std::less<>, std::less<>);

}  // namespace tarn::rrn
