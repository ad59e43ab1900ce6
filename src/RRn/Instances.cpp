// The relation operations over the decision's symbols and sorts
// (Util/DecisionSymbol.hpp), and the automaton algorithms over their tuple
// symbols, built once for the library; the headers (and RRn/TupleAutomata.hpp)
// declare them. Other instantiations are built where they are used, from the
// bodies in the -inl.hpp headers. Those that need the subset construction are
// in RRn/Difference.cpp, and the operations of RRn/Lift.hpp in
// RRn/Lift.cpp, so that a change to either rebuilds only that unit here.
#include <cstdint>
#include <functional>
#include <vector>

#include "RRn/GTT-inl.hpp"
#include "RRn/InstanceTypes.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Project-inl.hpp"
#include "RRn/TupleAutomata.hpp"
#include "TA/Collapse-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"

namespace tarn::ta {

using rrn::DecisionTuple;
using Less = std::less<>;
using Automaton = TA<DecisionTuple, StateId>;
using Padded = rrn::PaddedPairState<StateId, StateId>;

template bool isEmptyTA(const Automaton&, Less, util::DefaultHash, std::equal_to<>);
template Automaton trimTA(Automaton&&, Less, util::DefaultHash, std::equal_to<>);
template Automaton removeEpsilons(const Automaton&, rrn::TupleLess<Less>, Less, util::DefaultHash, std::equal_to<>);
template Automaton collapseEpsilonClasses(Automaton);
template Automaton collapseEpsilonCycles(Automaton, rrn::TupleLess<Less>);
template Automaton bisimulationQuotient(const Automaton&, rrn::TupleLess<Less>);
template Automaton normalizeTA(Automaton, rrn::TupleLess<Less>, Less);
template TA<DecisionTuple, PairState<StateId, StateId>> productiveProductTA(const Automaton&, const Automaton&,
                                                                            rrn::TupleLess<Less>);

template Automaton renumberStates(const Automaton&, Less);
template Automaton renumberStates(const TA<DecisionTuple, Padded>&, Less);
template Automaton renumberStates(const TA<DecisionTuple, Padded>&, rrn::PaddedPairLess<Less, Less>);
template Automaton renumberStates(const TA<DecisionTuple, PairState<StateId, StateId>>&, PairStateLess<Less, Less>);
template Automaton renumberStates(const TA<DecisionTuple, TaggedState<StateId, StateId>>&, TaggedStateLess<Less, Less>);
template Automaton unionRenumbered(const std::vector<const Automaton*>&);

}  // namespace tarn::ta

namespace tarn::rrn {

using namespace instances;

template Rel<Id> subst(const std::vector<std::int64_t>&, const Rel<Id>&, Less);
template Rel<Id> project(const std::vector<std::int64_t>&, const Rel<Id>&, Less);
template Rel<Padded> project(const std::vector<std::int64_t>&, const Rel<Padded>&, Less);
template Rel<ta::TaggedState<Id, Id>> rrnInfinite(const Rel<Id>&, Less, Less, util::DefaultHash, std::equal_to<>);

template Rel<Lifted> parallel(Pos_step, Ext_step, std::int64_t, const Sig&, const ta::TA<DecisionTuple, Padded>&);
template Rel<Padded> gttToRR2(const Sig&, const gtt::GTT<DecisionSymbol, Id>&, Less);

}  // namespace tarn::rrn
