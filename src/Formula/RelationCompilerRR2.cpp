// The relation compiler over the decision's symbols and sorts: its case of
// binary relation expressions.
#include "Formula/RelationCompiler.hpp"

namespace tarn::formula {

template DecisionRelationCompiler::RelPtr DecisionRelationCompiler::rr2Case(DecisionRelationCompiler::State&,
                                                                            const RR2_rel&) const;

}  // namespace tarn::formula
