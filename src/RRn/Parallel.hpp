// Closure of a binary relation under contexts: the pairs (C[s1..sk], C[t1..tk])
// with every (si, ti) in the relation, where the position mode says where the
// holes may lie (anywhere, below the root, only at the root) and the extension
// mode how many there are (one, any number, at least one).
//
// The result runs the input automaton unchanged inside the holes (inner states)
// and reads the shared context above them in flag states. A mode keeps only the
// flags it needs, so each mode pair has one to three flag states.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/container_hash/hash.hpp>

#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Modes.hpp"
#include "RRn/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"

namespace tarn::rrn {

// Ordered by the flags in this order, false before true.
struct ContextFlags {
  bool stepHere = false;   // the node is a hole
  bool unchanged = false;  // no hole at or below the node
  bool oneStep = false;    // exactly one hole at or below the node

  friend bool operator==(const ContextFlags&, const ContextFlags&) = default;
  friend auto operator<=>(const ContextFlags&, const ContextFlags&) = default;
  friend std::size_t hash_value(const ContextFlags& c) {
    return (c.stepHere ? 4u : 0u) | (c.unchanged ? 2u : 0u) | (c.oneStep ? 1u : 0u);
  }
};

// A state of the closure: a flag state or an inner state of the lifted
// automaton. Every flag state comes before every inner state.
template <class Q>
class LiftedState {
 public:
  LiftedState() = default;
  static LiftedState flags(ContextFlags c) { return LiftedState(std::in_place_index<0>, c); }
  static LiftedState inner(Q q) { return LiftedState(std::in_place_index<1>, std::move(q)); }

  bool isFlags() const { return v_.index() == 0; }
  const ContextFlags& flags() const { return std::get<0>(v_); }
  const Q& inner() const { return std::get<1>(v_); }

  friend bool operator==(const LiftedState& a, const LiftedState& b) { return a.v_ == b.v_; }
  friend std::weak_ordering operator<=>(const LiftedState& a, const LiftedState& b) {
    if (a.v_.index() != b.v_.index()) return a.v_.index() <=> b.v_.index();
    if (a.isFlags()) return a.flags() <=> b.flags();
    return util::weakCompare(a.inner(), b.inner());
  }
  friend std::size_t hash_value(const LiftedState& s) {
    std::size_t h = s.v_.index();
    if (s.isFlags())
      boost::hash_combine(h, s.flags());
    else
      boost::hash_combine(h, s.inner());
    return h;
  }

 private:
  template <std::size_t I, class T>
  LiftedState(std::in_place_index_t<I> i, T&& x) : v_(i, std::forward<T>(x)) {}
  std::variant<ContextFlags, Q> v_;
};

// The order on lifted states from an order on the inner states.
template <class CmpQ = std::less<>>
struct LiftedLess {
  [[no_unique_address]] CmpQ cmpQ{};
  template <class Q>
  std::weak_ordering compare(const LiftedState<Q>& a, const LiftedState<Q>& b) const {
    if (a.isFlags() != b.isFlags()) return a.isFlags() ? std::weak_ordering::less : std::weak_ordering::greater;
    if (a.isFlags()) return util::weakCompare(a.flags(), b.flags());
    return util::compareUnder(cmpQ, a.inner(), b.inner());
  }
  template <class Q>
  bool operator()(const LiftedState<Q>& a, const LiftedState<Q>& b) const {
    return compare(a, b) < 0;
  }
};

// The flag states of a mode pair that get transitions, in their fixed order.
std::vector<ContextFlags> contextStates(Pos_step p, Ext_step e);

// The flag state a pair of the relation enters at its hole.
ContextFlags holeState(Pos_step p, Ext_step e);

bool isFinalContextState(Pos_step p, Ext_step e, const ContextFlags& s);

// The flag state above a node whose children are in the flag states xs.
ContextFlags contextTarget(Ext_step e, const std::vector<ContextFlags>& xs);

// The relation given by its three fields; the record form below forwards here.
template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> parallel(Pos_step p, Ext_step e, std::int64_t arity,
                                   const util::SortedSignature<F, S>& signature,
                                   const ::tarn::ta::TA<TupleSymbol<F>, Q>& input);

template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> parallel(Pos_step p, Ext_step e, const RRn<F, S, Q>& r);

// Built once, in the library (RRn/Instances.cpp).
extern template RRn<util::DecisionSymbol, util::UnitSort, LiftedState<PaddedPairState<ta::StateId, ta::StateId>>>
parallel(Pos_step, Ext_step, std::int64_t, const util::SortedSignature<util::DecisionSymbol, util::UnitSort>&,
         const ta::TA<TupleSymbol<util::DecisionSymbol>, PaddedPairState<ta::StateId, ta::StateId>>&);
extern template RRn<
    util::DecisionSymbol, util::UnitSort,
    ta::PairState<PaddedPairState<ta::StateId, ta::StateId>, LiftedState<PaddedPairState<ta::StateId, ta::StateId>>>>
rrnIntersect(const RRn<util::DecisionSymbol, util::UnitSort, PaddedPairState<ta::StateId, ta::StateId>>&,
             const RRn<util::DecisionSymbol, util::UnitSort, LiftedState<PaddedPairState<ta::StateId, ta::StateId>>>&,
             std::less<>, std::less<>, PaddedPairLess<std::less<>, std::less<>>,
             LiftedLess<PaddedPairLess<std::less<>, std::less<>>>);

}  // namespace tarn::rrn
