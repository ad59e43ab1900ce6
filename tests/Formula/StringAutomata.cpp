// The automata algorithms that the compilers over strings (AutomataSymbols.hpp)
// call, built once for the tests: the same list as the library builds for the
// decision's symbols (TA/, GTT/ and RRn/Instances.cpp), over strings, and the
// renumbering under the compiler's order on lifted pairs (OrdPairStates). The
// other test units of this area see the declarations only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Formula/Data.hpp"
#include "GTT/Basics-inl.hpp"
#include "GTT/Compose-inl.hpp"
#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "RRn/Basics-inl.hpp"
#include "RRn/GTT-inl.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Project-inl.hpp"
#include "TA/Basics-inl.hpp"
#include "TA/Collapse-inl.hpp"
#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "TA/Subset-inl.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace {

using Str = std::string;
using Id = tarn::ta::StateId;
using Less = std::less<>;
using Sig = tarn::util::SortedSignature<Str, Str>;
using Tuple = tarn::rrn::TupleSymbol<Str>;
using Padded = tarn::rrn::PaddedPairState<Id, Id>;
using Lifted = tarn::rrn::LiftedState<Padded>;

}  // namespace

namespace tarn::ta {

// An explicit instantiation emits the template's code in this unit for exactly the listed types.
// The parameter list, with its const, references and comparator types, has to match the template
// in the included -inl header, or the line does not compile.
template TA<Str, Id> normalizeTA(TA<Str, Id>, Less, Less);
template TA<Str, Id> renumberStates(const TA<Str, Str>&, Less);
// The comparator type goes with the state type. The states that normalFormTA returns are whole
// SortedTerm values, so this renumbering orders them by PatternLess, where string states take
// plain Less.
template TA<Str, Id> renumberStates(const TA<Str, SortedTerm<Str, Str>>&, PatternLess<Less, Less>);
template TA<Str, SortedTerm<Str, Str>> normalFormTA(const Sig&, const std::vector<util::Rule<Str, Str>>&, Less, Less);

// From here on the alphabet is Tuple, so functions that order symbols take rrn::TupleLess<Less>,
// while Id states keep plain Less. The emptiness test takes a state order, a hash and an equality,
// but no symbol order.
template bool isEmptyTA(const TA<Tuple, Id>&, Less, util::DefaultHash, std::equal_to<>);
template bool isSubsetTA(const TA<Tuple, Id>&, const TA<Tuple, Id>&, rrn::TupleLess<Less>, Less);
// The rvalue parameter means a caller has to pass a temporary or std::move its automaton, and
// should not count on the old value afterwards.
template TA<Tuple, Id> trimTA(TA<Tuple, Id>&&, Less, util::DefaultHash, std::equal_to<>);
template TA<Tuple, Id> removeEpsilons(const TA<Tuple, Id>&, rrn::TupleLess<Less>, Less, util::DefaultHash,
                                      std::equal_to<>);
template TA<Tuple, Id> collapseEpsilonCycles(TA<Tuple, Id>, rrn::TupleLess<Less>);
template TA<Tuple, Id> bisimulationQuotient(const TA<Tuple, Id>&, rrn::TupleLess<Less>);
template TA<Tuple, Id> normalizeTA(TA<Tuple, Id>, rrn::TupleLess<Less>, Less);
// The product's states are pairs of Ids, so its result does not fit the functions that take
// TA<Tuple, Id> until the PairState renumbering below has been applied.
template TA<Tuple, PairState<Id, Id>> productiveProductTA(const TA<Tuple, Id>&, const TA<Tuple, Id>&,
                                                          rrn::TupleLess<Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Id>&, Less);
// Padded states are renumbered under two orders, std::less<> and PaddedPairLess. The comparator is
// part of the signature, so these are two separate functions and neither can stand in for the
// other at link time.
template TA<Tuple, Id> renumberStates(const TA<Tuple, Padded>&, Less);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Padded>&, rrn::PaddedPairLess<Less, Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, PairState<Id, Id>>&, PairStateLess<Less, Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, TaggedState<Id, Id>>&, TaggedStateLess<Less, Less>);
// This state type is what rrnIntersect yields for a Padded and a Lifted operand. The order is
// formula::OrdPairStates instead of PairStateLess, so a caller has to pass that very type.
template TA<Tuple, Id> renumberStates(const TA<Tuple, PairState<Padded, Lifted>>&, formula::OrdPairStates);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Lifted>&, rrn::LiftedLess<rrn::PaddedPairLess<Less, Less>>);
// The operands come as raw pointers, which the vector does not own, and the result already has Id
// states, so no tagged intermediate needs renumbering.
template TA<Tuple, Id> unionRenumbered(const std::vector<const TA<Tuple, Id>*>&);

}  // namespace tarn::ta

