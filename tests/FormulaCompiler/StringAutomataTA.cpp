// The tree-automaton algorithms over strings and over their tuple symbols
// (StringAutomata.hpp), except the subset construction.
#include "FormulaCompiler/StringAutomata.hpp"

#include <cstdint>
#include <vector>

#include "FormulaCompiler/Data.hpp"
#include "TA/Collapse-inl.hpp"
#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "TA/Union-inl.hpp"
#include "Util/Term.hpp"

using namespace tarn::testing::strings;

namespace tarn::ta {

template TA<Str, Id> normalizeTA(TA<Str, Id>, Less, Less);
template TA<Str, Id> renumberStates(const TA<Str, Str>&, Less);
template TA<Str, Id> renumberStates(const TA<Str, SortedTerm<Str, Str>>&, PatternLess<Less, Less>);
template TA<Str, SortedTerm<Str, Str>> normalFormTA(const Sig&, const std::vector<util::Rule<Str, Str>>&, Less, Less);

template bool isEmptyTA(const TA<Tuple, Id>&, Less, util::DefaultHash, std::equal_to<>);
template TA<Tuple, Id> trimTA(TA<Tuple, Id>&&, Less, util::DefaultHash, std::equal_to<>);
template TA<Tuple, Id> removeEpsilons(const TA<Tuple, Id>&, rrn::TupleLess<Less>, Less, util::DefaultHash,
                                      std::equal_to<>);
template TA<Tuple, Id> collapseEpsilonClasses(TA<Tuple, Id>);
template TA<Tuple, Id> collapseEpsilonCycles(TA<Tuple, Id>, rrn::TupleLess<Less>);
template TA<Tuple, Id> bisimulationQuotient(const TA<Tuple, Id>&, rrn::TupleLess<Less>);
template TA<Tuple, Id> normalizeTA(TA<Tuple, Id>, rrn::TupleLess<Less>, Less);
template TA<Tuple, PairState<Id, Id>> productiveProductTA(const TA<Tuple, Id>&, const TA<Tuple, Id>&,
                                                          rrn::TupleLess<Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Id>&, Less);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Padded>&, Less);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Padded>&, rrn::PaddedPairLess<Less, Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, PairState<Id, Id>>&, PairStateLess<Less, Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, TaggedState<Id, Id>>&, TaggedStateLess<Less, Less>);
template TA<Tuple, Id> renumberStates(const TA<Tuple, PairState<Padded, Lifted>>&, formula::OrdPairStates);
template TA<Tuple, Id> renumberStates(const TA<Tuple, Lifted>&, rrn::LiftedLess<rrn::PaddedPairLess<Less, Less>>);
template TA<Tuple, Id> unionRenumbered(const std::vector<const TA<Tuple, Id>*>&);

}  // namespace tarn::ta
