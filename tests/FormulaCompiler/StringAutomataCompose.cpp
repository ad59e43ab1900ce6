// The compositions of transducers over strings (StringAutomata.hpp): the
// library's list (GTT/instances.inc) over strings.
#include "FormulaCompiler/StringAutomata.hpp"

#include <string>

#include "GTT/Compose-inl.hpp"

namespace tarn::gtt {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_GTT_COMPOSE
#include "GTT/instances.inc"

}  // namespace tarn::gtt
