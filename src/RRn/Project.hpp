// Rearranging the tracks of a relation:
//   subst(indices, r)     track i of r becomes track indices[i]; tracks sent to
//                         one result track are merged (they must agree)
//   project(indices, r)   keeps the listed tracks in list order (existential
//                         projection of the others)
//   rrnInfinite(r)        the terms that a binary relation relates to
//                         infinitely many terms
// subst and project rewrite transitions only: states, final states and epsilon
// transitions pass through, and nothing is normalised or trimmed afterwards.
// rrnInfinite builds a marked copy of the automaton, trims it and projects it.
// Orders (CmpF on symbols, CmpQ on states) and the hash capability on states
// are trailing parameters with natural defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/container_hash/hash.hpp>

#include "RRn/Internal.hpp"
#include "RRn/Type.hpp"
#include "TA/Reachability.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::rrn {

template <class CmpF = std::less<>, class F, class S, class Q>
RRn<F, S, Q> subst(const std::vector<std::int64_t>& indices, const RRn<F, S, Q>& r, CmpF cmpF = {});

template <class CmpF = std::less<>, class F, class S, class Q>
RRn<F, S, Q> project(const std::vector<std::int64_t>& indices, const RRn<F, S, Q>& r, CmpF cmpF = {});

// Hash capability on tagged states from one on the tagged values: the tag
// is mixed into the value's hash.
template <class Hash = util::DefaultHash>
struct TaggedHash {
  [[no_unique_address]] Hash hash{};
  template <class Q>
  std::size_t operator()(const ta::TaggedState<Q, Q>& s) const {
    std::size_t seed = s.isLeft() ? 0x51ed27u : 0x9e3779b9u;
    boost::hash_combine(seed, hash(s.isLeft() ? s.left() : s.right()));
    return seed;
  }
};

template <class Eq = std::equal_to<>>
struct TaggedEq {
  [[no_unique_address]] Eq eq{};
  template <class Q>
  bool operator()(const ta::TaggedState<Q, Q>& a, const ta::TaggedState<Q, Q>& b) const {
    if (a.isLeft() != b.isLeft()) return false;
    return a.isLeft() ? eq(a.left(), b.left()) : eq(a.right(), b.right());
  }
};

// A term s has infinitely many partners when some accepted overlay with s has
// a region without nodes of s (right-only nodes) whose root state can be
// pumped. A marked copy of the automaton carries a mark (right-tagged states)
// from the root down to such a region; the trimmed copy is projected onto the
// first track. The input relation's arity is kept for the projection.
template <class CmpF = std::less<>, class CmpQ = std::less<>, class Hash = util::DefaultHash,
          class Eq = std::equal_to<>, class F, class S, class Q>
RRn<F, S, ta::TaggedState<Q, Q>> rrnInfinite(const RRn<F, S, Q>& r, CmpF cmpF = {}, CmpQ cmpQ = {}, Hash hash = {},
                                             Eq eq = {});

// Built once, in the library (RRn/Instances.cpp).
extern template RRn<util::DecisionSymbol, util::UnitSort, ta::StateId> subst(
    const std::vector<std::int64_t>&, const RRn<util::DecisionSymbol, util::UnitSort, ta::StateId>&, std::less<>);
extern template RRn<util::DecisionSymbol, util::UnitSort, ta::StateId> project(
    const std::vector<std::int64_t>&, const RRn<util::DecisionSymbol, util::UnitSort, ta::StateId>&, std::less<>);
extern template RRn<util::DecisionSymbol, util::UnitSort, PaddedPairState<ta::StateId, ta::StateId>> project(
    const std::vector<std::int64_t>&,
    const RRn<util::DecisionSymbol, util::UnitSort, PaddedPairState<ta::StateId, ta::StateId>>&, std::less<>);
extern template RRn<util::DecisionSymbol, util::UnitSort, ta::TaggedState<ta::StateId, ta::StateId>> rrnInfinite(
    const RRn<util::DecisionSymbol, util::UnitSort, ta::StateId>&, std::less<>, std::less<>, util::DefaultHash,
    std::equal_to<>);

}  // namespace tarn::rrn
