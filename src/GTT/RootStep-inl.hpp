// The bodies of GTT/RootStep.hpp.
#pragma once

#include "GTT/RootStep.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GTT/Pairs-inl.hpp"
#include "TA/NormalForm-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Term-inl.hpp"
#include "TA/Union-inl.hpp"

namespace tarn::gtt {

// Turns a rule list over a sorted signature into transducers whose root pairs join an instance of
// a rule's left side to one of its right side. A symbol table drawn from the signature tells which
// sort a variable side takes from the opposite root. The first builder lets the two sides of a
// rule meet in a root state of their own; the second keeps the states of the sides apart and joins
// them by epsilon links stored in the left automaton.
template <class F, class S>
DeclarationMap<F, S> declarationMap(const util::SortedSignature<F, S>& sig) {
  DeclarationMap<F, S> m;
  for (auto& [f, decl] : util::signatureEntries(sig)) m.insert_or_assign(std::move(f), std::move(decl));
  return m;
}

namespace detail {

// The reference points into decls, so the map must outlive it. The operation name only heads the
// error message; util::fatal must not return, since the iterator is dereferenced next.
template <class F, class S>
const S& resultSort(const DeclarationMap<F, S>& decls, const F& f, const char* operation) {
  const auto it = decls.find(f);
  if (it == decls.end()) util::fatal(std::string(operation) + ": symbol not declared in the signature");
  return it->second.second;
}

}  // namespace detail

// Reads sigSorts only when both sides are variables, so a caller may leave it empty for other
// rules.
template <class F, class S, class V>
std::vector<S> ruleSorts(const DeclarationMap<F, S>& decls, const std::vector<S>& sigSorts, const util::Term<F, V>& lhs,
                         const util::Term<F, V>& rhs) {
  if (lhs.isFun()) return {detail::resultSort(decls, lhs.symbol(), "rootStepGTT")};
  if (rhs.isFun()) return {detail::resultSort(decls, rhs.symbol(), "rootStepGTT")};
  return sigSorts;
}

template <class F, class S, class V>
std::vector<ta::EpsilonTransition<LinkedState<F, S>>> ruleLinks(const util::SortedSignature<F, S>& sig,
                                                                const DeclarationMap<F, S>& decls,
                                                                const std::vector<S>& sigSorts,
                                                                const std::vector<util::Rule<F, V>>& rules) {
  using St = LinkedState<F, S>;
  using T = SortedTerm<F, S>;
  std::vector<ta::EpsilonTransition<St>> out;
  for (const auto& r : rules) {
    if (r.lhs.isFun()) {
      // A bare variable carries no sort, so it borrows the result sort of the opposite root: with
      // f : s -> s, the rule f(x) -> x links Left(f(Var s)) to Right(Var s).
      T to = r.rhs.isVar() ? T::Var(detail::resultSort(decls, r.lhs.symbol(), "linkedRootStepGTT"))
                           : ta::annotateSorts(sig, r.rhs);
      out.push_back({St::Left(ta::annotateSorts(sig, r.lhs)), St::Right(std::move(to))});
    } else if (r.rhs.isFun()) {
      out.push_back({St::Left(T::Var(detail::resultSort(decls, r.rhs.symbol(), "linkedRootStepGTT"))),
                     St::Right(ta::annotateSorts(sig, r.rhs))});
    } else {
      // Each link keeps one sort on both ends; a link between different sorts would pair terms
      // that no instance of the rule relates.
      for (const S& s : sigSorts) out.push_back({St::Left(T::Var(s)), St::Right(T::Var(s))});
    }
  }
  return out;
}

template <class F, class S, class V>
GTT<F, RootStepState<F, S>> RootStepBuilder::operator()(const util::SortedSignature<F, S>& sig,
                                                        const std::vector<util::Rule<F, V>>& rules) const {
  using St = RootStepState<F, S>;
  using Inner = ta::TaggedState<SortedTerm<F, S>, SortedTerm<F, S>>;
  const auto decls = declarationMap(sig);
  std::vector<S> sigSorts;
  // The signature's sorts matter only to a rule between two variables, so they are collected once,
  // at the first such rule.
  for (const auto& r : rules)
    if (r.lhs.isVar() && r.rhs.isVar()) {
      sigSorts = util::signatureSorts(sig);
      break;
    }
  const auto id = [](const F& f) -> const F& { return f; };
  std::vector<ta::TA<F, St>> lefts, rights;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const auto& rule = rules[i];
    for (const S& s : ruleSorts(decls, sigSorts, rule.lhs, rule.rhs)) {
      // The rule number keeps roots apart: rules 0 and 1 of sort s get (0, s) and (1, s). With one
      // shared root, the left side of rule 0 would also pair with the right side of rule 1.
      const St root = St::Left(RuleSortState<S>{static_cast<std::int64_t>(i), s});
      // An empty term state becomes the root, the same value on both sides, while subterm states
      // get a tag that differs by side. The two automata therefore meet in root states alone, even
      // when both contain an equal subterm.
      lefts.push_back(ta::mapTA(
          id, [&](const ta::TermState<F, S>& q) { return q ? St::Right(Inner::Left(*q)) : root; },
          ta::termTA(sig, s, rule.lhs)));
      rights.push_back(ta::mapTA(
          id, [&](const ta::TermState<F, S>& q) { return q ? St::Right(Inner::Right(*q)) : root; },
          ta::termTA(sig, s, rule.rhs)));
    }
  }
  return {ta::normalizeTA(ta::concatTA(lefts)), ta::normalizeTA(ta::concatTA(rights))};
}

template <class F, class S, class V>
GTT<F, LinkedState<F, S>> LinkedRootStepBuilder::operator()(const util::SortedSignature<F, S>& sig,
                                                            const std::vector<util::Rule<F, V>>& rules) const {
  using St = LinkedState<F, S>;
  const auto id = [](const F& f) -> const F& { return f; };
  const auto left = [](const SortedTerm<F, S>& t) { return St::Left(t); };
  const auto right = [](const SortedTerm<F, S>& t) { return St::Right(t); };
  std::vector<ta::TA<F, St>> lefts, rights;
  for (const auto& r : rules) {
    rights.push_back(ta::mapTA(id, right, ta::subtermTA(sig, r.rhs)));
    lefts.push_back(ta::mapTA(id, left, ta::subtermTA(sig, r.lhs)));
  }
  ta::TA<F, St> l = ta::normalizeTA(ta::concatTA(lefts));
  // The assignment replaces the whole epsilon list of l, so anything put there earlier is lost.
  // Coming after normalisation, the links stay in rule order with repeats kept. Their targets are
  // Right states, which is where the left side meets the right one.
  l.eps = ruleLinks(sig, declarationMap(sig), util::signatureSorts(sig), rules);
  return {std::move(l), ta::normalizeTA(ta::concatTA(rights))};
}

}  // namespace tarn::gtt
