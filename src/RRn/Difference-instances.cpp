// The difference of relations and the inclusion of automata over the
// decision's tuple symbols, built once for the library (RRn/instances.inc);
// apart from RRn/instances.cpp because they alone need the subset
// construction.
#include "RRn/Difference-inl.hpp"
#include "RRn/TupleAutomata.hpp"
#include "TA/Subset-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace tarn::ta {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_TUPLE_SUBSET
#include "RRn/instances.inc"

}  // namespace tarn::ta

namespace tarn::rrn {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_DIFFERENCE
#include "RRn/instances.inc"

}  // namespace tarn::rrn
