// The relation compiler over the decision's symbols and sorts: its case of
// unary relation expressions.
#include "FormulaCompiler/RelationCompiler.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_RELATION_RR1
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
