// The formula compiler over strings, built once for the tests (declared in
// FormulaCompilerSymbols.hpp); the relation compiler is in RelationCompilerSymbols*.cpp,
// the decision of closed formulas in ClosedPartsWalkSymbols.cpp.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/FormulaCompiler-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_FORMULA_COMPILER
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
