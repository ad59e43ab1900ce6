// The decision of closed formulas over strings, built once for the tests
// (declared in FormulaCompilerSymbols.hpp).
#include "FormulaCompiler/ClosedPartsWalk-inl.hpp"
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_CLOSED_PARTS_WALK
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
