// Product of two automata over one symbol type: accepts the intersection.
//
//   PairState<P, Q>{first, second}         natural order: first, then second
//   productTA(a, b)                        -> TA<F, PairState<P, Q>>
//
// finals: each final of a paired with each final of b (a's order outer).
// trans: for each transition of a in order, one per transition of b with the
// same symbol and number of arguments, later transitions of b
// first. eps: a's epsilon transitions paired with every state of b
// (ascending), then every state of a (ascending) with b's epsilon transitions.
// Nothing is renumbered, sorted or deduplicated.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::ta {

template <class P, class Q>
struct PairState {
  P first;
  Q second;

  friend bool operator==(const PairState&, const PairState&) = default;
  friend std::weak_ordering operator<=>(const PairState& a, const PairState& b) {
    if (auto c = util::weakCompare(a.first, b.first); c != 0) return c;
    return util::weakCompare(a.second, b.second);
  }
  friend std::size_t hash_value(const PairState& s) {
    std::size_t seed = boost::hash<P>{}(s.first);
    boost::hash_combine(seed, s.second);
    return seed;
  }
};

template <class F, class P, class Q>
TA<F, PairState<P, Q>> productTA(const TA<F, P>& a, const TA<F, Q>& b);

}  // namespace tarn::ta
