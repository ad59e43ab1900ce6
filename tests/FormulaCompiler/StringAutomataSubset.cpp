// The subset construction over the relations' tuple symbols, and the
// difference of relations over strings (StringAutomata.hpp): the library's
// list (RRn/instances.inc) over strings.
#include "FormulaCompiler/StringAutomata.hpp"

#include <string>

#include "RRn/Difference-inl.hpp"
#include "TA/Subset-inl.hpp"

namespace tarn::ta {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_RRN_TUPLE_SUBSET
#include "RRn/instances.inc"

}  // namespace tarn::ta

namespace tarn::rrn {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_RRN_DIFFERENCE
#include "RRn/instances.inc"

}  // namespace tarn::rrn
