// The relation compiler over strings, built once for the tests (declared in
// FormulaCompilerSymbols.hpp): its entries, helpers and unary case here, its other
// cases in RelationCompilerSymbolsGTT.cpp and RelationCompilerSymbolsRR2.cpp,
// so that the parts build side by side.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"

namespace tarn::formula {

template StringRelationCompiler::GttPtr StringRelationCompiler::compileGTT(StringRelationCompiler::State&,
                                                                           const GTT_rel&) const;
template StringRelationCompiler::RelPtr StringRelationCompiler::compileRR1(StringRelationCompiler::State&,
                                                                           const RR1_rel&) const;
template StringRelationCompiler::RelPtr StringRelationCompiler::compileRR2(StringRelationCompiler::State&,
                                                                           const RR2_rel&) const;
template StringRelationCompiler::RelPtr StringRelationCompiler::rr1Case(StringRelationCompiler::State&,
                                                                        const RR1_rel&) const;
template std::vector<util::SRule> selectTrs(const std::vector<std::vector<util::SRule>>&, const std::vector<Trs>&);
template Relation<std::string, std::string> minimizeRRn(Relation<std::string, std::string>);

}  // namespace tarn::formula
