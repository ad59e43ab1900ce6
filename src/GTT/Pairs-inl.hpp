// The bodies of GTT/Pairs.hpp.
#pragma once

#include "GTT/Pairs.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "TA/Normalize-inl.hpp"
#include "TA/Union-inl.hpp"

namespace tarn::gtt {

template <class F, class Q>
std::vector<std::pair<Q, Q>> nullaryPairs(const std::vector<ta::Transition<F, Q>>& transA, const ta::TA<F, Q>& b) {
  std::vector<std::pair<Q, Q>> out;
  for (const auto& ta : transA) {
    if (!ta.args.empty()) continue;
    for (const auto& tb : b.trans)
      if (tb.args.empty() && util::equivalent(ta.symbol, tb.symbol)) out.emplace_back(ta.target, tb.target);
  }
  return out;
}

template <class F, class Q>
std::vector<std::pair<Q, Q>> pairSuccessors(const std::vector<ta::Transition<F, Q>>& transA,
                                            const std::vector<ta::EpsilonTransition<Q>>& epsA, const ta::TA<F, Q>& b,
                                            const std::pair<Q, Q>& pq, const PairSet<Q>& visited) {
  const auto& [p, q] = pq;
  std::vector<std::pair<Q, Q>> out;
  for (const auto& e : epsA)
    if (util::equivalent(e.source, p)) out.emplace_back(e.target, q);
  for (const auto& e : b.eps)
    if (util::equivalent(e.source, q)) out.emplace_back(p, e.target);
  for (const auto& ta : transA) {
    for (const auto& tb : b.trans) {
      if (!util::equivalent(ta.symbol, tb.symbol)) continue;
      if (ta.args.size() != tb.args.size()) continue;
      bool holds = false;
      for (std::size_t i = 0; i < ta.args.size() && !holds; ++i)
        holds = util::equivalent(ta.args[i], p) && util::equivalent(tb.args[i], q);
      if (!holds) continue;
      bool all = true;
      for (std::size_t i = 0; i < ta.args.size() && all; ++i)
        all = visited.contains(std::pair<Q, Q>(ta.args[i], tb.args[i]));
      if (all) out.emplace_back(ta.target, tb.target);
    }
  }
  return out;
}

namespace detail {

// Distinct values ascending; the position of a value is its dense number.
template <class T>
struct Numbering {
  std::vector<T> values;

  explicit Numbering(std::vector<T> xs) : values(util::nubSorted(std::move(xs))) {}

  // -1 when the value is not numbered.
  std::int32_t find(const T& x) const {
    auto it = std::lower_bound(values.begin(), values.end(), x);
    if (it == values.end() || x < *it) return -1;
    return static_cast<std::int32_t>(it - values.begin());
  }
  std::size_t size() const { return values.size(); }
};

template <class F, class Q>
void appendTransitionStates(const ta::TA<F, Q>& a, std::vector<Q>& out) {
  for (const auto& t : a.trans) {
    out.push_back(t.target);
    out.insert(out.end(), t.args.begin(), t.args.end());
  }
  for (const auto& e : a.eps) {
    out.push_back(e.source);
    out.push_back(e.target);
  }
}

// An automaton's transitions and epsilon transitions over dense numbers;
// a symbol that the other automaton does not use is -1.
struct DenseTA {
  struct Trans {
    std::int32_t sym;
    std::int32_t target;
    std::uint32_t argBegin;
    std::uint32_t arity;
  };
  std::vector<Trans> trans;
  std::vector<std::int32_t> args;
  std::vector<std::pair<std::int32_t, std::int32_t>> eps;
};

template <class F, class Q, class SymNum, class StateNum>
DenseTA denseTA(const ta::TA<F, Q>& a, const SymNum& syms, const StateNum& qs) {
  DenseTA d;
  d.trans.reserve(a.trans.size());
  for (const auto& t : a.trans) {
    const auto begin = static_cast<std::uint32_t>(d.args.size());
    for (const auto& q : t.args) d.args.push_back(qs.find(q));
    d.trans.push_back({syms.find(t.symbol), qs.find(t.target), begin, static_cast<std::uint32_t>(t.args.size())});
  }
  d.eps.reserve(a.eps.size());
  for (const auto& e : a.eps) d.eps.emplace_back(qs.find(e.source), qs.find(e.target));
  return d;
}

// Compressed lists of values per key 0 .. n-1.
template <class V>
struct Buckets {
  std::vector<std::uint32_t> start;
  std::vector<V> items;

