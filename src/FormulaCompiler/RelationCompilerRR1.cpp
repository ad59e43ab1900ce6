// The relation compiler over the decision's symbols and sorts: its case of
// unary relation expressions.
#include "FormulaCompiler/RelationCompiler.hpp"

namespace tarn::formula {

template DecisionRelationCompiler::RelPtr DecisionRelationCompiler::rr1Case(DecisionRelationCompiler::State&,
                                                                            const RR1_rel&) const;

}  // namespace tarn::formula
