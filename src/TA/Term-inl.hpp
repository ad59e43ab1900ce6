// The bodies of TA/Term.hpp.
#pragma once

#include "TA/Term.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tarn::ta {

template <class F, class S>
std::vector<Transition<F, AnnotatedTerm<F, S>>> sortTransitions(const util::SortedSignature<F, S>& sig) {
  using T = AnnotatedTerm<F, S>;
  std::vector<Transition<F, T>> out;
  out.reserve(sig.size());
  for (const auto& d : sig) {
    std::vector<T> args;
    args.reserve(d.argSorts.size());
    for (const S& s : d.argSorts) args.push_back(T::Var(s));
    out.push_back(Transition<F, T>{d.symbol, std::move(args), T::Var(d.resultSort)});
  }
  return out;
}

template <class F, class S>
std::vector<Transition<F, AnnotatedTerm<F, S>>> subtermTransitions(const util::SortedSignature<F, S>& sig,
                                                                   const std::vector<AnnotatedTerm<F, S>>& ts) {
  using T = AnnotatedTerm<F, S>;
  std::vector<Transition<F, T>> out;
  std::optional<std::vector<Transition<F, T>>> sorts;
  for (const T& t : ts) {
    if (t.isFun()) {
      out.push_back(Transition<F, T>{t.symbol(), t.args(), t});
    } else {
      if (!sorts) sorts = sortTransitions(sig);
      out.insert(out.end(), sorts->begin(), sorts->end());
    }
  }
  return out;
}

namespace termta_detail {

template <class F, class S>
using DeclarationMap = std::map<F, std::pair<std::vector<S>, S>, std::less<>>;

template <class F, class S>
DeclarationMap<F, S> declarationMap(const util::SortedSignature<F, S>& sig) {
  DeclarationMap<F, S> m;
  for (auto& [f, decl] : util::signatureEntries(sig)) m.insert_or_assign(f, decl);
  return m;
}

template <class F, class S, class V>
AnnotatedTerm<F, S> annotateArgs(const DeclarationMap<F, S>& decls, const util::Term<F, V>& t) {
  if (t.args().empty()) return AnnotatedTerm<F, S>::Fun(t.symbol());
  auto it = decls.find(t.symbol());
  if (it == decls.end()) util::fatal("termTA: symbol not declared in the signature");
  const std::vector<S>& sorts = it->second.first;
  const std::size_t n = std::min(sorts.size(), t.args().size());
  std::vector<AnnotatedTerm<F, S>> args;
  args.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = t.args()[i];
    args.push_back(a.isVar() ? AnnotatedTerm<F, S>::Var(sorts[i]) : annotateArgs<F, S>(decls, a));
  }
  return AnnotatedTerm<F, S>::Fun(t.symbol(), std::move(args));
}

// The term followed by the subterms of each argument, left to right, every
// occurrence.
template <class T>
void appendPreorder(const T& t, std::vector<T>& out) {
  std::vector<const T*> stack{&t};
  while (!stack.empty()) {
    const T* x = stack.back();
    stack.pop_back();
    out.push_back(*x);
    if (x->isFun())
      for (auto it = x->args().rbegin(); it != x->args().rend(); ++it) stack.push_back(&*it);
  }
}

template <class F, class S>
TA<F, TermState<F, S>> present(TA<F, AnnotatedTerm<F, S>> ta) {
  TA<F, TermState<F, S>> out;
  out.finals.assign(std::make_move_iterator(ta.finals.begin()), std::make_move_iterator(ta.finals.end()));
  out.trans.reserve(ta.trans.size());
  for (auto& t : ta.trans) {
    std::vector<TermState<F, S>> args(std::make_move_iterator(t.args.begin()), std::make_move_iterator(t.args.end()));
    out.trans.push_back(Transition<F, TermState<F, S>>{std::move(t.symbol), std::move(args), std::move(t.target)});
  }
  return out;
}

}  // namespace termta_detail

template <class F, class S, class V>
AnnotatedTerm<F, S> annotateSorts(const util::SortedSignature<F, S>& sig, const util::Term<F, V>& t) {
  if (t.isVar())
    util::fatal(
        "Cannot determine sort of a variable at a root position.\n"
        "CallStack (from HasCallStack):\n"
        "  error, called at src/TA/Term:21 in tarnlib-1.1-inplace:TA.Term");
  return termta_detail::annotateArgs<F, S>(termta_detail::declarationMap(sig), t);
}

template <class F, class S, class V>
TA<F, AnnotatedTerm<F, S>> subtermTA(const util::SortedSignature<F, S>& sig, const util::Term<F, V>& t) {
  using T = AnnotatedTerm<F, S>;
  TA<F, T> out;
  if (t.isVar()) {
    for (const S& s : util::signatureSorts(sig)) out.finals.push_back(T::Var(s));
    out.trans = sortTransitions(sig);
    return out;
  }
  T annotated = annotateSorts(sig, t);
  std::vector<T> subterms;
  termta_detail::appendPreorder(annotated, subterms);
  out.trans = subtermTransitions(sig, subterms);
  out.finals.push_back(std::move(annotated));
  return out;
}

template <class F, class S, class V>
TA<F, TermState<F, S>> termTAAnySort(const util::SortedSignature<F, S>& sig, const util::Term<F, V>& t) {
  using T = AnnotatedTerm<F, S>;
  using St = TermState<F, S>;
  if (t.isVar()) {
    TA<F, St> out = termta_detail::present(TA<F, T>{{}, sortTransitions(sig), {}});
    out.finals.push_back(std::nullopt);
    for (const S& s : util::signatureSorts(sig)) out.eps.push_back(EpsilonTransition<St>{T::Var(s), std::nullopt});
    return out;
  }
  const T annotated = annotateSorts(sig, t);
  std::vector<T> proper;
  for (const T& a : annotated.args()) termta_detail::appendPreorder(a, proper);
  TA<F, St> out = termta_detail::present(TA<F, T>{{}, subtermTransitions(sig, proper), {}});
  std::vector<St> rootArgs(annotated.args().begin(), annotated.args().end());
  out.trans.insert(out.trans.begin(), Transition<F, St>{annotated.symbol(), std::move(rootArgs), std::nullopt});
  out.finals.push_back(std::nullopt);
  return out;
}

template <class F, class S, class V>
TA<F, TermState<F, S>> termTA(const util::SortedSignature<F, S>& sig, const S& rootSort, const util::Term<F, V>& t) {
  using T = AnnotatedTerm<F, S>;
  using St = TermState<F, S>;
  if (!t.isVar()) return termTAAnySort(sig, t);
  TA<F, St> out = termta_detail::present(TA<F, T>{{}, sortTransitions(sig), {}});
  out.finals.push_back(std::nullopt);
  out.eps.push_back(EpsilonTransition<St>{T::Var(rootSort), std::nullopt});
  return out;
}

template <class F, class S>
TA<F, std::monostate> unitTermsTA(const util::SortedSignature<F, S>& sig) {
  TA<F, std::monostate> out;
  out.finals.push_back(std::monostate{});
  for (const auto& [f, n] : util::arities(sig))
    out.trans.push_back(Transition<F, std::monostate>{f, std::vector<std::monostate>(static_cast<std::size_t>(n)), {}});
  return out;
}

template <class F, class Q>
TA<F, Q> plainTA(std::vector<Transition<F, Q>> trans, std::vector<Q> finals) {
  return TA<F, Q>{std::move(finals), std::move(trans), {}};
}

}  // namespace tarn::ta
