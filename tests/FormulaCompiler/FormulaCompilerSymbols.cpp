// The formula compiler over strings, built once for the tests (declared in
// FormulaCompilerSymbols.hpp); the relation compiler is in RelationCompilerSymbols*.cpp.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"

namespace tarn::formula {

template class FormulaCompiler<std::string, std::string, std::string>;
template Relation<std::string, std::string> universeRRn(const Signature<std::string, std::string>&, Int);
template std::pair<std::vector<Relation<std::string, std::string>>, VarSet> alignVars(
    const std::vector<CompiledFormula<std::string, std::string>>&);
template Signature<std::string, std::string> addFreshConstantsChain(const Signature<std::string, std::string>&,
                                                                    const std::vector<Int>&,
                                                                    const ConstantSupply<std::string, std::string>&);
template bool decideNormalForm(const FormulaCompiler<std::string, std::string, std::string>&,
                               const ConstantSupply<std::string, std::string>&, Formula);
template bool decideClosedParts(const FormulaCompiler<std::string, std::string, std::string>&,
                                const ConstantSupply<std::string, std::string>&, const ClosedParts&, OperandOrder*);

}  // namespace tarn::formula
