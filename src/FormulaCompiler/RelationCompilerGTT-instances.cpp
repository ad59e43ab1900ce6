// The relation compiler over the decision's symbols and sorts: its case of
// transducer expressions.
#include "FormulaCompiler/RelationCompiler-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_RELATION_GTT
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
