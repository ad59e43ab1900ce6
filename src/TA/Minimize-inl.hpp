// The bodies of TA/Minimize.hpp.
#pragma once

#include "TA/Minimize.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "TA/Collapse-inl.hpp"
#include "TA/Normalize-inl.hpp"

namespace tarn::ta {

namespace minimize_detail {

template <class F>
struct ArgContext {
  F symbol;
  std::vector<StateId> left;  // argument states left of the cut, nearest first
  std::vector<StateId> right;
};

template <class F>
struct ArgEntry {
  StateId arg;
  ArgContext<F> context;
  StateId target;
};

template <class CmpF>
struct ArgContextLess {
  [[no_unique_address]] CmpF cmpF{};
  template <class F>
  std::weak_ordering compare(const ArgContext<F>& a, const ArgContext<F>& b) const {
    if (auto c = util::compareUnder(cmpF, a.symbol, b.symbol); c != 0) return c;
    if (auto c = util::weakCompareLists(a.left, b.left); c != 0) return c;
    return util::weakCompareLists(a.right, b.right);
  }
  template <class F>
  bool operator()(const ArgContext<F>& a, const ArgContext<F>& b) const {
    return compare(a, b) < 0;
  }
};

template <class CmpF>
struct ArgEntryLess {
  ArgContextLess<CmpF> ctx{};
  template <class F>
  bool operator()(const ArgEntry<F>& a, const ArgEntry<F>& b) const {
    if (a.arg != b.arg) return a.arg < b.arg;
    if (auto c = ctx.compare(a.context, b.context); c != 0) return c < 0;
    return a.target < b.target;
  }
};

}  // namespace minimize_detail

template <class CmpF, class F>
TA<F, StateId> minimize(const TA<F, StateId>& input, CmpF cmpF) {
  using Block = std::vector<StateId>;  // ascending
  const TA<F, StateId> a = collapseEpsilonCycles(input, cmpF);
  const StateId n = maxStateId(states(a), -1);
  const std::size_t slots = static_cast<std::size_t>(n + 2);  // slot of x is x + 1
  const auto valid = [&](StateId x) { return x >= -1 && x <= n; };
  const auto slot = [](StateId x) { return static_cast<std::size_t>(x + 1); };

  // Initial partition.
  std::vector<char> isFinal(slots, 0);
  for (StateId q : a.finals)
    if (q >= 0) isFinal[slot(q)] = 1;
  std::vector<Block> partition(3);
  partition[0].push_back(-1);
  for (StateId x = 0; x <= n; ++x) partition[isFinal[slot(x)] ? 1 : 2].push_back(x);

  // Entries, ascending and without duplicates, and the context of each.
  std::vector<minimize_detail::ArgEntry<F>> entries;
  for (const auto& t : a.trans) {
    const std::size_t k = t.args.size();
    for (std::size_t i = 0; i < k; ++i) {
      std::vector<StateId> left(t.args.rend() - static_cast<std::ptrdiff_t>(i), t.args.rend());
      std::vector<StateId> right(t.args.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.args.end());
      entries.push_back({t.args[i], {t.symbol, std::move(left), std::move(right)}, t.target});
    }
  }
  for (const auto& t : a.trans)
    if (t.args.empty()) entries.push_back({-1, {t.symbol, {}, {}}, t.target});
  util::sortUnique(entries, minimize_detail::ArgEntryLess<CmpF>{{cmpF}});

  std::map<minimize_detail::ArgContext<F>, std::size_t, minimize_detail::ArgContextLess<CmpF>> contextId(
      minimize_detail::ArgContextLess<CmpF>{cmpF});
  std::vector<std::vector<std::pair<StateId, StateId>>> contextPairs;  // (argument, target)
  std::vector<std::size_t> entryContext;
  entryContext.reserve(entries.size());
  for (const auto& e : entries) {
    auto [it, fresh] = contextId.try_emplace(e.context, contextPairs.size());
    if (fresh) contextPairs.emplace_back();
    contextPairs[it->second].emplace_back(e.arg, e.target);
    entryContext.push_back(it->second);
  }

  // Epsilon closures up (forwards) and down (backwards), the state included.
  util::Relation<StateId> fwd, bwd;
  for (const auto& e : a.eps) {
    fwd.emplace_back(e.source, e.target);
    bwd.emplace_back(e.target, e.source);
  }
  const auto upSucc = util::rtranclSuccessors(std::move(fwd));
  const auto downSucc = util::rtranclSuccessors(std::move(bwd));
  const auto forEachIn = [&](const auto& succ, StateId x, auto&& visit) {
    if (a.eps.empty()) return visit(x);
    if (const auto* l = succ.find(x)) {
      for (StateId y : *l)
        if (visit(y)) return true;
      return false;
    }
    return visit(x);
  };

  std::vector<std::size_t> blockOf(slots);
  const auto blockOfChecked = [&](StateId x, const char* where) {
    if (!valid(x)) util::fatal(where);
    return blockOf[slot(x)];
  };
  // down(x) meets block b.
  const auto reachedFrom = [&](StateId x, std::size_t b) {
    return forEachIn(downSucc, x, [&](StateId y) { return valid(y) && blockOf[slot(y)] == b; });
  };
  std::vector<std::uint32_t> mark(slots, 0);
  std::uint32_t stamp = 0;

  for (;;) {
    for (std::size_t b = 0; b < partition.size(); ++b)
      for (StateId x : partition[b]) blockOf[slot(x)] = b;
    std::vector<std::vector<std::size_t>> epsInto(partition.size()), entriesInto(partition.size());
    for (std::size_t j = 0; j < a.eps.size(); ++j)
      if (valid(a.eps[j].target)) epsInto[blockOf[slot(a.eps[j].target)]].push_back(j);
    for (std::size_t j = 0; j < entries.size(); ++j)
      if (valid(entries[j].target)) entriesInto[blockOf[slot(entries[j].target)]].push_back(j);

    std::vector<Block> next;
    next.reserve(partition.size() + 1);
    const auto trySplit = [&](const Block& d, auto&& inS) {
      Block s, rest;
      for (StateId x : d) (inS(x) ? s : rest).push_back(x);
      if (rest.empty()) return false;
      next.push_back(std::move(s));
      next.push_back(std::move(rest));
      return true;
    };
    for (std::size_t db = 0; db < partition.size(); ++db) {
      const Block& d = partition[db];
      bool split = false;
      for (std::size_t j : epsInto[db]) {
        const std::size_t b = blockOfChecked(a.eps[j].source, "src/TA/Minimize:101:25-55|[ptp]");
        if ((split = trySplit(d, [&](StateId x) { return reachedFrom(x, b); }))) break;
      }
      if (!split)
        for (std::size_t j : entriesInto[db]) {
          const std::size_t b = blockOfChecked(entries[j].arg, "src/TA/Minimize:111:25-55|[ptp]");
          ++stamp;
          for (const auto& [x, t] : contextPairs[entryContext[j]])
            if (reachedFrom(x, b))
              forEachIn(upSucc, t, [&](StateId y) {
                if (valid(y)) mark[slot(y)] = stamp;
                return false;
              });
          if ((split = trySplit(d, [&](StateId x) { return mark[slot(x)] == stamp; }))) break;
        }
      if (!split) next.push_back(d);
    }
    const bool done = next.size() == partition.size();
    partition = std::move(next);
    if (done) break;
  }

  for (std::size_t b = 0; b < partition.size(); ++b)
    for (StateId x : partition[b]) blockOf[slot(x)] = b;
  const auto classOf = [&](StateId q) -> StateId {
    if (!valid(q)) util::fatal("src/TA/Minimize:81:42-55|lambda");
    return static_cast<StateId>(blockOf[slot(q)]);
  };
  return normalizeTA(mapTA([](const F& f) -> const F& { return f; }, classOf, a), cmpF);
}

}  // namespace tarn::ta
