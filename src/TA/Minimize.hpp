// Minimisation by partition refinement over the state numbers -1..n of the
// epsilon-collapsed automaton (-1 stands for the missing argument of a
// nullary transition). The partition starts as [{-1}, finals, others] and a
// pass replaces each block by the two halves of its first split, until a pass
// splits nothing; states are then replaced by the positions of their blocks.
//
// A block D splits against a block B of the pass's starting partition:
//   - at an epsilon transition (a, b) with b in D and a in B: the states of D
//     reached through epsilons from B against the rest;
//   - at an argument context c (a transition with one argument position cut
//     out, the other argument states kept as they are) taken from an entry
//     (x, c, t) with t in D and x in B: the states of D reached, through
//     epsilons after the step, by a transition with context c whose cut
//     argument is reached through epsilons from B, against the rest.
// Epsilon candidates come first (in epsilon-list order), then the entries in
// ascending order.
//
//   minimize(ta)         -> TA over class numbers, normalised; classes are
//                           not renumbered (class 0 is the placeholder's)
//
// State numbers must be non-negative.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "TA/Collapse.hpp"
#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"
#include "Util/Trancl.hpp"

namespace tarn::ta {

template <class F>
TA<F, StateId> minimize(const TA<F, StateId>& input);

}  // namespace tarn::ta
