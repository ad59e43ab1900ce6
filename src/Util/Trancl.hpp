// Transitive and reflexive-transitive closure of a finite relation given as a
// list of pairs (a, b), a step from a to b.
//
//   trancl<Cmp, Hash, Eq>(rel)   -> PairHashSet: every (a, c) with c reached
//                                   from a in one or more steps
//   rtrancl<Cmp, Hash, Eq>(rel)  -> trancl plus (a, a) for every first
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
// ascending under Cmp, each element once. find(x) gives the stored answer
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

// Hash of a pair: the hash of the second component salted with that of the first.
template <class Hash = DefaultHash>
struct PairHash {
  [[no_unique_address]] Hash hash{};
  template <class A, class B>
  std::size_t operator()(const std::pair<A, B>& p) const {
    std::size_t seed = hash(p.first);
    boost::hash_combine(seed, hash(p.second));
    return seed;
  }
};

template <class Eq = std::equal_to<>>
struct PairEq {
  [[no_unique_address]] Eq eq{};
  template <class A, class B>
  bool operator()(const std::pair<A, B>& x, const std::pair<A, B>& y) const {
    return eq(x.first, y.first) && eq(x.second, y.second);
  }
};

template <class T, class Hash = DefaultHash, class Eq = std::equal_to<>>
using PairHashSet = boost::unordered_flat_set<std::pair<T, T>, PairHash<Hash>, PairEq<Eq>>;

template <class Cmp = std::less<>, class Hash = DefaultHash, class Eq = std::equal_to<>, class T>
PairHashSet<T, Hash, Eq> trancl(const Relation<T>& rel, Cmp = {}, Hash hash = {}, Eq eq = {}) {
  // Direct successors of each element, later pairs first.
  boost::unordered_flat_map<T, std::vector<T>, Hash, Eq> direct(0, hash, eq);
  for (const auto& [a, b] : rel) direct[a].push_back(b);
  for (auto& kv : direct) std::reverse(kv.second.begin(), kv.second.end());
  const auto succ = [&](const std::pair<T, T>& p, const PairHashSet<T, Hash, Eq>&) {
    std::vector<std::pair<T, T>> out;
    if (auto it = direct.find(p.second); it != direct.end()) {
      out.reserve(it->second.size());
      for (const T& c : it->second) out.emplace_back(p.first, c);
    }
    return out;
  };
  return saturateHashSet(rel, succ, PairHash<Hash>{hash}, PairEq<Eq>{eq});
}

template <class Cmp = std::less<>, class Hash = DefaultHash, class Eq = std::equal_to<>, class T>
PairHashSet<T, Hash, Eq> rtrancl(const Relation<T>& rel, Cmp cmp = {}, Hash hash = {}, Eq eq = {}) {
  PairHashSet<T, Hash, Eq> out(0, PairHash<Hash>{hash}, PairEq<Eq>{eq});
  for (const auto& p : rel) out.emplace(p.first, p.first);
  auto t = trancl(rel, cmp, hash, eq);
  out.insert(t.begin(), t.end());
  return out;
}

template <class T, class Cmp = std::less<>, class Hash = DefaultHash, class Eq = std::equal_to<>>
class ClosureSuccessors {
 public:
  ClosureSuccessors(Relation<T> rel, bool reflexive, Cmp cmp = {}, Hash hash = {}, Eq eq = {})
      : state_(std::make_shared<State>(State{std::move(rel), reflexive, cmp, hash, eq, std::nullopt})) {}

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
  using Table = boost::unordered_flat_map<T, std::vector<T>, Hash, Eq>;
  struct State {
    Relation<T> rel;
    bool reflexive;
    Cmp cmp;
    Hash hash;
    Eq eq;
    std::optional<Table> table;
  };

  const Table& table() const {
    State& s = *state_;
    if (!s.table) {
      auto closure = s.reflexive ? rtrancl(s.rel, s.cmp, s.hash, s.eq) : trancl(s.rel, s.cmp, s.hash, s.eq);
      Table t(0, s.hash, s.eq);
      for (const auto& [a, c] : closure) t[a].push_back(c);
      // Ascending answers, so that nothing downstream sees the hash layout.
      for (auto& kv : t) std::sort(kv.second.begin(), kv.second.end(), s.cmp);
      s.table = std::move(t);
      s.rel = {};
    }
    return *s.table;
  }

  std::shared_ptr<State> state_;
};

template <class Cmp = std::less<>, class Hash = DefaultHash, class Eq = std::equal_to<>, class T>
ClosureSuccessors<T, Cmp, Hash, Eq> tranclSuccessors(Relation<T> rel, Cmp cmp = {}, Hash hash = {}, Eq eq = {}) {
  return ClosureSuccessors<T, Cmp, Hash, Eq>(std::move(rel), false, cmp, hash, eq);
}

template <class Cmp = std::less<>, class Hash = DefaultHash, class Eq = std::equal_to<>, class T>
ClosureSuccessors<T, Cmp, Hash, Eq> rtranclSuccessors(Relation<T> rel, Cmp cmp = {}, Hash hash = {}, Eq eq = {}) {
  return ClosureSuccessors<T, Cmp, Hash, Eq>(std::move(rel), true, cmp, hash, eq);
}

}  // namespace tarn::util
