// The transducer constructions over strings (StringAutomata.hpp), except the
// compositions (StringAutomataCompose.cpp): the library's list
// (GTT/instances.inc) over strings.
#include "FormulaCompiler/StringAutomata.hpp"

#include <string>
#include <vector>

#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "GTT/Transform-inl.hpp"
#include "Util/Term.hpp"

namespace tarn::gtt {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F std::string
#define TARN_S std::string
#define TARN_GTT_TRANSFORM
#define TARN_GTT_TRANCL
#define TARN_GTT_ROOTSTEP
#include "GTT/instances.inc"

}  // namespace tarn::gtt
