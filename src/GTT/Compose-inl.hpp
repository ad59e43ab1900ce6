// The bodies of GTT/Compose.hpp.
#pragma once

#include "GTT/Compose.hpp"

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "GTT/Pairs-inl.hpp"
#include "GTT/Transform-inl.hpp"
#include "TA/Union-inl.hpp"

namespace tarn::gtt {

template <class F, class Q>
PairSet<Q> compositionPairs(const ta::TA<F, Q>& r1, const ta::TA<F, Q>& l2) {
  const auto pairs = intersectionPairs(r1, l2);
  // This tag skips sorting and needs the pairs strictly ascending, which is how intersectionPairs
  // returns them.
  return PairSet<Q>(boost::container::ordered_unique_range, pairs.begin(), pairs.end());
}

template <class F, class Q>
GTT<F, Q> applyCompositionPairs(const std::vector<std::pair<Q, Q>>& kept, GTT<F, Q> u) {
  // For pairs from left-tagged to right-tagged states, as compose passes, no state pairs back, so
  // this only sorts and removes duplicates.
  const auto rel = collapseCyclesRel(kept);
  // With the one pair (x, y), a left f(a) -> x yields the copy f(a) -> y, and a right g(b) -> y
  // yields g(b) -> x. The Back variants look targets up by the second component.
  auto newLeft = retargetTransitions(u.leftTA.trans, rel);
  auto newRight = retargetTransitionsBack(u.rightTA.trans, rel);
  auto newLeftEps = retargetEpsilons(u.leftTA.eps, rel);
  auto newRightEps = retargetEpsilonsBack(u.rightTA.eps, rel);
  const auto append = [](auto& to, auto& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  append(u.leftTA.trans, newLeft);
  append(u.rightTA.trans, newRight);
  append(u.leftTA.eps, newLeftEps);
  append(u.rightTA.eps, newRightEps);
  return u;
}

namespace detail {

// The pairs are searched on the untagged sides; tagging keeps their order.
template <class F, class Q1, class Q2, class Keep>
GTT<F, ta::TaggedState<Q1, Q2>> compose(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2, Keep keep) {
  using T = ta::TaggedState<Q1, Q2>;
  // The middle term is read by g1's right side and g2's left, so only these two are searched.
  const auto pairs = intersectionPairs(g1.rightTA, g2.leftTA);
  std::vector<std::pair<T, T>> kept;
  kept.reserve(pairs.size());
  // The filter runs after the search, so a pair dropped here has still helped to reach others.
  for (const auto& [p, q] : pairs)
    if (keep(p, q)) kept.emplace_back(T::Left(p), T::Right(q));
  return applyCompositionPairs(kept, unionGTT(g1, g2));
}

}  // namespace detail

template <class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> anchoredCompGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2) {
  const auto i1 = interfaceStates(g1);
  const auto i2 = interfaceStates(g2);
  return detail::compose(g1, g2, [&](const Q1& p, const Q2& q) { return i1.contains(p) && i2.contains(q); });
}

template <class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> compGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2) {
  return detail::compose(g1, g2, [](const Q1&, const Q2&) { return true; });
}

}  // namespace tarn::gtt
