// Automaton operations lifted to relations, the simplest relations, and the
// product and diagonal of relations.
//
//   mergeSignatures(s1, s2)         ascending, each declaration once
//   rrnLiftBinary(op, r1, r2)       arity of r1, merged signature, op(ta1, ta2)
//   rrnUnion / rrnIntersect / rrnDifference     with unionTA / productTA /
//                                   differenceTA (second operand over StateId)
//   rrnSubset(r1, r2)               inclusion of the automata only
//   rrnLiftUnary(op, r)             arity and signature kept, op(ta)
//   rrnRemoveEpsilons, rrnMinimize, rrnTrim, rrnRenumber, rrnNormalize
//   rrnFromBool<F, S>(b)            arity 0: the empty tuple, or nothing
//   rr1Symbol(f), rrnFromTA(sig, a) the unary relation of a term automaton
//   prod(r1, r2)                    tracks of r1, then those of r2
//   diagSymbol(s), rrnDiag(r)       the pairs (t, t) of a unary relation
//
// Orders are template parameters with natural defaults: CmpS on sorts, CmpF on
// symbols (tuple symbols are ordered by TupleLess<CmpF>), CmpP/CmpQ on the
// states of the first/second operand. None of these normalises, trims or
// renumbers unless that is its purpose.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "RRn/Internal.hpp"
#include "RRn/Type.hpp"
#include "TA/Basics-inl.hpp"
#include "TA/Minimize-inl.hpp"
#include "TA/Normalize-inl.hpp"
#include "TA/Product-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "TA/ProductiveProduct-inl.hpp"
#include "TA/Quotient-inl.hpp"
#include "TA/Renumber-inl.hpp"
#include "TA/Subset-inl.hpp"
#include "TA/Type.hpp"
#include "TA/Union-inl.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Signature.hpp"

