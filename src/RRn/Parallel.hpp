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

// The flag states of a mode pair that get transitions, in their fixed order.
std::vector<ContextFlags> contextStates(Pos_step p, Ext_step e);
// The most flag states of any mode pair.
std::size_t mostContextStates();
// The bytes that parallel() asks for at once for the context rows of a
// symbol of the given arity, over flagStates flag states, its states of
// stateBytes bytes: each of the rows holds at least 2 * arity states. Where
// they do not fit the address space, it raises std::bad_alloc before
// building anything.
std::uint64_t contextRowBytes(std::size_t flagStates, std::size_t arity, std::size_t stateBytes);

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

// The same relation, for r whose one final state (a root state such as
// usableGttToRR2 gives) is read by no transition and left by no epsilon
// transition: that state is taken as the hole itself, so that no epsilon
// transition enters the hole and its pairs need not be copied there after.
// Any other r is lifted as by parallel.
template <class F, class S, class Q>
RRn<F, S, LiftedState<Q>> parallelOfRoot(Pos_step p, Ext_step e, const RRn<F, S, Q>& r);

// Built once, in the library (RRn/instances.cpp, RRn/Lift-instances.cpp, from RRn/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_PARALLEL
#define TARN_RRN_LIFTED_INTERSECT
#include "RRn/instances.inc"

}  // namespace tarn::rrn
