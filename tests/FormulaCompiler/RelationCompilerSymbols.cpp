// The relation compiler over strings, built once for the tests (declared in
// FormulaCompilerSymbols.hpp): its entries, helpers and unary case here, its other
// cases in RelationCompilerSymbolsGTT.cpp and RelationCompilerSymbolsRR2.cpp,
// so that the parts build side by side.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/RelationCompiler-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_RELATION_ENTRIES
#define TARN_RELATION_RR1
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
