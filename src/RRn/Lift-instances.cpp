// The operations of RRn/Lift.hpp over the decision's symbols and sorts,
// built once for the library (RRn/instances.inc); apart from
// RRn/instances.cpp so that a change to their bodies rebuilds this unit alone.
#include <vector>

#include "RRn/Lift-inl.hpp"
#include "RRn/Parallel.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_LIFT
#define TARN_RRN_LIFTED_INTERSECT
#include "RRn/instances.inc"

}  // namespace tarn::rrn