namespace tarn::gtt {

using Plain = GTT<Str, Id>;
using Split = GTT<Str, SplitState<Id>>;

template GTT<Str, ta::TaggedState<Id, Id>> unionGTT(const Plain&, const Plain&);
// Takes the results of both unionGTT and compGTT back to Plain, since the two share the state type
// TaggedState<Id, Id>.
template Plain renumberGTT(const GTT<Str, ta::TaggedState<Id, Id>>&, ta::TaggedStateLess<Less, Less>);
template Plain renumberGTT(const Split&, SplitStateLess<Less>);
template Plain renumberGTT(const GTT<Str, ta::TaggedState<SplitState<Id>, SplitState<Id>>>&,
                           ta::TaggedStateLess<SplitStateLess<Less>, SplitStateLess<Less>>);
template Plain renumberGTT(const GTT<Str, RootStepState<Str, Str>>&, RootStepStateLess<Less, Less>);
template Plain trimGTT(const Plain&, Less, util::DefaultHash, std::equal_to<>);
// The anchored closure and composition accept Split operands, so a Plain GTT goes through this
// step first and returns to Plain through a renumberGTT overload.
template Split splitInterfaceStates(const Plain&, Less);
template Plain tranclGTT(const Plain&, Less, Less);
template Split anchoredTranclGTT(const Split&, Less, SplitStateLess<Less>);
template GTT<Str, ta::TaggedState<Id, Id>> compGTT(const Plain&, const Plain&, Less, Less, Less);
template GTT<Str, ta::TaggedState<SplitState<Id>, SplitState<Id>>> anchoredCompGTT(const Split&, const Split&, Less,
                                                                                   SplitStateLess<Less>,
                                                                                   SplitStateLess<Less>);
// Instantiates one member, the const call operator, and not the whole class template
// RootStepBuilder<Less, Less>. Its RootStepState result becomes Plain through the overload above.
template GTT<Str, RootStepState<Str, Str>> RootStepBuilder<Less, Less>::operator()(
    const Sig&, const std::vector<util::Rule<Str, Str>>&) const;

}  // namespace tarn::gtt

namespace tarn::rrn {

// The alias emits no code. It fixes both string parameters, so the lines below differ in the state
// type Q alone.
template <class Q>
using Rel = RRn<Str, Str, Q>;

template Sig mergeSignatures(const Sig&, const Sig&, Less, Less);
template Rel<ta::TaggedState<Id, Id>> rrnUnion(const Rel<Id>&, const Rel<Id>&, Less, Less);
template Rel<Id> rrnUnionRenumbered(const std::vector<const Rel<Id>*>&, Less, Less);
template Rel<ta::PairState<Id, Id>> rrnIntersect(const Rel<Id>&, const Rel<Id>&, Less, Less, Less, Less);
// The operands have different state types, so each brings its own comparator: PaddedPairLess for
// the first, LiftedLess around it for the second.
template Rel<ta::PairState<Padded, Lifted>> rrnIntersect(const Rel<Padded>&, const Rel<Lifted>&, Less, Less,
                                                         PaddedPairLess<Less, Less>,
                                                         LiftedLess<PaddedPairLess<Less, Less>>);
// Returns Id states directly, unlike the tagged union and the pair intersection, which still need
// a renumbering.
template Rel<Id> rrnDifferenceNumbered(const Rel<Id>&, const Rel<Id>&, Less, Less, Less);
template Rel<Padded> prod(const Rel<Id>&, const Rel<Id>&, Less, Less, Less, Less);
template Rel<Id> subst(const std::vector<std::int64_t>&, const Rel<Id>&, Less);
template Rel<Id> project(const std::vector<std::int64_t>&, const Rel<Id>&, Less);
template Rel<Padded> project(const std::vector<std::int64_t>&, const Rel<Padded>&, Less);
template Rel<ta::TaggedState<Id, Id>> rrnInfinite(const Rel<Id>&, Less, Less, util::DefaultHash, std::equal_to<>);
template Rel<Lifted> parallel(Pos_step, Ext_step, std::int64_t, const Sig&, const ta::TA<Tuple, Padded>&);
// Accepts a GTT over Id states, so split, tagged or root-step ones have to be renumbered first.
// The result has Padded states, as prod's does.
template Rel<Padded> gttToRR2(const Sig&, const gtt::GTT<Str, Id>&, Less);

}  // namespace tarn::rrn
