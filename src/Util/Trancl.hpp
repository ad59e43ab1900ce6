// Transitive and reflexive-transitive closure of a finite relation given as a
// list of pairs (a, b), a step from a to b.
//
//   trancl(rel)                  -> PairHashSet: every (a, c) with c reached
//                                   from a in one or more steps
//   rtrancl(rel)                 -> trancl plus (a, a) for every first
//                                   component a (not for elements that occur
//                                   only as second components)
//   tranclSuccessors(rel)(x)     -> elements reached from x in >= 1 steps
//                                   ([] for x that starts no pair)
//   rtranclSuccessors(rel)(x)    -> x and everything reached from x
//                                   ([x] for x that starts no pair)
//
// The successor functions compute their table once, on first application, and
// share it between copies; a function belongs to one computation (the lazy
// table is not guarded against first use from two threads). Their answers are
// ascending, each element once. find(x) gives the stored answer
// without copying (nullptr for an x that starts no pair).
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Order.hpp"
#include "Util/Saturate.hpp"

namespace tarn::util {

template <class T>
using Relation = std::vector<std::pair<T, T>>;

template <class T>
using PairHashSet = boost::unordered_flat_set<std::pair<T, T>>;

template <class T>
PairHashSet<T> trancl(const Relation<T>& rel) {
  // Direct successors of each element, later pairs first.
  boost::unordered_flat_map<T, std::vector<T>> direct;
  for (const auto& [a, b] : rel) direct[a].push_back(b);
  for (auto& kv : direct) std::reverse(kv.second.begin(), kv.second.end());
  const auto succ = [&](const std::pair<T, T>& p, const PairHashSet<T>&) {
    std::vector<std::pair<T, T>> out;
    if (auto it = direct.find(p.second); it != direct.end()) {
      out.reserve(it->second.size());
      for (const T& c : it->second) out.emplace_back(p.first, c);
    }
    return out;
  };
  return saturateHashSet(rel, succ);
}

template <class T>
PairHashSet<T> rtrancl(const Relation<T>& rel) {
  PairHashSet<T> out;
  for (const auto& p : rel) out.emplace(p.first, p.first);
  auto t = trancl(rel);
  out.insert(t.begin(), t.end());
  return out;
}

template <class T>
class ClosureSuccessors {
 public:
  ClosureSuccessors(Relation<T> rel, bool reflexive)
      : state_(std::make_shared<State>(State{std::move(rel), reflexive, std::nullopt})) {}

  // The answer for an x that starts some pair, or nullptr.
  const std::vector<T>* find(const T& x) const {
    const Table& table = this->table();
    auto it = table.find(x);
    return it == table.end() ? nullptr : &it->second;
  }

  std::vector<T> operator()(const T& x) const {
    if (const auto* l = find(x)) return *l;
    if (state_->reflexive) return {x};
    return {};
  }

 private:
  using Table = boost::unordered_flat_map<T, std::vector<T>>;
  struct State {
    Relation<T> rel;
    bool reflexive;
    std::optional<Table> table;
  };

  const Table& table() const {
    State& s = *state_;
    if (!s.table) {
      auto closure = s.reflexive ? rtrancl(s.rel) : trancl(s.rel);
      Table t;
      for (const auto& [a, c] : closure) t[a].push_back(c);
      // Ascending answers, so that nothing downstream sees the hash layout.
      for (auto& kv : t) std::sort(kv.second.begin(), kv.second.end(), std::less<>{});
      s.table = std::move(t);
      s.rel = {};
    }
    return *s.table;
  }

  std::shared_ptr<State> state_;
};

template <class T>
ClosureSuccessors<T> tranclSuccessors(Relation<T> rel) {
  return ClosureSuccessors<T>(std::move(rel), false);
}

template <class T>
ClosureSuccessors<T> rtranclSuccessors(Relation<T> rel) {
  return ClosureSuccessors<T>(std::move(rel), true);
}

}  // namespace tarn::util
