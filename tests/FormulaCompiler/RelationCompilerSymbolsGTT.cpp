// The relation compiler over strings, built once for the tests: its case of
// transducer expressions.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"

namespace tarn::formula {

template StringRelationCompiler::GttPtr StringRelationCompiler::gttCase(StringRelationCompiler::State&,
                                                                        const GTT_rel&) const;

}  // namespace tarn::formula
