// The formula compiler over the decision's symbols and sorts, built once.
#include "FormulaCompiler/FormulaCompiler-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_FORMULA_COMPILER
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