namespace tarn::rrn {

// Declarations by symbol, then argument sorts (a proper prefix first), then
// result sort.
template <class CmpF = std::less<>, class CmpS = std::less<>>
struct SymbolDeclLess {
  [[no_unique_address]] CmpF cmpF{};
  [[no_unique_address]] CmpS cmpS{};
  template <class F, class S>
  std::weak_ordering compare(const util::SymbolDecl<F, S>& a, const util::SymbolDecl<F, S>& b) const {
    if (auto c = util::compareUnder(cmpF, a.symbol, b.symbol); c != 0) return c;
    if (auto c = util::ListLess<CmpS>{cmpS}.compare(a.argSorts, b.argSorts); c != 0) return c;
    return util::compareUnder(cmpS, a.resultSort, b.resultSort);
  }
  template <class F, class S>
  bool operator()(const util::SymbolDecl<F, S>& a, const util::SymbolDecl<F, S>& b) const {
    return compare(a, b) < 0;
  }
};

template <class CmpS = std::less<>, class CmpF = std::less<>, class F, class S>
util::SortedSignature<F, S> mergeSignatures(const util::SortedSignature<F, S>& a,
                                            const util::SortedSignature<F, S>& b, CmpS cmpS = {},
                                            CmpF cmpF = {}) {
  util::SortedSignature<F, S> all;
  all.reserve(a.size() + b.size());
  all.insert(all.end(), a.begin(), a.end());
  all.insert(all.end(), b.begin(), b.end());
  return util::nubSorted(std::move(all), SymbolDeclLess<CmpF, CmpS>{cmpF, cmpS});
}

template <class CmpS = std::less<>, class CmpF = std::less<>, class Op, class F, class S, class P, class Q>
auto rrnLiftBinary(Op&& op, const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2, CmpS cmpS = {}, CmpF cmpF = {}) {
  using Out = std::decay_t<decltype(op(r1.ta, r2.ta))>;
  RRn<F, S, typename Out::State> out;
  out.arity = r1.arity;
  out.signature = mergeSignatures(r1.signature, r2.signature, cmpS, cmpF);
  out.ta = op(r1.ta, r2.ta);
  return out;
}

template <class CmpS = std::less<>, class CmpF = std::less<>, class F, class S, class P, class Q>
RRn<F, S, ta::TaggedState<P, Q>> rrnUnion(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2, CmpS cmpS = {},
                                          CmpF cmpF = {}) {
  return rrnLiftBinary([](const auto& a, const auto& b) { return ta::unionTA(a, b); }, r1, r2, cmpS, cmpF);
}

template <class CmpS = std::less<>, class CmpF = std::less<>, class CmpP = std::less<>, class CmpQ = std::less<>,
          class F, class S, class P, class Q>
RRn<F, S, ta::PairState<P, Q>> rrnIntersect(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2, CmpS cmpS = {},
                                            CmpF cmpF = {}, CmpP cmpP = {}, CmpQ cmpQ = {}) {
  return rrnLiftBinary(
      [&](const auto& a, const auto& b) { return ta::productTA(a, b, TupleLess<CmpF>{cmpF}, cmpP, cmpQ); }, r1, r2,
      cmpS, cmpF);
}

template <class CmpS = std::less<>, class CmpF = std::less<>, class CmpP = std::less<>, class F, class S, class P>
RRn<F, S, ta::SubsetPair<P>> rrnDifference(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2,
                                           CmpS cmpS = {}, CmpF cmpF = {}, CmpP cmpP = {}) {
  return rrnLiftBinary(
      [&](const auto& a, const auto& b) { return ta::differenceTA(a, b, TupleLess<CmpF>{cmpF}, cmpP); }, r1, r2,
      cmpS, cmpF);
}

// rrnDifference with its pairs renumbered in ascending order (SubsetPairLess<CmpP>).
template <class CmpS = std::less<>, class CmpF = std::less<>, class CmpP = std::less<>, class F, class S, class P>
RRn<F, S, ta::StateId> rrnDifferenceNumbered(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpS cmpS = {},
                                             CmpF cmpF = {}, CmpP cmpP = {}) {
  return rrnLiftBinary(
      [&](const auto& a, const auto& b) { return ta::differenceTANumbered(a, b, TupleLess<CmpF>{cmpF}, cmpP); }, r1,
      r2, cmpS, cmpF);
}

// Compares the automata only; arities and signatures are not read.
template <class CmpF = std::less<>, class CmpP = std::less<>, class F, class S, class P>
bool rrnSubset(const RRn<F, S, P>& r1, const RRn<F, S, ta::StateId>& r2, CmpF cmpF = {}, CmpP cmpP = {}) {
  return ta::isSubsetTA(r1.ta, r2.ta, TupleLess<CmpF>{cmpF}, cmpP);
}

template <class Op, class F, class S, class Q>
auto rrnLiftUnary(Op&& op, const RRn<F, S, Q>& r) {
  using Out = std::decay_t<decltype(op(r.ta))>;
  RRn<F, S, typename Out::State> out;
  out.arity = r.arity;
  out.signature = r.signature;
  out.ta = op(r.ta);
  return out;
}

template <class CmpF = std::less<>, class CmpQ = std::less<>, class Hash = util::DefaultHash,
          class Eq = std::equal_to<>, class F, class S, class Q>
RRn<F, S, Q> rrnRemoveEpsilons(const RRn<F, S, Q>& r, CmpF cmpF = {}, CmpQ cmpQ = {}, Hash hash = {},
                               Eq eq = {}) {
  return rrnLiftUnary([&](const auto& a) { return ta::removeEpsilons(a, TupleLess<CmpF>{cmpF}, cmpQ, hash, eq); },
                      r);
}

template <class CmpF = std::less<>, class F, class S>
RRn<F, S, ta::StateId> rrnMinimize(const RRn<F, S, ta::StateId>& r, CmpF cmpF = {}) {
  return rrnLiftUnary([&](const auto& a) { return ta::minimize(a, TupleLess<CmpF>{cmpF}); }, r);
}

template <class CmpQ = std::less<>, class Hash = util::DefaultHash, class Eq = std::equal_to<>, class F, class S,
          class Q>
RRn<F, S, Q> rrnTrim(const RRn<F, S, Q>& r, CmpQ cmpQ = {}, Hash hash = {}, Eq eq = {}) {
  return rrnLiftUnary([&](const auto& a) { return ta::trimTA(a, cmpQ, hash, eq); }, r);
}

template <class CmpQ = std::less<>, class F, class S, class Q>
RRn<F, S, ta::StateId> rrnRenumber(const RRn<F, S, Q>& r, CmpQ cmpQ = {}) {
  return rrnLiftUnary([&](const auto& a) { return ta::renumberStates(a, cmpQ); }, r);
}

template <class CmpF = std::less<>, class CmpQ = std::less<>, class F, class S, class Q>
RRn<F, S, Q> rrnNormalize(const RRn<F, S, Q>& r, CmpF cmpF = {}, CmpQ cmpQ = {}) {
  return rrnLiftUnary([&](const auto& a) { return ta::normalizeTA(a, TupleLess<CmpF>{cmpF}, cmpQ); }, r);
}

// The one state of the relations of truth values.
struct UnitState {
  friend bool operator==(UnitState, UnitState) { return true; }
  friend std::strong_ordering operator<=>(UnitState, UnitState) { return std::strong_ordering::equal; }
  friend std::size_t hash_value(UnitState) { return 0; }
};

template <class F, class S>
RRn<F, S, UnitState> rrnFromBool(bool b) {
  RRn<F, S, UnitState> out;
  if (b) {
    out.ta.finals.push_back(UnitState{});
    out.ta.trans.push_back({TupleSymbol<F>{}, {}, UnitState{}});
  }
  return out;
}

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

// g++ 12 at -O3 takes the move of sym's inline buffer (a small_vector) for a
// read of up to any size from it, sizes its inline branch never has.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
template <class CmpS = std::less<>, class CmpF = std::less<>, class CmpP = std::less<>, class CmpQ = std::less<>,
          class F, class S, class P, class Q>
RRn<F, S, PaddedPairState<P, Q>> prod(const RRn<F, S, P>& r1, const RRn<F, S, Q>& r2, CmpS cmpS = {},
                                      CmpF cmpF = {}, CmpP cmpP = {}, CmpQ cmpQ = {}) {
  using St = PaddedPairState<P, Q>;
  const std::size_t m = static_cast<std::size_t>(r1.arity), n = static_cast<std::size_t>(r2.arity);
  auto product = pairProduct(r1.ta, r2.ta, cmpP, cmpQ);

  RRn<F, S, St> out;
  out.arity = r1.arity + r2.arity;
  out.signature = mergeSignatures(r1.signature, r2.signature, cmpS, cmpF);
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
      sym.insert(sym.end(), x->begin(), x->end());
      sym.resize(sym.size() + n);
    } else if (y) {
      sym.resize(m);
      sym.insert(sym.end(), y->begin(), y->end());
    } else {
      util::fatal("RRn.Basics.prod.mg: impossible");
    }
    out.ta.trans.push_back({std::move(sym), std::move(t.args), std::move(t.target)});
  }
  out.ta.eps = std::move(product.eps);
  out.ta.finals.reserve(r1.ta.finals.size() * r2.ta.finals.size());
  for (const auto& p : r1.ta.finals)
    for (const auto& q : r2.ta.finals) out.ta.finals.push_back(St{p, q});
  return out;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <class F>
TupleSymbol<F> diagSymbol(const TupleSymbol<F>& s) {
  if (s.size() != 1 || !s[0]) util::fatal("RRn.diagSymbol: expect one present entry");
  return TupleSymbol<F>{s[0], s[0]};
}

// The arity of r is not read.
template <class F, class S, class Q>
RRn<F, S, Q> rrnDiag(const RRn<F, S, Q>& r) {
  RRn<F, S, Q> out;
  out.arity = 2;
  out.signature = r.signature;
  out.ta = ta::mapTA([](const TupleSymbol<F>& s) { return diagSymbol(s); }, [](const Q& q) { return q; }, r.ta);
  return out;
}

}  // namespace tarn::rrn
