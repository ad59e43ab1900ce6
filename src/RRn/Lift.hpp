// Automaton operations lifted to relations, the simplest relations, and the
// product and diagonal of relations.
//
//   mergeSignatures(s1, s2)         ascending, each declaration once
//   rrnLiftBinary(op, r1, r2)       arity of r1, merged signature, op(ta1, ta2)
//   rrnUnion / rrnIntersect         with unionTA / productTA
//   rrnUnionRenumbered(rs)          many relations over StateId at once, with
//                                   unionRenumbered
//   rrnLiftUnary(op, r)             arity and signature kept, op(ta)
//   rrnRemoveEpsilons, rrnMinimize, rrnTrim, rrnRenumber, rrnNormalize
//   rrnFromBool<F, S>(b)            arity 0: the empty tuple, or nothing
//   rr1Symbol(f), rrnFromTA(sig, a) the unary relation of a term automaton
//   prod(r1, r2)                    tracks of r1, then those of r2
//   diagSymbol(s), rrnDiag(r)       the pairs (t, t) of a unary relation
//
// Sorts, symbols, tuple symbols and states are taken in their own order. None
// of these normalises, trims or renumbers unless that is its purpose. The difference and inclusion of
// relations, which need the subset construction, are in RRn/Difference.hpp.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "RRn/Internal.hpp"
#include "RRn/TupleAutomata.hpp"
#include "RRn/Type.hpp"
#include "TA/Minimize.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

template <class F, class S>
util::SortedSignature<F, S> mergeSignatures(const util::SortedSignature<F, S>& a, const util::SortedSignature<F, S>& b);

template <class Op, class F, class S, class P, class Q>
auto rrnLiftBinary(Op&& op, const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2) {
  using Out = std::decay_t<decltype(op(r1.ta, r2.ta))>;
  RRn<F, S, typename Out::State> out;
  out.arity = r1.arity;
  out.signature = mergeSignatures(r1.signature, r2.signature);
  out.ta = op(r1.ta, r2.ta);
  return out;
}

template <class F, class S, class P, class Q>
RRn<F, S, ta::TaggedState<P, Q>> rrnUnion(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2);

// The union of rs (at least one), renumbered as by ta::unionRenumbered: for
// two or more operands what folding rrnUnion from the left and renumbering
// after every step gives, in linear time. The signatures are merged in
// operand order, the arity is the first operand's.
template <class F, class S>
RRn<F, S, ta::StateId> rrnUnionRenumbered(const std::vector<const RRn<F, S, ta::StateId>*>& rs);

template <class F, class S, class P, class Q>
RRn<F, S, ta::PairState<P, Q>> rrnIntersect(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2);

template <class Op, class F, class S, class Q>
auto rrnLiftUnary(Op&& op, const RRn<F, S, Q>& r) {
  using Out = std::decay_t<decltype(op(r.ta))>;
  RRn<F, S, typename Out::State> out;
  out.arity = r.arity;
  out.signature = r.signature;
  out.ta = op(r.ta);
  return out;
}

template <class F, class S, class Q>
RRn<F, S, Q> rrnRemoveEpsilons(const RRn<F, S, Q>& r);

template <class F, class S>
RRn<F, S, ta::StateId> rrnMinimize(const RRn<F, S, ta::StateId>& r);

template <class F, class S, class Q>
RRn<F, S, Q> rrnTrim(const RRn<F, S, Q>& r);

template <class F, class S, class Q>
RRn<F, S, ta::StateId> rrnRenumber(const RRn<F, S, Q>& r);

template <class F, class S, class Q>
RRn<F, S, Q> rrnNormalize(const RRn<F, S, Q>& r);

// The one state of the relations of truth values.
struct UnitState {
  friend bool operator==(UnitState, UnitState) { return true; }
  friend std::strong_ordering operator<=>(UnitState, UnitState) { return std::strong_ordering::equal; }
  friend std::size_t hash_value(UnitState) { return 0; }
};

template <class F, class S>
RRn<F, S, UnitState> rrnFromBool(bool b);

template <class F>
TupleSymbol<F> rr1Symbol(const F& f) {
  return TupleSymbol<F>{std::optional<F>(f)};
}

template <class F, class S, class Q>
RRn<F, S, Q> rrnFromTA(const util::SortedSignature<F, S>& signature, const ta::TA<F, Q>& a) {
  RRn<F, S, Q> out;
  out.arity = 1;
  out.signature = signature;
  out.ta = ta::mapTA([](const F& f) { return rr1Symbol(f); }, [](const Q& q) { return q; }, a);
  return out;
}

template <class F, class S, class P, class Q>
RRn<F, S, PaddedPairState<P, Q>> prod(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2);

template <class F>
TupleSymbol<F> diagSymbol(const TupleSymbol<F>& s) {
  if (s.size() != 1 || !s[0]) util::fatal("RRn.diagSymbol: expect one present entry");
  return TupleSymbol<F>{s[0], s[0]};
}

// The arity of r is not read.
template <class F, class S, class Q>
RRn<F, S, Q> rrnDiag(const RRn<F, S, Q>& r);

// Built once, in the library (RRn/Lift-instances.cpp, from RRn/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_LIFT
#include "RRn/instances.inc"

}  // namespace tarn::rrn
