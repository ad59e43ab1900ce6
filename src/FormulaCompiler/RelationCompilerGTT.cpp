// The relation compiler over the decision's symbols and sorts: its case of
// transducer expressions.
#include "FormulaCompiler/RelationCompiler.hpp"

namespace tarn::formula {

template DecisionRelationCompiler::GttPtr DecisionRelationCompiler::gttCase(DecisionRelationCompiler::State&,
                                                                            const GTT_rel&) const;

}  // namespace tarn::formula
