// The decision of closed formulas over the decision's symbols and sorts, built
// once; apart from FormulaCompiler-instances.cpp so that a change to the walk
// rebuilds this unit alone.
#include "FormulaCompiler/ClosedPartsWalk-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_CLOSED_PARTS_WALK
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
