// The transducer constructions and the automata of plain symbols that the
// compilers over strings (AutomataSymbols.hpp) call, built once for the tests:
// the same list as the library builds for the decision's symbols
// (TA/Instances.cpp, GTT/Instances.cpp), over strings.
#include <functional>
#include <string>
#include <vector>

#include "GTT/Basics-inl.hpp"
#include "GTT/Compose-inl.hpp"
#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace {

using Str = std::string;
using Id = tarn::ta::StateId;
using Less = std::less<>;
using Sig = tarn::util::SortedSignature<Str, Str>;

}  // namespace

namespace tarn::ta {

template TA<Str, Id> normalizeTA(TA<Str, Id>, Less, Less);
template TA<Str, Id> renumberStates(const TA<Str, Str>&, Less);
template TA<Str, Id> renumberStates(const TA<Str, SortedTerm<Str, Str>>&, PatternLess<Less, Less>);
template TA<Str, SortedTerm<Str, Str>> normalFormTA(const Sig&, const std::vector<util::Rule<Str, Str>>&, Less, Less);

}  // namespace tarn::ta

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
template GTT<Str, ta::TaggedState<Id, Id>> compGTT(const Plain&, const Plain&, Less, Less, Less);
template GTT<Str, ta::TaggedState<SplitState<Id>, SplitState<Id>>> anchoredCompGTT(const Split&, const Split&, Less,
                                                                                   SplitStateLess<Less>,
                                                                                   SplitStateLess<Less>);
template GTT<Str, RootStepState<Str, Str>> RootStepBuilder<Less, Less>::operator()(
    const Sig&, const std::vector<util::Rule<Str, Str>>&) const;

}  // namespace tarn::gtt
