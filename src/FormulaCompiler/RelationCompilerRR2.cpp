// The relation compiler over the decision's symbols and sorts: its case of
// binary relation expressions. The renumbering under the compiler's own order
// on lifted pairs (OrdPairStates) is built here, the library's automata
// algorithms knowing nothing of that order.
#include "FormulaCompiler/RelationCompiler.hpp"
#include "TA/Renumber-inl.hpp"

namespace tarn::formula {

template DecisionRelationCompiler::RelPtr DecisionRelationCompiler::rr2Case(DecisionRelationCompiler::State&,
                                                                            const RR2_rel&) const;

}  // namespace tarn::formula
