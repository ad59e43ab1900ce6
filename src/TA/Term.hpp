// Automata for the ground instances of a term with variables over a sorted
// signature: every variable occurrence, independently of the others, stands
// for any ground term of the sort of its position. States are annotated
// subterms (sorted terms, whose variables are sorts); Var s accepts every
// ground term of sort s through the sort transitions of the signature.
//
//   termTA(sig, r, t)          root state absent (std::nullopt), so that a
//                              caller can rename it alone; a variable root
//                              has sort r
//   termTAAnySort(sig, t)      the same, a variable root of any sort
//   subtermTA(sig, t)          the annotated term is its own root state
//   annotateSorts(sig, t)      t with every variable replaced by Var of its
//                              position's sort (t must have a symbol root)
//   sortTransitions(sig)       (f, [Var s1..Var sn], Var s) per declaration
//   subtermTransitions(sig, ts)
//   unitTermsTA(sig), plainTA(trans, finals)
//
// Nothing is sorted or deduplicated; callers normalise. The declaration lookup
// takes the last declaration of a symbol; the signature's sorts are listed in
// ascending order.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Error.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::ta {

template <class F, class S>
using AnnotatedTerm = util::Term<F, S>;

// A state of termTA: absent for the root, otherwise an annotated subterm.
template <class F, class S>
using TermState = std::optional<AnnotatedTerm<F, S>>;

template <class F, class S>
std::vector<Transition<F, AnnotatedTerm<F, S>>> sortTransitions(const util::SortedSignature<F, S>& sig);

// Fun g us gives (g, us, Fun g us); Var s gives all sort transitions.
template <class F, class S>
std::vector<Transition<F, AnnotatedTerm<F, S>>> subtermTransitions(const util::SortedSignature<F, S>& sig,
                                                                   const std::vector<AnnotatedTerm<F, S>>& ts);

template <class F, class S, class V>
AnnotatedTerm<F, S> annotateSorts(const util::SortedSignature<F, S>& sig, const util::Term<F, V>& t);

template <class F, class S, class V>
TA<F, AnnotatedTerm<F, S>> subtermTA(const util::SortedSignature<F, S>& sig, const util::Term<F, V>& t);

template <class F, class S, class V>
TA<F, TermState<F, S>> termTAAnySort(const util::SortedSignature<F, S>& sig, const util::Term<F, V>& t);

template <class F, class S, class V>
TA<F, TermState<F, S>> termTA(const util::SortedSignature<F, S>& sig, const S& rootSort, const util::Term<F, V>& t);

// Every term whose symbols have as many arguments as declared, sorts ignored.
template <class F, class S>
TA<F, std::monostate> unitTermsTA(const util::SortedSignature<F, S>& sig);

template <class F, class Q>
TA<F, Q> plainTA(std::vector<Transition<F, Q>> trans, std::vector<Q> finals);

}  // namespace tarn::ta
