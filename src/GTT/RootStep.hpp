// Root-step transducers of a rule list over a sorted signature: the root pairs
// are the pairs (instance of lhs, instance of rhs) of every rule, every
// variable occurrence standing on its own for any ground term of its
// position's sort (so a rule contributes the product of the instances of its
// two sides).
//
//   RootStepState<F, S>        Left((rule number, sort)): interface state;
//                              Right(Left(t)) / Right(Right(t)): annotated
//                              subterm t of a left / right side
//   RootStepStateLess<CmpS, CmpF>   interface states by number, then sort;
//                              then left-side terms, then right-side terms
//   ruleSorts(decls, sigSorts, lhs, rhs)   the sorts a rule is given
//   rootStepGTT(cmpS, cmpF)    builder: (signature, rules) -> GTT over
//                              RootStepState, both sides normalised
//   LinkedState<F, S>          Left(t) / Right(t): annotated terms of the left
//                              / right automaton
//   ruleLinks(decls, sigSorts, rules, cmpF)
//   linkedRootStepGTT(cmpS, cmpF)   builder of the second construction: term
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

template <class CmpS = std::less<>, class CmpF = std::less<>>
using RootStepStateLess =
    ta::TaggedStateLess<PairLess<std::less<>, CmpS>,
                        ta::TaggedStateLess<ta::PatternLess<CmpF, CmpS>, ta::PatternLess<CmpF, CmpS>>>;

template <class CmpS = std::less<>, class CmpF = std::less<>>
RootStepStateLess<CmpS, CmpF> rootStepStateLess(CmpS cmpS = {}, CmpF cmpF = {}) {
  const ta::PatternLess<CmpF, CmpS> terms{cmpF, cmpS};
  return {PairLess<std::less<>, CmpS>{{}, cmpS}, {terms, terms}};
}

// Symbol -> (argument sorts, result sort), the last declaration winning.
template <class F, class S, class CmpF = std::less<>>
using DeclarationMap = std::map<F, std::pair<std::vector<S>, S>, CmpF>;

template <class CmpF = std::less<>, class F, class S>
DeclarationMap<F, S, CmpF> declarationMap(const util::SortedSignature<F, S>& sig, CmpF cmpF = {});

// The root sort of lhs when it is an application, else that of rhs when it
// is one, else every sort of the signature.
template <class F, class S, class V, class CmpF>
std::vector<S> ruleSorts(const DeclarationMap<F, S, CmpF>& decls, const std::vector<S>& sigSorts,
                         const util::Term<F, V>& lhs, const util::Term<F, V>& rhs);

template <class CmpS = std::less<>, class CmpF = std::less<>>
class RootStepBuilder {
 public:
  RootStepBuilder(CmpS cmpS = {}, CmpF cmpF = {}) : cmpS_(cmpS), cmpF_(cmpF), order_(rootStepStateLess(cmpS, cmpF)) {}

  const RootStepStateLess<CmpS, CmpF>& order() const { return order_; }

  template <class F, class S, class V>
  GTT<F, RootStepState<F, S>> operator()(const util::SortedSignature<F, S>& sig,
                                         const std::vector<util::Rule<F, V>>& rules) const;

 private:
  CmpS cmpS_;
  CmpF cmpF_;
  RootStepStateLess<CmpS, CmpF> order_;
};

template <class CmpS = std::less<>, class CmpF = std::less<>>
RootStepBuilder<CmpS, CmpF> rootStepGTT(CmpS cmpS = {}, CmpF cmpF = {}) {
  return RootStepBuilder<CmpS, CmpF>(cmpS, cmpF);
}

template <class F, class S>
using LinkedState = ta::TaggedState<SortedTerm<F, S>, SortedTerm<F, S>>;

template <class CmpS = std::less<>, class CmpF = std::less<>>
using LinkedStateLess = ta::TaggedStateLess<ta::PatternLess<CmpF, CmpS>, ta::PatternLess<CmpF, CmpS>>;

// Per rule, in order: from the left state of its annotated lhs to the right
// state of its annotated rhs, a variable side standing for the sort of the
// other side's root; a rule with two variable sides links Var s to Var s
// for every sort s of the signature.
template <class F, class S, class V, class CmpF>
std::vector<ta::EpsilonTransition<LinkedState<F, S>>> ruleLinks(const util::SortedSignature<F, S>& sig,
                                                                const DeclarationMap<F, S, CmpF>& decls,
                                                                const std::vector<S>& sigSorts,
                                                                const std::vector<util::Rule<F, V>>& rules);

template <class CmpS = std::less<>, class CmpF = std::less<>>
class LinkedRootStepBuilder {
 public:
  LinkedRootStepBuilder(CmpS cmpS = {}, CmpF cmpF = {})
      : cmpS_(cmpS),
        cmpF_(cmpF),
        order_{ta::PatternLess<CmpF, CmpS>{cmpF, cmpS}, ta::PatternLess<CmpF, CmpS>{cmpF, cmpS}} {}

  const LinkedStateLess<CmpS, CmpF>& order() const { return order_; }

  template <class F, class S, class V>
  GTT<F, LinkedState<F, S>> operator()(const util::SortedSignature<F, S>& sig,
                                       const std::vector<util::Rule<F, V>>& rules) const;

 private:
  CmpS cmpS_;
  CmpF cmpF_;
  LinkedStateLess<CmpS, CmpF> order_;
};

template <class CmpS = std::less<>, class CmpF = std::less<>>
LinkedRootStepBuilder<CmpS, CmpF> linkedRootStepGTT(CmpS cmpS = {}, CmpF cmpF = {}) {
  return LinkedRootStepBuilder<CmpS, CmpF>(cmpS, cmpF);
}

// Built once, in the library (GTT/Instances.cpp).
extern template GTT<util::DecisionSymbol, RootStepState<util::DecisionSymbol, util::UnitSort>> RootStepBuilder<
    std::less<>, std::less<>>::operator()(const util::SortedSignature<util::DecisionSymbol, util::UnitSort>&,
                                          const std::vector<util::Rule<util::DecisionSymbol, std::string>>&) const;
extern template GTT<util::DecisionSymbol, ta::StateId> renumberGTT(
    const GTT<util::DecisionSymbol, RootStepState<util::DecisionSymbol, util::UnitSort>>&,
    RootStepStateLess<std::less<>, std::less<>>);

}  // namespace tarn::gtt
