// The bodies of TA/Quotient.hpp.
#pragma once

#include "TA/Quotient.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "TA/Normalize-inl.hpp"

namespace tarn::ta {

// Shrinks an automaton by translating it to plain integers, letting reduce merge its states, and
// translating the result back. States become positions in a sorted list and symbols become ranks,
// while origin remembers which input transition supplies each symbol on the way back.
template <class F>
TA<F, StateId> bisimulationQuotient(const TA<F, StateId>& in) {
  using namespace quotient_detail;
  if (!in.eps.empty()) return in;
  std::vector<StateId> qs = states(in);
  std::sort(qs.begin(), qs.end());
  qs.erase(std::unique(qs.begin(), qs.end()), qs.end());
  // Needs q to occur in qs: with qs = 3, 7, 9, state 7 becomes 1.
  const auto dense = [&](StateId q) {
    return static_cast<std::uint32_t>(std::lower_bound(qs.begin(), qs.end(), q) - qs.begin());
  };
  // Symbol numbers: transitions ranked by (symbol, arity).
  const std::size_t nt = in.trans.size();
  std::vector<std::size_t> bySymbol(nt);
  std::iota(bySymbol.begin(), bySymbol.end(), std::size_t{0});
  const auto symbolLess = [&](std::size_t x, std::size_t y) {
    if (auto c = util::weakCompare(in.trans[x].symbol, in.trans[y].symbol); c != 0) return c < 0;
    return in.trans[x].args.size() < in.trans[y].args.size();
  };
  std::sort(bySymbol.begin(), bySymbol.end(), symbolLess);

  PlainTA a;
  a.states = qs.size();
  a.final.assign(qs.size(), 0);
  for (StateId q : in.finals) a.final[dense(q)] = 1;
  a.symbol.assign(nt, 0);
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < nt; ++i) {
    // Neighbours that compare equal share a number, so f/1, f/1, f/2 get 0, 0, 1.
    if (i > 0 && symbolLess(bySymbol[i - 1], bySymbol[i])) ++id;
    a.symbol[bySymbol[i]] = id;
  }
  std::vector<std::uint32_t> origin(nt);
  for (std::size_t t = 0; t < nt; ++t) {
    for (StateId q : in.trans[t].args) a.args.push_back(dense(q));
    // argStart already holds a leading 0, so pushing each end also gives the next start.
    a.argStart.push_back(static_cast<std::uint32_t>(a.args.size()));
    a.target.push_back(dense(in.trans[t].target));
    origin[t] = static_cast<std::uint32_t>(t);
  }
  // Afterwards t counts the surviving transitions, and only origin[t] leads back to in.trans.
  a = reduce(std::move(a), origin);

  TA<F, StateId> out;
  for (std::size_t q = 0; q < a.states; ++q)
    if (a.final[q]) out.finals.push_back(static_cast<StateId>(q));
  out.trans.reserve(a.target.size());
  for (std::size_t t = 0; t < a.target.size(); ++t) {
    std::vector<StateId> args(a.args.begin() + a.argStart[t], a.args.begin() + a.argStart[t + 1]);
    out.trans.push_back({in.trans[origin[t]].symbol, std::move(args), static_cast<StateId>(a.target[t])});
  }
  return normalizeTA(std::move(out));
}

}  // namespace tarn::ta
