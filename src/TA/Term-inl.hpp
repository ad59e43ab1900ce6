// The bodies of TA/Term.hpp.
#pragma once

#include "TA/Term.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/small_vector.hpp>

namespace tarn::ta {

// A constant gives a transition without arguments, which is where runs into Var s begin. The
// declarations keep their order, and one declared twice gives two transitions.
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
  // Filled at the first variable and reused after that. Each further variable appends the same
  // transitions again: two variables over a signature of 5 declarations give 10.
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

// t with each variable argument replaced by Var of its position's sort, the
// arguments of a node paired with its declared sorts from the left. The nodes
// whose arguments are being built wait in a stack of their own, so a deep
// term takes no call stack.
template <class F, class S, class V>
AnnotatedTerm<F, S> annotateArgs(const DeclarationMap<F, S>& decls, const util::Term<F, V>& t) {
  using A = AnnotatedTerm<F, S>;
  // args also marks progress: its size is the index of the argument to build next. sorts points
  // into decls, so the map must stay unchanged while nodes are open.
  struct Open {
    const util::Term<F, V>* term;
    const std::vector<S>* sorts;
    std::vector<A> args;  // the first ones, up to the number of sorts
  };
  // Small terms, the search's many, open their nodes without allocating.
  boost::container::small_vector<Open, 8> open;
  // u's annotation when it has no arguments to build; otherwise u is opened.
  const auto enter = [&](const util::Term<F, V>& u) -> std::optional<A> {
    // A node without arguments needs no sorts, so it is finished without a lookup, and a constant
    // that the signature lacks passes.
    if (u.args().empty()) return A::Fun(u.symbol());
    auto it = decls.find(u.symbol());
    if (it == decls.end()) util::fatal("termTA: symbol not declared in the signature");
    open.push_back(Open{&u, &it->second.first, {}});
    open.back().args.reserve(std::min(it->second.first.size(), u.args().size()));
    return std::nullopt;
  };
  std::optional<A> done = enter(t);
  // With f declared over [A, B] and g over [C], f(x, g(y)) opens f, adds Var A, opens g and adds
  // Var C. g is then full and moves into f as its second argument, and f(Var A, g(Var C)) is
  // returned once the stack is empty.
  for (;;) {
    if (done) {
      if (open.empty()) return std::move(*done);
      open.back().args.push_back(std::move(*done));
      done.reset();
    }
    Open& o = open.back();
    const std::size_t i = o.args.size();
    // The shorter of the two lists decides: a node with 3 arguments and 2 declared sorts is closed
    // with 2 arguments.
    if (i == std::min(o.sorts->size(), o.term->args().size())) {
      done = A::Fun(o.term->symbol(), std::move(o.args));
      open.pop_back();
    } else if (const auto& a = o.term->args()[i]; a.isVar()) {
      o.args.push_back(A::Var((*o.sorts)[i]));
    } else {
      // enter may grow open and so move its elements, which is why o is not used after this call.
      // a belongs to the input term and stays valid.
      done = enter(a);
    }
  }
}

// The term followed by the subterms of each argument, left to right, every
// occurrence.
template <class T>
void appendPreorder(const T& t, std::vector<T>& out) {
  // t must not be an element of out: the stack points into t, and push_back may relocate the
  // elements of out.
  std::vector<const T*> stack{&t};
  while (!stack.empty()) {
    const T* x = stack.back();
    stack.pop_back();
    out.push_back(*x);
    // Pushed from the right, so that the leftmost argument is popped first: f(a, g(b)) gives f(a,
    // g(b)), a, g(b), b.
    if (x->isFun())
      for (auto it = x->args().rbegin(); it != x->args().rend(); ++it) stack.push_back(&*it);
  }
}

// Wraps every state in a present optional, which leaves std::nullopt free for the root. Epsilon
// transitions are not carried over; the callers here pass none.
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
  // A variable takes its sort from its argument position in the parent's declaration, and a root
  // has no parent.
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
    // The root may have any sort, so every Var s is final itself and no epsilon transition is
    // needed.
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
    // std::nullopt stays the only final state; each Var s reaches it by an epsilon step.
    for (const S& s : util::signatureSorts(sig)) out.eps.push_back(EpsilonTransition<St>{T::Var(s), std::nullopt});
    return out;
  }
  const T annotated = annotateSorts(sig, t);
  std::vector<T> proper;
  // Only the subterms below the root are collected: the root's own transition is added separately,
  // with std::nullopt as its target.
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
  // rootSort matters only for a variable root; a symbol at the root is handled without it.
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
  // There is a single state, which is also final, so a symbol with 2 arguments takes that state
  // twice and leads back to it.
  for (const auto& [f, n] : util::arities(sig))
    out.trans.push_back(Transition<F, std::monostate>{f, std::vector<std::monostate>(static_cast<std::size_t>(n)), {}});
  return out;
}

template <class F, class Q>
TA<F, Q> plainTA(std::vector<Transition<F, Q>> trans, std::vector<Q> finals) {
  return TA<F, Q>{std::move(finals), std::move(trans), {}};
}

}  // namespace tarn::ta
