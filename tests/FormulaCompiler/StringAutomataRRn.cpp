// The relation operations over strings (StringAutomata.hpp), except the
// difference: the library's list (RRn/instances.inc) over strings.
#include "FormulaCompiler/StringAutomata.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "GTT/Type.hpp"
#include "RRn/Compose-inl.hpp"
#include "RRn/GTT-inl.hpp"
#include "RRn/Lift-inl.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Project-inl.hpp"

namespace tarn::rrn {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_RRN_LIFT
#define TARN_RRN_LIFTED_INTERSECT
#define TARN_RRN_PARALLEL
#define TARN_RRN_PROJECT
#define TARN_RRN_GTT
#define TARN_RRN_COMPOSE
#include "RRn/instances.inc"

}  // namespace tarn::rrn
