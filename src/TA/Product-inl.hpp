// The bodies of TA/Product.hpp.
#pragma once

#include "TA/Product.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>

namespace tarn::ta {

// Builds the automaton whose states are pairs, running both inputs in step: a pair is final when
// both halves are, and a transition of a joins one of b with an equivalent symbol and the same
// arity. Epsilon transitions move one half while the other stays put. The result is neither sorted
// nor rid of duplicates here.
template <class F, class P, class Q>
TA<F, PairState<P, Q>> productTA(const TA<F, P>& a, const TA<F, Q>& b) {
  using S = PairState<P, Q>;
  TA<F, S> out;

  out.finals.reserve(a.finals.size() * b.finals.size());
  for (const P& p : a.finals)
    for (const Q& q : b.finals) out.finals.push_back(S{p, q});

  // Symbol-arity index of b: its transitions sorted by (symbol, arity), later
  // transitions first within a key.
  if (!a.trans.empty() && !b.trans.empty()) {
    std::vector<const Transition<F, Q>*> index;
    index.reserve(b.trans.size());
    // Filled back to front because the stable sort keeps this order within a key: matches at
    // positions 0 and 2 of b come out as 2, then 0.
    for (auto it = b.trans.rbegin(); it != b.trans.rend(); ++it) index.push_back(&*it);
    const auto keyLess = [](const F& f, std::size_t n, const F& g, std::size_t m) {
      if (auto c = util::weakCompare(f, g); c != 0) return c < 0;
      return n < m;
    };
    std::stable_sort(index.begin(), index.end(), [&](const Transition<F, Q>* x, const Transition<F, Q>* y) {
      return keyLess(x->symbol, x->args.size(), y->symbol, y->args.size());
    });
    for (const auto& s : a.trans) {
      const std::size_t n = s.args.size();
      auto lo = std::partition_point(index.begin(), index.end(), [&](const Transition<F, Q>* t) {
        return keyLess(t->symbol, t->args.size(), s.symbol, n);
      });
      // Smaller keys were skipped, so the run lasts until a greater key; equal arity keeps
      // t.args[i] in range below.
      for (auto it = lo; it != index.end() && !keyLess(s.symbol, n, (*it)->symbol, (*it)->args.size()); ++it) {
        const Transition<F, Q>& t = **it;
        std::vector<S> args;
        args.reserve(n);
        for (std::size_t i = 0; i < n; ++i) args.push_back(S{s.args[i], t.args[i]});
        out.trans.push_back(Transition<F, S>{s.symbol, std::move(args), S{s.target, t.target}});
      }
    }
  }

  if (!a.eps.empty() || !b.eps.empty()) {
    if (!a.eps.empty()) {
      const std::vector<Q> qs = util::nubSorted(states(b));
      // With a's epsilon 1 to 2 and b's states 5 and 6, this gives (1,5) to (2,5) and (1,6) to
      // (2,6).
      for (const auto& e : a.eps)
        for (const Q& q : qs) out.eps.push_back(EpsilonTransition<S>{S{e.source, q}, S{e.target, q}});
    }
    if (!b.eps.empty()) {
      const std::vector<P> ps = util::nubSorted(states(a));
      for (const P& p : ps)
        for (const auto& e : b.eps) out.eps.push_back(EpsilonTransition<S>{S{p, e.source}, S{p, e.target}});
    }
  }
  return out;
}

}  // namespace tarn::ta
