// The relation compiler over strings, built once for the tests: its case of
// transducer expressions.
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/RelationCompiler-inl.hpp"

namespace tarn::formula {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_RELATION_GTT
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
