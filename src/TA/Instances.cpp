// The algorithms of this area over the decision's symbols and sorts
// (Util/DecisionSymbol.hpp), built once for the library; each header declares
// them. Other instantiations are built where they are used, from the bodies
// in the -inl.hpp headers; those over the decision's relation automata, whose
// symbols are tuples, in RRn/Instances.cpp.
#include <functional>
#include <string>
#include <vector>

#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::ta {

using util::DecisionSymbol;
using util::UnitSort;

template TA<DecisionSymbol, StateId> normalizeTA(TA<DecisionSymbol, StateId>, std::less<>, std::less<>);

template TA<DecisionSymbol, StateId> renumberStates(const TA<DecisionSymbol, UnitSort>&, std::less<>);
template TA<DecisionSymbol, StateId> renumberStates(const TA<DecisionSymbol, SortedTerm<DecisionSymbol, UnitSort>>&,
                                                    PatternLess<std::less<>, std::less<>>);

template TA<DecisionSymbol, SortedTerm<DecisionSymbol, UnitSort>> normalFormTA(
    const util::SortedSignature<DecisionSymbol, UnitSort>&, const std::vector<util::Rule<DecisionSymbol, std::string>>&,
    std::less<>, std::less<>);

}  // namespace tarn::ta
