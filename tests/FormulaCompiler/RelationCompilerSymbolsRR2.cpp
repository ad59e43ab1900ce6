// The relation compiler over strings, built once for the tests: its case of
// binary relation expressions.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"

namespace tarn::formula {

template StringRelationCompiler::RelPtr StringRelationCompiler::rr2Case(StringRelationCompiler::State&,
                                                                        const RR2_rel&) const;

}  // namespace tarn::formula
