// The relation types over the decision's symbols and sorts for which the
// instantiation units of this area (Lift.cpp, Difference.cpp,
// Instances.cpp) build the operations.
#pragma once

#include <functional>

#include "RRn/Internal.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Type.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn::instances {

using util::DecisionSymbol;
using util::UnitSort;
using Id = ta::StateId;
using Less = std::less<>;
using Sig = util::SortedSignature<DecisionSymbol, UnitSort>;
template <class Q>
using Rel = RRn<DecisionSymbol, UnitSort, Q>;
using Padded = PaddedPairState<Id, Id>;
using Lifted = LiftedState<Padded>;

}  // namespace tarn::rrn::instances
