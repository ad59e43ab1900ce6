// The bodies of RRn/GTT.hpp.
#pragma once

#include "RRn/GTT.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "RRn/Internal-inl.hpp"
#include "RRn/Parallel-inl.hpp"

namespace tarn::rrn {

template <class F, class S, class Q>
RRn<F, S, PaddedPairState<Q, Q>> gttToRR2(const util::SortedSignature<F, S>& signature, const gtt::GTT<F, Q>& g) {
  using St = PaddedPairState<Q, Q>;
  // pairProduct already pads where only one side has a node, so what is left to do here is to
  // choose the finals and to turn each pair symbol into a tuple of two tracks.
  auto product = pairProduct(g.leftTA, g.rightTA);
  RRn<F, S, St> out;
  out.arity = 2;
  out.signature = signature;
  // Both sides must arrive at the same interface state, so only the pairs (q, q) are final, not
  // every pair of two interface states.
  for (const auto& q : gtt::interfaceStates(g)) out.ta.finals.push_back(St{q, q});
  out.ta.trans.reserve(product.trans.size());
  // The left symbol becomes track 0 and the right one track 1; an absent side stays an absent
  // entry.
  for (auto& t : product.trans)
    out.ta.trans.push_back(
        {TupleSymbol<F>{std::move(t.symbol.left), std::move(t.symbol.right)}, std::move(t.args), std::move(t.target)});
  out.ta.eps = std::move(product.eps);
  return out;
}

template <class F, class S, class Q>
RRn<F, S, PaddedPairState<Q, Q>> usableGttToRR2(const util::SortedSignature<F, S>& signature, const gtt::GTT<F, Q>& g) {
  std::vector<std::pair<Q, Q>> start;
  for (const auto& q : gtt::interfaceStates(g)) start.emplace_back(q, q);
  RRn<F, S, PaddedPairState<Q, Q>> out;
  out.arity = 2;
  out.signature = signature;
  // Passing true asks for the merged root state, so the result has one final, or none when no
  // interface state is productive on both sides.
  out.ta = padded_detail::usablePairProductWith<TupleSymbol<F>>(
      g.leftTA, g.rightTA, start, true, [](const F* f, const F* h) {
        return TupleSymbol<F>{f ? std::optional<F>(*f) : std::nullopt, h ? std::optional<F>(*h) : std::nullopt};
      });
  return out;
}

template <class F, class S>
RRn<F, S, ta::StateId> usableGttInContexts(Pos_step p, Ext_step e, const util::SortedSignature<F, S>& signature,
                                           const gtt::GTT<F, ta::StateId>& g) {
  std::vector<std::pair<ta::StateId, ta::StateId>> start;
  for (const auto& q : gtt::interfaceStates(g)) start.emplace_back(q, q);
  // The pairs as their keys, which order as the pairs do: the numbering is
  // the one that the pairs would get.
  const auto keyed = padded_detail::usablePairProductWith<TupleSymbol<F>, true>(
      g.leftTA, g.rightTA, start, true, [](const F* f, const F* h) {
        return TupleSymbol<F>{f ? std::optional<F>(*f) : std::nullopt, h ? std::optional<F>(*h) : std::nullopt};
      });
  // As parallelOfRoot: the root is the hole where it is the one final, read
  // by no transition and left by no epsilon transition.
  bool root = keyed.finals.size() == 1;
  // The root cannot stand for the hole if a transition takes it as an argument. When the finals
  // are not exactly one, root is false already and the short circuit keeps front() from being read
  // on an empty list.
  for (const auto& t : keyed.trans)
    for (const auto& q : t.args) root = root && q != keyed.finals.front();
  for (const auto& x : keyed.eps) root = root && x.source != keyed.finals.front();
  RRn<F, S, ta::StateId> out;
  out.arity = 2;
  out.signature = signature;
  // The pointer refers into keyed.finals, so keyed has to stay alive and unchanged through this
  // call; null tells liftNumbered that there is no such root.
  out.ta = parallel_detail::liftNumbered(p, e, signature, keyed, root ? &keyed.finals.front() : nullptr,
                                         sizeof(LiftedState<PaddedPairState<ta::StateId, ta::StateId>>));
  return out;
}

}  // namespace tarn::rrn
