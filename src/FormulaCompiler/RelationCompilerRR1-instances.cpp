// The relation compiler over the decision's symbols and sorts: its entries
// and helpers, and its case of unary relation expressions.
#include "FormulaCompiler/RelationCompiler-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_RELATION_ENTRIES
#define TARN_RELATION_RR1
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
