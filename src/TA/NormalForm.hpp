// The automaton of the ground normal forms of a rule list over a sorted
// signature: it accepts the well-sorted ground terms in which no subterm is an
// instance of a left-hand side. Rule variables are anonymous: every occurrence
// stands for any term of the sort of its position (a non-linear left-hand
// side acts as its linearisation).
//
// States are sorted patterns (terms whose variables are sorts): Var s for
// every sort, and the closure under pairwise meets of the non-variable proper
// subterms of the left-hand sides, leaving out the patterns that are
// themselves instances of a left-hand side. A normal form reaches the most
// specific state it is an instance of; every state is final, and the
// automaton is deterministic.
//
//   normalFormTA(sig, rules)               -> TA over SortedTerm states,
//                                          ordered as terms are (Var before
//                                          Fun, Vars by sort, Funs by symbol,
//                                          then arguments, a proper prefix
//                                          first)
//   NormalFormPatterns                     the signature's tables and the
//                                          left-hand-side patterns, with the
//                                          pattern operations the automaton
//                                          is built from (TA/NormalForm-inl.hpp)
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TA/Renumber.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Saturate.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::ta {

template <class F, class S>
using SortedTerm = util::Term<F, S>;

template <class F, class S>
class NormalFormPatterns;

template <class F, class S, class V>
TA<F, SortedTerm<F, S>> normalFormTA(const util::SortedSignature<F, S>& sig,
                                     const std::vector<util::Rule<F, V>>& rules);

// Built once, in the library (TA/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_TA_NORMALFORM
#include "TA/instances.inc"

}  // namespace tarn::ta
