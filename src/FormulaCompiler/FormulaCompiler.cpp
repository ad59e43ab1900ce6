// The formula compiler over the decision's symbols and sorts, built once.
#include "FormulaCompiler/FormulaCompiler.hpp"

namespace tarn::formula {

// Instantiating the class also covers its private members, but not its member templates such as
// combine, which are instantiated only where a body uses them.
template class FormulaCompiler<DecisionSymbol, UnitSort, std::string>;
// Free function templates are not covered by the class instantiation, so they are named one by
// one.
template Relation<DecisionSymbol, UnitSort> universeRRn(const Signature<DecisionSymbol, UnitSort>&, Int);
template std::pair<std::vector<Relation<DecisionSymbol, UnitSort>>, VarSet> alignVars(
    const std::vector<CompiledFormula<DecisionSymbol, UnitSort>>&);
// addFreshConstants needs no entry: its body is in the header and forwards here, n = 3 becoming
// counts {3}, while n <= 0 returns sig unchanged.
template Signature<DecisionSymbol, UnitSort> addFreshConstantsChain(const Signature<DecisionSymbol, UnitSort>&,
                                                                    const std::vector<Int>&,
                                                                    const ConstantSupply<DecisionSymbol, UnitSort>&);
// The std::string argument has to match the class instantiation above, since the compiler is
// passed in by reference.
template bool decideNormalForm(const FormulaCompiler<DecisionSymbol, UnitSort, std::string>&,
                               const ConstantSupply<DecisionSymbol, UnitSort>&, Formula);
template bool decideClosedParts(const FormulaCompiler<DecisionSymbol, UnitSort, std::string>&,
                                const ConstantSupply<DecisionSymbol, UnitSort>&, const ClosedParts&, OperandOrder*);

}  // namespace tarn::formula
