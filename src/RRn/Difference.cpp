// The difference of relations and the inclusion of automata over the
// decision's tuple symbols, built once for the library (RRn/Difference.hpp,
// RRn/TupleAutomata.hpp); apart from RRn/Instances.cpp because they alone
// need the subset construction.
#include <functional>

#include "RRn/Difference-inl.hpp"
#include "RRn/InstanceTypes.hpp"
#include "RRn/TupleAutomata.hpp"
#include "TA/Subset-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::ta {

template bool isSubsetTA(const TA<rrn::DecisionTuple, StateId>&, const TA<rrn::DecisionTuple, StateId>&,
                         rrn::TupleLess<std::less<>>, std::less<>);

}  // namespace tarn::ta

namespace tarn::rrn {

using namespace instances;

template Rel<Id> rrnDifferenceNumbered(const Rel<Id>&, const Rel<Id>&, Less, Less, Less);

}  // namespace tarn::rrn
