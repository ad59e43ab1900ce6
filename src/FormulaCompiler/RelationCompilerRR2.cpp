// The relation compiler over the decision's symbols and sorts: its case of
// binary relation expressions. The renumbering of the intersection with a
// lifted relation is built here, the library's automata algorithms knowing
// nothing of the compiler's lifted pairs.
#include "FormulaCompiler/RelationCompiler.hpp"
#include "TA/Renumber-inl.hpp"

namespace tarn::formula {

template DecisionRelationCompiler::RelPtr DecisionRelationCompiler::rr2Case(DecisionRelationCompiler::State&,
                                                                            const RR2_rel&) const;

}  // namespace tarn::formula
