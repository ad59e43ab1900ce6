// The automaton algorithms over the tuple symbols of the decision's relations
// (TupleSymbol<util::DecisionSymbol>), as the formula compilers call them:
// built once, in the library (RRn/instances.cpp and
// RRn/Difference-instances.cpp, from RRn/instances.inc), where the relation
// types are known.
#pragma once

#include <functional>

#include "RRn/Internal.hpp"
#include "RRn/Type.hpp"
#include "TA/Collapse.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product.hpp"
#include "TA/ProductiveProduct.hpp"
#include "TA/Quotient.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber.hpp"
#include "TA/Subset.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Order.hpp"

namespace tarn::rrn {

// The symbols of the decision's relation automata.
using DecisionTuple = TupleSymbol<util::DecisionSymbol>;

}  // namespace tarn::rrn

namespace tarn::ta {

#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_TUPLE_AUTOMATA
#define TARN_RRN_TUPLE_SUBSET
#include "RRn/instances.inc"

}  // namespace tarn::ta
