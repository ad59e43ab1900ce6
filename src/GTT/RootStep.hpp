// Root-step transducers of a rule list over a sorted signature: the root pairs
// are the pairs (instance of lhs, instance of rhs) of every rule, every
// variable occurrence standing on its own for any ground term of its
// position's sort (so a rule contributes the product of the instances of its
// two sides).
//
//   RootStepState<F, S>        Left((rule number, sort)): interface state;
//                              Right(Left(t)) / Right(Right(t)): annotated
//                              subterm t of a left / right side
//                              ordered: interface states by number, then
//                              sort; then left-side terms, then right-side
//                              terms
//   ruleSorts(decls, sigSorts, lhs, rhs)   the sorts a rule is given
//   rootStepGTT()              builder: (signature, rules) -> GTT over
//                              RootStepState, both sides normalised
//   LinkedState<F, S>          Left(t) / Right(t): annotated terms of the left
//                              / right automaton
//   ruleLinks(decls, sigSorts, rules)
//   linkedRootStepGTT()        builder of the second construction: term
//                              automata of the sides, joined by one epsilon
//                              link per rule (and sort) from the left side's
//                              term to the right side's
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GTT/Pairs.hpp"
#include "GTT/Transform.hpp"
#include "GTT/Type.hpp"
#include "TA/NormalForm.hpp"
#include "TA/Normalize.hpp"
#include "TA/Term.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::gtt {

template <class F, class S>
using SortedTerm = util::Term<F, S>;

template <class S>
using RuleSortState = std::pair<std::int64_t, S>;

template <class F, class S>
using RootStepState = ta::TaggedState<RuleSortState<S>, ta::TaggedState<SortedTerm<F, S>, SortedTerm<F, S>>>;

// Symbol -> (argument sorts, result sort), the last declaration winning.
template <class F, class S>
using DeclarationMap = std::map<F, std::pair<std::vector<S>, S>, std::less<>>;

template <class F, class S>
DeclarationMap<F, S> declarationMap(const util::SortedSignature<F, S>& sig);

// The root sort of lhs when it is an application, else that of rhs when it
// is one, else every sort of the signature.
template <class F, class S, class V>
std::vector<S> ruleSorts(const DeclarationMap<F, S>& decls, const std::vector<S>& sigSorts, const util::Term<F, V>& lhs,
                         const util::Term<F, V>& rhs);

class RootStepBuilder {
 public:
  template <class F, class S, class V>
  GTT<F, RootStepState<F, S>> operator()(const util::SortedSignature<F, S>& sig,
                                         const std::vector<util::Rule<F, V>>& rules) const;
};

inline RootStepBuilder rootStepGTT() { return {}; }

template <class F, class S>
using LinkedState = ta::TaggedState<SortedTerm<F, S>, SortedTerm<F, S>>;

// Per rule, in order: from the left state of its annotated lhs to the right
// state of its annotated rhs, a variable side standing for the sort of the
// other side's root; a rule with two variable sides links Var s to Var s
// for every sort s of the signature.
template <class F, class S, class V>
std::vector<ta::EpsilonTransition<LinkedState<F, S>>> ruleLinks(const util::SortedSignature<F, S>& sig,
                                                                const DeclarationMap<F, S>& decls,
                                                                const std::vector<S>& sigSorts,
                                                                const std::vector<util::Rule<F, V>>& rules);

class LinkedRootStepBuilder {
 public:
  template <class F, class S, class V>
  GTT<F, LinkedState<F, S>> operator()(const util::SortedSignature<F, S>& sig,
                                       const std::vector<util::Rule<F, V>>& rules) const;
};

inline LinkedRootStepBuilder linkedRootStepGTT() { return {}; }

// Built once, in the library (GTT/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_GTT_ROOTSTEP
#include "GTT/instances.inc"

}  // namespace tarn::gtt
