// The bodies of RRn/Lift.hpp.
#pragma once

#include "RRn/Lift.hpp"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "RRn/Internal-inl.hpp"
#include "TA/Minimize-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Product-inl.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "TA/Union-inl.hpp"

namespace tarn::rrn {

template <class F, class S>
util::SortedSignature<F, S> mergeSignatures(const util::SortedSignature<F, S>& a,
                                            const util::SortedSignature<F, S>& b) {
  util::SortedSignature<F, S> all;
  all.reserve(a.size() + b.size());
  all.insert(all.end(), a.begin(), a.end());
  all.insert(all.end(), b.begin(), b.end());
  // The two lists may overlap, and nubSorted leaves a shared symbol listed once, in sorted order.
  return util::nubSorted(std::move(all));
}

template <class F, class S, class P, class Q>
RRn<F, S, ta::TaggedState<P, Q>> rrnUnion(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2) {
  return rrnLiftBinary([](const auto& a, const auto& b) { return ta::unionTA(a, b); }, r1, r2);
}

// rs must hold at least one relation, since the arity and the first signature are read from its
// front. The arities of the others are not compared with it.
template <class F, class S>
RRn<F, S, ta::StateId> rrnUnionRenumbered(const std::vector<const RRn<F, S, ta::StateId>*>& rs) {
  RRn<F, S, ta::StateId> out;
  out.arity = rs.front()->arity;
  out.signature = rs.front()->signature;
  std::vector<const ta::TA<TupleSymbol<F>, ta::StateId>*> tas;
  tas.reserve(rs.size());
  // The first signature is already in place, so merging starts at the second; a single relation
  // keeps its signature just as it is.
  for (std::size_t i = 0; i < rs.size(); ++i) {
    if (i > 0) out.signature = mergeSignatures(out.signature, rs[i]->signature);
    // Only addresses are collected, so the automata are not copied and must outlive the call to
    // unionRenumbered.
    tas.push_back(&rs[i]->ta);
  }
  out.ta = ta::unionRenumbered(tas);
  return out;
}

template <class F, class S, class P, class Q>
RRn<F, S, ta::PairState<P, Q>> rrnIntersect(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2) {
  return rrnLiftBinary([](const auto& a, const auto& b) { return ta::productTA(a, b); }, r1, r2);
}

template <class F, class S, class Q>
RRn<F, S, Q> rrnRemoveEpsilons(const RRn<F, S, Q>& r) {
  return rrnLiftUnary([](const auto& a) { return ta::removeEpsilons(a); }, r);
}

template <class F, class S>
RRn<F, S, ta::StateId> rrnMinimize(const RRn<F, S, ta::StateId>& r) {
  return rrnLiftUnary([](const auto& a) { return ta::minimize(a); }, r);
}

template <class F, class S, class Q>
RRn<F, S, Q> rrnTrim(const RRn<F, S, Q>& r) {
  return rrnLiftUnary([](const auto& a) { return ta::trimTA(a); }, r);
}

// Turns a relation over any state type into one over StateId, the form that rrnMinimize and
// rrnUnionRenumbered take.
template <class F, class S, class Q>
RRn<F, S, ta::StateId> rrnRenumber(const RRn<F, S, Q>& r) {
  return rrnLiftUnary([](const auto& a) { return ta::renumberStates(a); }, r);
}

template <class F, class S, class Q>
RRn<F, S, Q> rrnNormalize(const RRn<F, S, Q>& r) {
  return rrnLiftUnary([](const auto& a) { return ta::normalizeTA(a); }, r);
}

template <class F, class S>
RRn<F, S, UnitState> rrnFromBool(bool b) {
  RRn<F, S, UnitState> out;
  // True gives one nullary transition on the empty tuple into a final state, so exactly one term
  // is accepted; false leaves the automaton without finals and accepts nothing.
  if (b) {
    out.ta.finals.push_back(UnitState{});
    out.ta.trans.push_back({TupleSymbol<F>{}, {}, UnitState{}});
  }
  return out;
}

template <class F, class S, class Q>
RRn<F, S, Q> rrnDiag(const RRn<F, S, Q>& r) {
  RRn<F, S, Q> out;
  // The arity is set to 2 whatever r has, so r is expected to be unary. Only the symbols change;
  // the states and the shape of the automaton stay.
  out.arity = 2;
  out.signature = r.signature;
  out.ta = ta::mapTA([](const TupleSymbol<F>& s) { return diagSymbol(s); }, [](const Q& q) { return q; }, r.ta);
  return out;
}

// g++ 12 at -O3 takes the move of sym's inline buffer (a small_vector) for a
// read of up to any size from it, sizes its inline branch never has.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
// Relates the tracks of r1 followed by those of r2. Every symbol must have m + n entries, even
// where one operand has no node: with m = 2 and n = 1, a left symbol (f, g) alone becomes (f, g,
// absent).
template <class F, class S, class P, class Q>
RRn<F, S, PaddedPairState<P, Q>> prod(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2) {
  using St = PaddedPairState<P, Q>;
  const std::size_t m = static_cast<std::size_t>(r1.arity), n = static_cast<std::size_t>(r2.arity);
  auto product = pairProduct(r1.ta, r2.ta);

  RRn<F, S, St> out;
  out.arity = r1.arity + r2.arity;
  out.signature = mergeSignatures(r1.signature, r2.signature);
  out.ta.trans.reserve(product.trans.size());
  for (auto& t : product.trans) {
    TupleSymbol<F> sym;
    sym.reserve(m + n);
    const auto& x = t.symbol.left;
    const auto& y = t.symbol.right;
    if (x && y) {
      sym.insert(sym.end(), x->begin(), x->end());
      sym.insert(sym.end(), y->begin(), y->end());
    } else if (x) {
      // The right tracks come last, so their n absent entries are appended after the left ones.
      sym.insert(sym.end(), x->begin(), x->end());
      sym.resize(sym.size() + n);
    } else if (y) {
      // The m absent entries must go in before y's, or the tracks of r2 would start at 0 instead
      // of m.
      sym.resize(m);
      sym.insert(sym.end(), y->begin(), y->end());
    } else {
      // pairProduct gives every symbol at least one present side, so this branch is reached only
      // if that rule is broken.
      util::fatal("RRn.Basics.prod.mg: impossible");
    }
    out.ta.trans.push_back({std::move(sym), std::move(t.args), std::move(t.target)});
  }
  // Epsilon transitions carry no symbol, so they need no widening and are taken over as they are.
  out.ta.eps = std::move(product.eps);
  out.ta.finals.reserve(r1.ta.finals.size() * r2.ta.finals.size());
  // pairProduct sets no finals. Both operands must accept, so every pair of finals is one here: 2
  // and 3 finals give 6.
  for (const auto& p : r1.ta.finals)
    for (const auto& q : r2.ta.finals) out.ta.finals.push_back(St{p, q});
  return out;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace tarn::rrn
