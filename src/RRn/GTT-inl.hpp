// The bodies of RRn/GTT.hpp.
#pragma once

#include "RRn/GTT.hpp"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "RRn/Internal-inl.hpp"

namespace tarn::rrn {

template <class F, class S, class Q>
RRn<F, S, PaddedPairState<Q, Q>> gttToRR2(const util::SortedSignature<F, S>& signature, const gtt::GTT<F, Q>& g) {
  using St = PaddedPairState<Q, Q>;
  auto product = pairProduct(g.leftTA, g.rightTA);
  RRn<F, S, St> out;
  out.arity = 2;
  out.signature = signature;
  for (const auto& q : gtt::interfaceStates(g)) out.ta.finals.push_back(St{q, q});
  out.ta.trans.reserve(product.trans.size());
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
  out.ta = padded_detail::usablePairProductWith<TupleSymbol<F>>(
      g.leftTA, g.rightTA, start, true, [](const F* f, const F* h) {
        return TupleSymbol<F>{f ? std::optional<F>(*f) : std::nullopt, h ? std::optional<F>(*h) : std::nullopt};
      });
  return out;
}

}  // namespace tarn::rrn
