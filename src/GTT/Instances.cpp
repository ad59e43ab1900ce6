// The transducer constructions over the decision's symbols and sorts
// (Util/DecisionSymbol.hpp), built once for the library; each header declares
// them. Other instantiations are built where they are used, from the bodies
// in the -inl.hpp headers. The compositions are built in GTT/Compose.cpp.
#include <functional>
#include <string>
#include <vector>

#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "GTT/Transform-inl.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::gtt {

using util::DecisionSymbol;
using util::UnitSort;
using Id = ta::StateId;
using Plain = GTT<DecisionSymbol, Id>;
using Split = GTT<DecisionSymbol, SplitState<Id>>;
using Less = std::less<>;

template GTT<DecisionSymbol, ta::TaggedState<Id, Id>> unionGTT(const Plain&, const Plain&);
template Plain renumberGTT(const GTT<DecisionSymbol, ta::TaggedState<Id, Id>>&, ta::TaggedStateLess<Less, Less>);
template Plain renumberGTT(const Split&, SplitStateLess<Less>);
template Plain renumberGTT(const GTT<DecisionSymbol, ta::TaggedState<SplitState<Id>, SplitState<Id>>>&,
                           ta::TaggedStateLess<SplitStateLess<Less>, SplitStateLess<Less>>);
template Plain renumberGTT(const GTT<DecisionSymbol, RootStepState<DecisionSymbol, UnitSort>>&,
                           RootStepStateLess<Less, Less>);
template Plain trimGTT(const Plain&, Less, util::DefaultHash, std::equal_to<>);
template Split splitInterfaceStates(const Plain&, Less);

template Plain tranclGTT(const Plain&, Less, Less);
template Split anchoredTranclGTT(const Split&, Less, SplitStateLess<Less>);

template GTT<DecisionSymbol, RootStepState<DecisionSymbol, UnitSort>> RootStepBuilder<Less, Less>::operator()(
    const util::SortedSignature<DecisionSymbol, UnitSort>&,
    const std::vector<util::Rule<DecisionSymbol, std::string>>&) const;

}  // namespace tarn::gtt
