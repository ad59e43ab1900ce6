// The transducer constructions over the decision's symbols and sorts
// (Util/DecisionSymbol.hpp), built once for the library (GTT/instances.inc);
// each header declares them. Other instantiations are built where they are
// used, from the bodies in the -inl.hpp headers. The compositions are built
// in GTT/Compose-instances.cpp.
#include <string>
#include <vector>

#include "GTT/RootStep-inl.hpp"
#include "GTT/Trancl-inl.hpp"
#include "GTT/Transform-inl.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::gtt {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_GTT_TRANSFORM
#define TARN_GTT_TRANCL
#define TARN_GTT_ROOTSTEP
#include "GTT/instances.inc"

}  // namespace tarn::gtt
