// The compositions of transducers over the decision's symbols, built once for
// the library (GTT/instances.inc); apart from GTT/instances.cpp so that a
// change to them rebuilds this unit alone.
#include "GTT/Compose-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::gtt {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_GTT_COMPOSE
#include "GTT/instances.inc"

}  // namespace tarn::gtt
