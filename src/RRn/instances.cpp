// The relation operations over the decision's symbols and sorts
// (Util/DecisionSymbol.hpp), and the automaton algorithms over their tuple
// symbols, built once for the library (RRn/instances.inc); the headers (and
// RRn/TupleAutomata.hpp) declare them. Other instantiations are built where
// they are used, from the bodies in the -inl.hpp headers. Those that need the
// subset construction are in RRn/Difference-instances.cpp, the operations of
// RRn/Lift.hpp in RRn/Lift-instances.cpp and the composition in
// RRn/Compose-instances.cpp, so that a change to one of them rebuilds only
// that unit here.
#include <cstdint>
#include <vector>

#include "RRn/GTT-inl.hpp"
#include "RRn/Parallel-inl.hpp"
#include "RRn/Project-inl.hpp"
#include "RRn/TupleAutomata.hpp"
#include "TA/Collapse-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"

namespace tarn::ta {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_TUPLE_AUTOMATA
#include "RRn/instances.inc"

}  // namespace tarn::ta

namespace tarn::rrn {

#define TARN_INSTANCE(...) template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_PARALLEL
#define TARN_RRN_PROJECT
#define TARN_RRN_GTT
#include "RRn/instances.inc"

}  // namespace tarn::rrn
