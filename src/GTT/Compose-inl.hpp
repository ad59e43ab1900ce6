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

template <class CmpF, class CmpQ, class F, class Q>
PairSet<Q, CmpQ> compositionPairs(const ta::TA<F, Q>& r1, const ta::TA<F, Q>& l2, CmpF cmpF, CmpQ cmpQ) {
  const auto pairs = intersectionPairs(r1, l2, cmpF, cmpQ, cmpQ);
  return PairSet<Q, CmpQ>(boost::container::ordered_unique_range, pairs.begin(), pairs.end(),
                          PairLess<CmpQ>{cmpQ, cmpQ});
}

template <class CmpQ, class F, class Q>
GTT<F, Q> applyCompositionPairs(const std::vector<std::pair<Q, Q>>& kept, GTT<F, Q> u, CmpQ cmpQ) {
  const auto rel = collapseCyclesRel(kept, cmpQ);
  auto newLeft = retargetTransitions(u.leftTA.trans, rel, cmpQ);
  auto newRight = retargetTransitionsBack(u.rightTA.trans, rel, cmpQ);
  auto newLeftEps = retargetEpsilons(u.leftTA.eps, rel, cmpQ);
  auto newRightEps = retargetEpsilonsBack(u.rightTA.eps, rel, cmpQ);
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
template <class F, class Q1, class Q2, class Keep, class CmpF, class Cmp1, class Cmp2>
GTT<F, ta::TaggedState<Q1, Q2>> compose(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2, Keep keep, CmpF cmpF, Cmp1 cmp1,
                                        Cmp2 cmp2) {
  using T = ta::TaggedState<Q1, Q2>;
  const auto pairs = intersectionPairs(g1.rightTA, g2.leftTA, cmpF, cmp1, cmp2);
  std::vector<std::pair<T, T>> kept;
  kept.reserve(pairs.size());
  for (const auto& [p, q] : pairs)
    if (keep(p, q)) kept.emplace_back(T::Left(p), T::Right(q));
  return applyCompositionPairs(kept, unionGTT(g1, g2), ta::TaggedStateLess<Cmp1, Cmp2>{cmp1, cmp2});
}

}  // namespace detail

template <class CmpF, class Cmp1, class Cmp2, class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> anchoredCompGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2, CmpF cmpF, Cmp1 cmp1,
                                                Cmp2 cmp2) {
  const auto i1 = interfaceStates(g1, cmp1);
  const auto i2 = interfaceStates(g2, cmp2);
  return detail::compose(
      g1, g2, [&](const Q1& p, const Q2& q) { return i1.contains(p) && i2.contains(q); }, cmpF, cmp1, cmp2);
}

template <class CmpF, class Cmp1, class Cmp2, class F, class Q1, class Q2>
GTT<F, ta::TaggedState<Q1, Q2>> compGTT(const GTT<F, Q1>& g1, const GTT<F, Q2>& g2, CmpF cmpF, Cmp1 cmp1, Cmp2 cmp2) {
  return detail::compose(
      g1, g2, [](const Q1&, const Q2&) { return true; }, cmpF, cmp1, cmp2);
}

}  // namespace tarn::gtt