  template <class Entries>  // vector of (key, value)
  Buckets(std::size_t n, const Entries& entries) : start(n + 1, 0), items(entries.size()) {
    for (const auto& e : entries) ++start[static_cast<std::size_t>(e.first) + 1];
    for (std::size_t i = 0; i < n; ++i) start[i + 1] += start[i];
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (const auto& e : entries) items[fill[static_cast<std::size_t>(e.first)]++] = e.second;
  }
  const V* begin(std::int32_t k) const { return items.data() + start[static_cast<std::size_t>(k)]; }
  const V* end(std::int32_t k) const { return items.data() + start[static_cast<std::size_t>(k) + 1]; }
};

// The least set of pairs (p, q), p a state of A and q one of B, that holds the
// pairs of equal nullary symbols and is closed under epsilon steps on either
// side, transition steps, and (when `chaining`; then A and B share one
// numbering) the joining of (p, q) and (q, r) into (p, r). A worklist search:
// transitions of B are indexed by (symbol, arity, position, state), so a new
// pair only meets the transition pairs that have it at some position.
// Returns the pairs ascending. The pairs met are held as a matrix of bits
// where its rows (and, chaining, its columns) take at most matrixWords
// 64-bit words: chaining then joins a pair with a row and a column a word at
// a time. Otherwise they are held as a set.
inline constexpr std::size_t kPairMatrixWords = std::size_t{1} << 22;
std::vector<std::pair<std::int32_t, std::int32_t>> densePairSearch(const DenseTA& a, std::size_t nA, const DenseTA& b,
                                                                   std::size_t nB, std::size_t nSyms, bool chaining,
                                                                   std::size_t matrixWords = kPairMatrixWords);

// The pairs (x, y) with y reachable from x in one or more steps of the graph
// on 0..n-1 with the given edges, ascending.
std::vector<std::pair<std::int32_t, std::int32_t>> denseTransitivePairs(
    std::size_t n, const std::vector<std::pair<std::int32_t, std::int32_t>>& edges);

template <class F, class... Sides>
Numbering<F> symbolNumbering(const Sides&... sides) {
  std::vector<F> syms;
  (..., [&] {
    for (const auto& t : sides.trans) syms.push_back(t.symbol);
  }());
  return Numbering<F>(std::move(syms));
}

}  // namespace detail

template <class F, class QA, class QB>
std::vector<std::pair<QA, QB>> intersectionPairs(const ta::TA<F, QA>& a, const ta::TA<F, QB>& b) {
  const auto syms = detail::symbolNumbering<F>(b);
  std::vector<QA> xs;
  detail::appendTransitionStates(a, xs);
  const detail::Numbering<QA> numA(std::move(xs));
  std::vector<QB> ys;
  detail::appendTransitionStates(b, ys);
  const detail::Numbering<QB> numB(std::move(ys));
  const auto dense = detail::densePairSearch(detail::denseTA(a, syms, numA), numA.size(),
                                             detail::denseTA(b, syms, numB), numB.size(), syms.size(), false);
  std::vector<std::pair<QA, QB>> out;
  out.reserve(dense.size());
  for (const auto& [p, q] : dense)
    out.emplace_back(numA.values[static_cast<std::size_t>(p)], numB.values[static_cast<std::size_t>(q)]);
  return out;
}

template <class F, class Q>
std::vector<std::pair<Q, Q>> chainedIntersectionPairs(const ta::TA<F, Q>& a, const ta::TA<F, Q>& b) {
  const auto syms = detail::symbolNumbering<F>(b);
  std::vector<Q> xs;
  detail::appendTransitionStates(a, xs);
  detail::appendTransitionStates(b, xs);
  const detail::Numbering<Q> num(std::move(xs));
  const auto dense = detail::densePairSearch(detail::denseTA(a, syms, num), num.size(), detail::denseTA(b, syms, num),
                                             num.size(), syms.size(), true);
  std::vector<std::pair<Q, Q>> out;
  out.reserve(dense.size());
  for (const auto& [p, q] : dense)
    out.emplace_back(num.values[static_cast<std::size_t>(p)], num.values[static_cast<std::size_t>(q)]);
  return out;
}

namespace detail {

// The relation as (key, partner) entries sorted by key only, so that the
// partners of one key keep their relation order.
template <class Q>
std::vector<std::pair<Q, Q>> keyedRelation(std::vector<std::pair<Q, Q>> byKey) {
  std::stable_sort(byKey.begin(), byKey.end(), [&](const auto& x, const auto& y) { return x.first < y.first; });
  return byKey;
}

template <class Q>
auto keyRun(const std::vector<std::pair<Q, Q>>& byKey, const Q& k) {
  const auto lo = std::partition_point(byKey.begin(), byKey.end(), [&](const auto& e) { return e.first < k; });
  const auto hi = std::partition_point(lo, byKey.end(), [&](const auto& e) { return !(k < e.first); });
  return std::pair(lo, hi);
}

template <class Q>
std::vector<std::pair<Q, Q>> swapped(const std::vector<std::pair<Q, Q>>& rel) {
  std::vector<std::pair<Q, Q>> out;
  out.reserve(rel.size());
  for (const auto& [x, y] : rel) out.emplace_back(y, x);
  return out;
}

// Per transition in list order, one copy per partner of its target, the
// partners in reverse order of their pairs.
template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetBy(const std::vector<ta::Transition<F, Q>>& trans,
                                             const std::vector<std::pair<Q, Q>>& byKey) {
  std::vector<ta::Transition<F, Q>> out;
  if (byKey.empty()) return out;
  for (const auto& t : trans) {
    const auto [lo, hi] = keyRun(byKey, t.target);
    for (auto it = hi; it != lo;) {
      --it;
      out.push_back(ta::Transition<F, Q>{t.symbol, t.args, it->second});
    }
  }
  return out;
}

template <class Q>
std::vector<ta::EpsilonTransition<Q>> retargetEpsBy(const std::vector<ta::EpsilonTransition<Q>>& eps,
                                                    const std::vector<std::pair<Q, Q>>& byKey) {
  std::vector<ta::EpsilonTransition<Q>> out;
  if (byKey.empty()) return out;
  for (const auto& e : eps) {
    const auto [lo, hi] = keyRun(byKey, e.target);
    for (auto it = hi; it != lo;) {
      --it;
      out.push_back(ta::EpsilonTransition<Q>{e.source, it->second});
    }
  }
  return out;
}

}  // namespace detail

template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetTransitions(const std::vector<ta::Transition<F, Q>>& trans,
                                                      const std::vector<std::pair<Q, Q>>& rel) {
  return detail::retargetBy(trans, detail::keyedRelation(rel));
}

template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetTransitionsBack(const std::vector<ta::Transition<F, Q>>& trans,
                                                          const std::vector<std::pair<Q, Q>>& rel) {
  return detail::retargetBy(trans, detail::keyedRelation(detail::swapped(rel)));
}

template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetLeftTransitions(const GTT<F, Q>& g, const std::vector<std::pair<Q, Q>>& rel) {
  return retargetTransitions(g.leftTA.trans, rel);
}

template <class F, class Q>
std::vector<ta::Transition<F, Q>> retargetRightTransitions(const GTT<F, Q>& g,
                                                           const std::vector<std::pair<Q, Q>>& rel) {
  return retargetTransitionsBack(g.rightTA.trans, rel);
}

template <class Q>
std::vector<ta::EpsilonTransition<Q>> retargetEpsilons(const std::vector<ta::EpsilonTransition<Q>>& eps,
                                                       const std::vector<std::pair<Q, Q>>& rel) {
  return detail::retargetEpsBy(eps, detail::keyedRelation(rel));
}

template <class Q>
std::vector<ta::EpsilonTransition<Q>> retargetEpsilonsBack(const std::vector<ta::EpsilonTransition<Q>>& eps,
                                                           const std::vector<std::pair<Q, Q>>& rel) {
  return detail::retargetEpsBy(eps, detail::keyedRelation(detail::swapped(rel)));
}

template <class Q>
std::vector<std::pair<Q, util::OrderedSet<Q>>> successorEntries(const std::vector<std::pair<Q, Q>>& rel) {
  std::vector<std::pair<Q, util::OrderedSet<Q>>> out;
  out.reserve(rel.size());
  for (const auto& [x, y] : rel) {
    util::OrderedSet<Q> s;
    s.insert(y);
    out.emplace_back(x, std::move(s));
  }
  return out;
}

template <class Q>
std::vector<std::pair<Q, util::OrderedSet<Q>>> predecessorEntries(const std::vector<std::pair<Q, Q>>& rel) {
  return successorEntries(detail::swapped(rel));
}

namespace detail {

// Representative of every first component x of the relation: the least of x
// and the states y with both (x, y) and (y, x) in the relation. Sorted by
// state; `merges` tells whether any state gets another name.
template <class Q>
struct Representatives {
  std::vector<std::pair<Q, Q>> map;
  bool merges = false;

