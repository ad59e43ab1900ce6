// The formula compiler over the decision's symbols and sorts, built once.
#include "FormulaCompiler/FormulaCompiler.hpp"

namespace tarn::formula {

template class FormulaCompiler<DecisionSymbol, UnitSort, std::string>;
template Relation<DecisionSymbol, UnitSort> universeRRn(const Signature<DecisionSymbol, UnitSort>&, Int, std::less<>,
                                                        std::less<>);
template std::pair<std::vector<Relation<DecisionSymbol, UnitSort>>, VarSet> alignVars(
    const std::vector<CompiledFormula<DecisionSymbol, UnitSort>>&, std::less<>, std::less<>);
template Signature<DecisionSymbol, UnitSort> addFreshConstantsChain(const Signature<DecisionSymbol, UnitSort>&,
                                                                    const std::vector<Int>&,
                                                                    const ConstantSupply<DecisionSymbol, UnitSort>&,
                                                                    std::less<>, std::less<>);
template bool decideNormalForm(const FormulaCompiler<DecisionSymbol, UnitSort, std::string>&,
                               const ConstantSupply<DecisionSymbol, UnitSort>&, Formula, std::less<>, std::less<>);
template bool decideClosedParts(const FormulaCompiler<DecisionSymbol, UnitSort, std::string>&,
                                const ConstantSupply<DecisionSymbol, UnitSort>&, const ClosedParts&, OperandOrder*,
                                std::less<>, std::less<>);

}  // namespace tarn::formula
