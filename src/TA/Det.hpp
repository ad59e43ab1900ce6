// Bottom-up subset construction over automata with StateId states.
//
//   MacroState                  ascending vector of distinct StateIds; ordered
//                               lexicographically (a proper prefix first, the
//                               empty macro state least)
//   SubsetStep<F>               the step of one automaton: for a symbol f and
//                               macro states [M1..Mn], the targets of the
//                               transitions (f, [q1..qn], q) with every qi in
//                               Mi, closed under epsilon transitions
//   subsetStates(ta)            the step of ta (its finals are not read)
//   MacroClosure(eps)(targets)  the targets sorted, each once, closed under
//                               the epsilon transitions eps
//   macroMeets(M, qs)           some state of qs lies in M
//   isFinalMacroState(ta, M)    some final state of ta lies in M
//   determinize(ta)             the reachable macro states as a deterministic
//                               automaton, normalised, without epsilons
//
// The step indexes the transitions by (symbol, arity) once, and each group
// by the state at each argument position; callers that apply it many times to
// one transition shape resolve the group once (group()) and apply it with
// apply(). An application visits only the candidates whose argument at the
// position with the smallest macro state lies in that macro state, and tests
// the other arguments by membership.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Saturate.hpp"
#include "Util/Set.hpp"
#include "Util/Trancl.hpp"

namespace tarn::ta {

using MacroState = std::vector<StateId>;

inline bool macroContains(const MacroState& m, StateId q) { return std::binary_search(m.begin(), m.end(), q); }

// Some state of qs lies in m.
bool macroMeets(const MacroState& m, const std::vector<StateId>& qs);

// The closure of macro states under the epsilon transitions of one automaton.
// Its table is built at construction: applying it never mutates it, so one
// closure serves several threads.
class MacroClosure {
 public:
  explicit MacroClosure(const std::vector<EpsilonTransition<StateId>>& eps);

  // The targets sorted, each once, with their epsilon successors added.
  MacroState operator()(MacroState hits) const;

 private:
  // Epsilon successors (each answer ascending, the state itself included);
  // absent without epsilon transitions.
  std::optional<util::ClosureSuccessors<StateId>> closures_;
};

// The step of one automaton (defined in TA/Det-inl.hpp).
template <class F>
class SubsetStep;

template <class F>
SubsetStep<F> subsetStates(const TA<F, StateId>& ta);

template <class F>
bool isFinalMacroState(const TA<F, StateId>& ta, const MacroState& m);

template <class F>
TA<F, MacroState> determinize(const TA<F, StateId>& ta);

}  // namespace tarn::ta
