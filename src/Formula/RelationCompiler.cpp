// The relation compiler over the decision's symbols and sorts, built once:
// its entries and helpers here, its cases beside this file.
#include "Formula/RelationCompiler.hpp"

namespace tarn::formula {

template DecisionRelationCompiler::GttPtr DecisionRelationCompiler::compileGTT(DecisionRelationCompiler::State&,
                                                                               const GTT_rel&) const;
template DecisionRelationCompiler::RelPtr DecisionRelationCompiler::compileRR1(DecisionRelationCompiler::State&,
                                                                               const RR1_rel&) const;
template DecisionRelationCompiler::RelPtr DecisionRelationCompiler::compileRR2(DecisionRelationCompiler::State&,
                                                                               const RR2_rel&) const;
template std::vector<util::Rule<DecisionSymbol, std::string>> selectTrs(
    const std::vector<std::vector<util::Rule<DecisionSymbol, std::string>>>&, const std::vector<Trs>&, std::less<>,
    std::less<>);
template Relation<DecisionSymbol, UnitSort> minimizeRRn(Relation<DecisionSymbol, UnitSort>, std::less<>);

}  // namespace tarn::formula
