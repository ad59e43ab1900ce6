// The automaton algorithms over the tuple symbols of the decision's relations
// (TupleSymbol<util::DecisionSymbol>), as the formula compilers call them:
// built once, in the library (RRn/Instances.cpp), where the relation types
// are known.
#pragma once

#include <functional>

#include "RRn/Internal.hpp"
#include "RRn/Type.hpp"
#include "TA/Collapse.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product.hpp"
#include "TA/ProductiveProduct.hpp"
#include "TA/Quotient.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber.hpp"
#include "TA/Subset.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Order.hpp"

namespace tarn::rrn {

// The symbols of the decision's relation automata.
using DecisionTuple = TupleSymbol<util::DecisionSymbol>;

}  // namespace tarn::rrn

namespace tarn::ta {

extern template bool isEmptyTA(const TA<rrn::DecisionTuple, StateId>&, std::less<>, util::DefaultHash, std::equal_to<>);
extern template bool isSubsetTA(const TA<rrn::DecisionTuple, StateId>&, const TA<rrn::DecisionTuple, StateId>&,
                                rrn::TupleLess<std::less<>>, std::less<>);
extern template TA<rrn::DecisionTuple, StateId> trimTA(TA<rrn::DecisionTuple, StateId>&&, std::less<>,
                                                       util::DefaultHash, std::equal_to<>);
extern template TA<rrn::DecisionTuple, StateId> removeEpsilons(const TA<rrn::DecisionTuple, StateId>&,
                                                               rrn::TupleLess<std::less<>>, std::less<>,
                                                               util::DefaultHash, std::equal_to<>);
extern template TA<rrn::DecisionTuple, StateId> collapseEpsilonClasses(TA<rrn::DecisionTuple, StateId>);
extern template TA<rrn::DecisionTuple, StateId> collapseEpsilonCycles(TA<rrn::DecisionTuple, StateId>,
                                                                      rrn::TupleLess<std::less<>>);
extern template TA<rrn::DecisionTuple, StateId> bisimulationQuotient(const TA<rrn::DecisionTuple, StateId>&,
                                                                     rrn::TupleLess<std::less<>>);
extern template TA<rrn::DecisionTuple, StateId> normalizeTA(TA<rrn::DecisionTuple, StateId>,
                                                            rrn::TupleLess<std::less<>>, std::less<>);
extern template TA<rrn::DecisionTuple, PairState<StateId, StateId>> productiveProductTA(
    const TA<rrn::DecisionTuple, StateId>&, const TA<rrn::DecisionTuple, StateId>&, rrn::TupleLess<std::less<>>);

extern template TA<rrn::DecisionTuple, StateId> renumberStates(const TA<rrn::DecisionTuple, StateId>&, std::less<>);
extern template TA<rrn::DecisionTuple, StateId> renumberStates(
    const TA<rrn::DecisionTuple, rrn::PaddedPairState<StateId, StateId>>&, std::less<>);
extern template TA<rrn::DecisionTuple, StateId> renumberStates(
    const TA<rrn::DecisionTuple, rrn::PaddedPairState<StateId, StateId>>&,
    rrn::PaddedPairLess<std::less<>, std::less<>>);
extern template TA<rrn::DecisionTuple, StateId> renumberStates(
    const TA<rrn::DecisionTuple, PairState<StateId, StateId>>&, PairStateLess<std::less<>, std::less<>>);
extern template TA<rrn::DecisionTuple, StateId> renumberStates(
    const TA<rrn::DecisionTuple, TaggedState<StateId, StateId>>&, TaggedStateLess<std::less<>, std::less<>>);
extern template TA<rrn::DecisionTuple, StateId> unionRenumbered(
    const std::vector<const TA<rrn::DecisionTuple, StateId>*>&);

}  // namespace tarn::ta
