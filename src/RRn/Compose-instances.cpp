// The composition of relations over the decision's symbols and sorts, built
// once for the library (RRn/instances.inc); apart from RRn/instances.cpp so
// that a change to it rebuilds only this unit.
#include "RRn/Compose-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::rrn {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_COMPOSE
#include "RRn/instances.inc"

}  // namespace tarn::rrn
