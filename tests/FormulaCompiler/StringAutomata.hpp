// The types of the automata algorithms built over strings for the compiler
// tests (StringAutomata*.cpp): the same lists as the library builds for the
// decision's symbols (TA/, GTT/ and RRn/instances.inc), over strings, and the
// renumbering of the intersection with a lifted relation. The
// list is split by area, and the subset construction kept apart, so that a
// change to one body rebuilds only the part that builds it; the other test
// units of this area see the declarations only.
#pragma once

#include <functional>
#include <string>

#include "RRn/Internal.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Type.hpp"
#include "TA/Type.hpp"
#include "Util/Signature.hpp"

namespace tarn::testing::strings {

using Str = std::string;
using Id = ta::StateId;
using Less = std::less<>;
using Sig = util::SortedSignature<Str, Str>;
using Tuple = rrn::TupleSymbol<Str>;
using Padded = rrn::PaddedPairState<Id, Id>;
using Lifted = rrn::LiftedState<Padded>;

}  // namespace tarn::testing::strings
