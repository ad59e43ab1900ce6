// The transducer constructions over strings (StringAutomata.hpp), except the
// compositions (StringAutomataCompose.cpp).
#include "FormulaCompiler/StringAutomata.hpp"

#include <cstdint>
#include <vector>

#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "GTT/Transform-inl.hpp"
#include "Util/Term.hpp"

using namespace tarn::testing::strings;

namespace tarn::gtt {

using Plain = GTT<Str, Id>;
using Split = GTT<Str, SplitState<Id>>;

template GTT<Str, ta::TaggedState<Id, Id>> unionGTT(const Plain&, const Plain&);
template Plain renumberGTT(const GTT<Str, ta::TaggedState<Id, Id>>&, ta::TaggedStateLess<Less, Less>);
template Plain renumberGTT(const Split&, SplitStateLess<Less>);
template Plain renumberGTT(const GTT<Str, ta::TaggedState<SplitState<Id>, SplitState<Id>>>&,
                           ta::TaggedStateLess<SplitStateLess<Less>, SplitStateLess<Less>>);
template Plain renumberGTT(const GTT<Str, RootStepState<Str, Str>>&, RootStepStateLess<Less, Less>);
template Plain trimGTT(const Plain&, Less, util::DefaultHash, std::equal_to<>);
template Split splitInterfaceStates(const Plain&, Less);
template Plain tranclGTT(const Plain&, Less, Less);
template Split anchoredTranclGTT(const Split&, Less, SplitStateLess<Less>);
template GTT<Str, RootStepState<Str, Str>> RootStepBuilder<Less, Less>::operator()(
    const Sig&, const std::vector<util::Rule<Str, Str>>&) const;

}  // namespace tarn::gtt
