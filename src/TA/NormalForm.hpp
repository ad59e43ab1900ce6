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
//   normalFormTA(sig, rules, cmpF, cmpS)   -> TA over SortedTerm states
//   PatternLess<CmpF, CmpS>                the state order (Var before Fun,
//                                          Vars by sort, Funs by symbol, then
//                                          arguments, a proper prefix first)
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

template <class CmpF = std::less<>, class CmpS = std::less<>>
struct PatternLess {
  [[no_unique_address]] CmpF cmpF{};
  [[no_unique_address]] CmpS cmpS{};
  template <class F, class S>
  std::weak_ordering compare(const util::Term<F, S>& a, const util::Term<F, S>& b) const {
    return util::compareTerms(a, b, [this](const util::Term<F, S>& x, const util::Term<F, S>& y) {
      if (x.isVar() != y.isVar()) return x.isVar() ? std::weak_ordering::less : std::weak_ordering::greater;
      if (x.isVar()) return util::compareUnder(cmpS, x.var(), y.var());
      return util::compareUnder(cmpF, x.symbol(), y.symbol());
    });
  }
  template <class F, class S>
  bool operator()(const util::Term<F, S>& a, const util::Term<F, S>& b) const {
    return compare(a, b) < 0;
  }
};

template <class F, class S, class CmpF = std::less<>, class CmpS = std::less<>>
class NormalFormPatterns;

template <class CmpF = std::less<>, class CmpS = std::less<>, class F, class S, class V>
TA<F, SortedTerm<F, S>> normalFormTA(const util::SortedSignature<F, S>& sig, const std::vector<util::Rule<F, V>>& rules,
                                     CmpF cmpF = {}, CmpS cmpS = {});

// Built once, in the library (TA/Instances.cpp).
extern template TA<util::DecisionSymbol, SortedTerm<util::DecisionSymbol, util::UnitSort>> normalFormTA(
    const util::SortedSignature<util::DecisionSymbol, util::UnitSort>&,
    const std::vector<util::Rule<util::DecisionSymbol, std::string>>&, std::less<>, std::less<>);
extern template TA<util::DecisionSymbol, StateId> renumberStates(
    const TA<util::DecisionSymbol, SortedTerm<util::DecisionSymbol, util::UnitSort>>&,
    PatternLess<std::less<>, std::less<>>);

}  // namespace tarn::ta
