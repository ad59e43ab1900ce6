// The bodies of TA/ProductiveProduct.hpp.
#pragma once

#include "TA/ProductiveProduct.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "TA/Product-inl.hpp"
#include "TA/Reachability-inl.hpp"

namespace tarn::ta {

// Pairs two automata bottom-up, so that a pair of states is stored only once some term reaches
// both halves. Transitions of b are sorted so that the partners of each transition of a form one
// run. A worklist then grows the set of productive pairs from the constants upward, and a last
// pass over the same runs emits the finals and transitions whose pairs are in the set. The runs
// are offsets into index, so index must keep its order once they are computed.
template <class F>
TA<F, PairState<StateId, StateId>> productiveProductTA(const TA<F, StateId>& a, const TA<F, StateId>& b) {
  using S = PairState<StateId, StateId>;
  // The saturation below follows symbol transitions only and would miss pairs reached through an
  // epsilon step.
  if (!a.eps.empty() || !b.eps.empty()) {
    auto whole = productTA(a, b);
    const auto keep = productiveStates(whole);
    return restrictStates(std::move(whole), keep);
  }
  TA<F, S> out;
  // Without transitions on one side no pair is productive, so the finals go too.
  if (a.trans.empty() || b.trans.empty()) return out;

  // b's transitions by (symbol, arity), later ones first within a key: the
  // order in which productTA pairs them with a transition of a.
  std::vector<std::size_t> index;
  index.reserve(b.trans.size());
  // Descending numbers plus the stable sort give the order within a key: for b = f, g, f with f <
  // g, index goes from 2, 1, 0 to 2, 0, 1.
  for (std::size_t k = b.trans.size(); k-- > 0;) index.push_back(k);
  const auto keyLess = [](const F& f, std::size_t n, const F& g, std::size_t m) {
    if (auto c = util::weakCompare(f, g); c != 0) return c < 0;
    return n < m;
  };
  std::stable_sort(index.begin(), index.end(), [&](std::size_t x, std::size_t y) {
    return keyLess(b.trans[x].symbol, b.trans[x].args.size(), b.trans[y].symbol, b.trans[y].args.size());
  });
  // The run of index that pairs with each transition of a.
  std::vector<std::pair<std::size_t, std::size_t>> run(a.trans.size());
  for (std::size_t k = 0; k < a.trans.size(); ++k) {
    const auto& s = a.trans[k];
    const auto lo = std::partition_point(index.begin(), index.end(), [&](std::size_t t) {
      return keyLess(b.trans[t].symbol, b.trans[t].args.size(), s.symbol, s.args.size());
    });
    auto hi = lo;
    while (hi != index.end() && !keyLess(s.symbol, s.args.size(), b.trans[*hi].symbol, b.trans[*hi].args.size())) ++hi;
    // Half-open; a transition without partners gets an empty run and is skipped by the loops
    // below.
    run[k] = {static_cast<std::size_t>(lo - index.begin()), static_cast<std::size_t>(hi - index.begin())};
  }

  // Where each state of a stands as an argument: (state, transition, position).
  struct Place {
    StateId state;
    std::size_t trans;
    std::size_t pos;
  };
  std::vector<Place> places;
  // A repeated argument gets one place per position: f(p, p) gives two.
  for (std::size_t k = 0; k < a.trans.size(); ++k)
    for (std::size_t i = 0; i < a.trans[k].args.size(); ++i) places.push_back({a.trans[k].args[i], k, i});
  std::sort(places.begin(), places.end(), [](const Place& x, const Place& y) {
    if (x.state != y.state) return x.state < y.state;
    if (x.trans != y.trans) return x.trans < y.trans;
    return x.pos < y.pos;
  });

  // Bottom-up saturation of the productive pairs: a new pair (p, q) is tried
  // at every place of p, with every partner transition that has q there.
  boost::unordered_flat_set<std::pair<StateId, StateId>> productive;
  std::vector<std::pair<StateId, StateId>> work;
  // The set admits a pair once, so it is queued once and the loop ends.
  const auto reach = [&](StateId p, StateId q) {
    if (productive.emplace(p, q).second) work.emplace_back(p, q);
  };
  // Needs equal arity, which the runs guarantee; no arguments counts as productive.
  const auto argsProductive = [&](const Transition<F, StateId>& s, const Transition<F, StateId>& t) {
    for (std::size_t i = 0; i < s.args.size(); ++i)
      if (!productive.contains({s.args[i], t.args[i]})) return false;
    return true;
  };
  for (std::size_t k = 0; k < a.trans.size(); ++k)
    if (a.trans[k].args.empty())
      for (std::size_t j = run[k].first; j < run[k].second; ++j) reach(a.trans[k].target, b.trans[index[j]].target);
  while (!work.empty()) {
    // Copied out, because reach may grow work and move its elements.
    const auto [p, q] = work.back();
    work.pop_back();
    const auto from =
        std::lower_bound(places.begin(), places.end(), p, [](const Place& x, StateId y) { return x.state < y; });
    for (auto it = from; it != places.end() && it->state == p; ++it) {
      const auto& s = a.trans[it->trans];
      for (std::size_t j = run[it->trans].first; j < run[it->trans].second; ++j) {
        const auto& t = b.trans[index[j]];
        // Pairs still queued count as productive already, so a transition may fire more than once;
        // reach drops the repeats.
        if (t.args[it->pos] == q && argsProductive(s, t)) reach(s.target, t.target);
      }
    }
  }

  for (StateId p : a.finals)
    for (StateId q : b.finals)
      if (productive.contains({p, q})) out.finals.push_back(S{p, q});
  for (std::size_t k = 0; k < a.trans.size(); ++k) {
    const auto& s = a.trans[k];
    for (std::size_t j = run[k].first; j < run[k].second; ++j) {
      const auto& t = b.trans[index[j]];
      // The target needs no test: once all argument pairs are productive, the saturation has
      // reached it.
      if (!argsProductive(s, t)) continue;
      std::vector<S> args;
      args.reserve(s.args.size());
      for (std::size_t i = 0; i < s.args.size(); ++i) args.push_back(S{s.args[i], t.args[i]});
      out.trans.push_back(Transition<F, S>{s.symbol, std::move(args), S{s.target, t.target}});
    }
  }
  return out;
}

}  // namespace tarn::ta