  const Q& operator()(const Q& q) const {
    const auto it = std::partition_point(map.begin(), map.end(), [&](const auto& e) { return e.first < q; });
    if (it == map.end() || q < it->first) return q;
    return it->second;
  }
};

template <class Q>
Representatives<Q> representatives(const std::vector<std::pair<Q, Q>>& sortedRel) {
  Representatives<Q> reps{{}, false};
  for (auto it = sortedRel.begin(); it != sortedRel.end();) {
    const Q& x = it->first;
    const Q* best = &x;
    for (; it != sortedRel.end() && !(x < it->first); ++it) {
      const Q& y = it->second;
      if (y < *best && std::binary_search(sortedRel.begin(), sortedRel.end(), std::pair<Q, Q>(y, x))) best = &y;
    }
    if (*best < x) reps.merges = true;
    reps.map.emplace_back(x, *best);
  }
  return reps;
}

template <class Q, class Rep>
std::vector<std::pair<Q, Q>> renameRelation(const std::vector<std::pair<Q, Q>>& rel, const Rep& rep) {
  std::vector<std::pair<Q, Q>> out;
  out.reserve(rel.size());
  for (const auto& [x, y] : rel) out.emplace_back(rep(x), rep(y));
  return util::nubSorted(std::move(out));
}

}  // namespace detail

template <class Q>
std::vector<std::pair<Q, Q>> collapseCyclesRel(const std::vector<std::pair<Q, Q>>& rel) {
  const auto sorted = util::nubSorted(rel);
  const auto reps = detail::representatives(sorted);
  if (!reps.merges) return sorted;
  return detail::renameRelation(sorted, reps);
}

template <class F, class Q>
std::pair<std::vector<std::pair<Q, Q>>, GTT<F, Q>> collapseCyclesGTT(const std::vector<std::pair<Q, Q>>& rel,
                                                                     const GTT<F, Q>& g) {
  const auto sorted = util::nubSorted(rel);
  const auto reps = detail::representatives(sorted);
  if (!reps.merges) return {sorted, GTT<F, Q>{ta::normalizeTA(g.leftTA), ta::normalizeTA(g.rightTA)}};
  const auto id = [](const F& f) -> const F& { return f; };
  const auto rep = [&](const Q& q) -> Q { return reps(q); };
  return {detail::renameRelation(sorted, reps),
          GTT<F, Q>{ta::normalizeTA(ta::mapTA(id, rep, g.leftTA)), ta::normalizeTA(ta::mapTA(id, rep, g.rightTA))}};
}

}  // namespace tarn::gtt
