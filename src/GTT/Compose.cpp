// The compositions of transducers over the decision's symbols, built once for
// the library (GTT/Compose.hpp); apart from GTT/Instances.cpp so that a change
// to them rebuilds this unit alone.
#include <functional>

#include "GTT/Compose-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::gtt {

using util::DecisionSymbol;
using Id = ta::StateId;
using Plain = GTT<DecisionSymbol, Id>;
using Split = GTT<DecisionSymbol, SplitState<Id>>;
using Less = std::less<>;

template GTT<DecisionSymbol, ta::TaggedState<Id, Id>> compGTT(const Plain&, const Plain&, Less, Less, Less);
template GTT<DecisionSymbol, ta::TaggedState<SplitState<Id>, SplitState<Id>>> anchoredCompGTT(const Split&,
                                                                                              const Split&, Less,
                                                                                              SplitStateLess<Less>,
                                                                                              SplitStateLess<Less>);

}  // namespace tarn::gtt
