// The relation compiler over the decision's symbols and sorts: its case of
// binary relation expressions. The renumbering of the intersection with a
// lifted relation is built here, the library's automata algorithms knowing
// nothing of the compiler's lifted pairs.
#include "FormulaCompiler/RelationCompiler-inl.hpp"
#include "TA/Renumber-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_RELATION_RR2
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
