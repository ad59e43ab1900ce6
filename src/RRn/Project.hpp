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

template <class F, class S, class Q>
RRn<F, S, Q> subst(const std::vector<std::int64_t>& indices, const RRn<F, S, Q>& r);

template <class F, class S, class Q>
RRn<F, S, Q> project(const std::vector<std::int64_t>& indices, const RRn<F, S, Q>& r);

// A term s has infinitely many partners when some accepted overlay with s has
// a region without nodes of s (right-only nodes) whose root state can be
// pumped. A marked copy of the automaton carries a mark (right-tagged states)
// from the root down to such a region; the trimmed copy is projected onto the
// first track. The input relation's arity is kept for the projection.
template <class F, class S, class Q>
RRn<F, S, ta::TaggedState<Q, Q>> rrnInfinite(const RRn<F, S, Q>& r);

// Built once, in the library (RRn/instances.cpp, from RRn/instances.inc).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F util::DecisionSymbol
#define TARN_S util::UnitSort
#define TARN_RRN_PROJECT
#include "RRn/instances.inc"

}  // namespace tarn::rrn
