// The bodies of RRn/Internal.hpp.
#pragma once

#include "RRn/Internal.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

namespace tarn::rrn {

template <class XS, class YS, class P, class Q>
std::vector<PaddedPairState<P, Q>> zipPadded(const XS& xs, const YS& ys) {
  const std::size_t n = std::max(xs.size(), ys.size());
  std::vector<PaddedPairState<P, Q>> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PaddedPairState<P, Q> s;
    if (i < xs.size()) s.left = xs[i];
    if (i < ys.size()) s.right = ys[i];
    out.push_back(std::move(s));
  }
  return out;
}

template <class F, class G, class P, class Q>
ta::TA<PaddedPairSymbol<F, G>, PaddedPairState<P, Q>> pairProduct(const ta::TA<F, P>& a, const ta::TA<G, Q>& b) {
  using Sym = PaddedPairSymbol<F, G>;
  using St = PaddedPairState<P, Q>;
  ta::TA<Sym, St> out;

  out.trans.reserve(a.trans.size() + b.trans.size() + a.trans.size() * b.trans.size());
  for (const auto& t : a.trans) {
    std::vector<St> args;
    args.reserve(t.args.size());
    for (const auto& x : t.args) args.push_back(leftOnly<P, Q>(x));
    out.trans.push_back({Sym{t.symbol, std::nullopt}, std::move(args), leftOnly<P, Q>(t.target)});
  }
  for (const auto& t : b.trans) {
    std::vector<St> args;
    args.reserve(t.args.size());
    for (const auto& y : t.args) args.push_back(rightOnly<P, Q>(y));
    out.trans.push_back({Sym{std::nullopt, t.symbol}, std::move(args), rightOnly<P, Q>(t.target)});
  }
  for (const auto& t : a.trans)
    for (const auto& u : b.trans)
      out.trans.push_back({Sym{t.symbol, u.symbol}, zipPadded(t.args, u.args), St{t.target, u.target}});

  // Each state set is needed only to lift the other side's epsilon transitions.
  const std::vector<P> statesA = b.eps.empty() ? std::vector<P>{} : util::nubSorted(ta::states(a));
  const std::vector<Q> statesB = a.eps.empty() ? std::vector<Q>{} : util::nubSorted(ta::states(b));
  out.eps.reserve(a.eps.size() * (1 + statesB.size()) + b.eps.size() * (1 + statesA.size()));
  for (const auto& e : a.eps) {
    out.eps.push_back({leftOnly<P, Q>(e.source), leftOnly<P, Q>(e.target)});
    for (const auto& y : statesB) out.eps.push_back({St{e.source, y}, St{e.target, y}});
  }
  for (const auto& e : b.eps) out.eps.push_back({rightOnly<P, Q>(e.source), rightOnly<P, Q>(e.target)});
  for (const auto& x : statesA)
    for (const auto& e : b.eps) out.eps.push_back({St{x, e.source}, St{x, e.target}});
  return out;
}

}  // namespace tarn::rrn
