// The bodies of RRn/Compose.hpp.
#pragma once

#include "RRn/Compose.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <boost/container/flat_map.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "RRn/Lift-inl.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::rrn {

namespace compose_detail {

using ta::StateId;

inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The states of one operand as the digits of a key: 0 for an absent state,
// q - lo + 1 for q, so that keys order as the states do, absent first.
struct Digits {
  StateId lo = 0;
  std::uint64_t radix = 1;  // digit values, absent included
  bool ok = true;           // the radix fits

  template <class F>
  explicit Digits(const ta::TA<F, StateId>& a) {
    bool any = false;
    StateId hi = 0;
    const auto see = [&](StateId q) {
      if (!any || q < lo) lo = q;
      if (!any || q > hi) hi = q;
      any = true;
    };
    for (StateId q : a.finals) see(q);
    for (const auto& t : a.trans) {
      see(t.target);
      for (StateId q : t.args) see(q);
    }
    if (!any) return;
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
    ok = span < (std::uint64_t{1} << 62);
    radix = ok ? span + 2 : 1;
  }
  std::uint64_t of(StateId q) const { return static_cast<std::uint64_t>(q) - static_cast<std::uint64_t>(lo) + 1; }
  // Digit d > 0 back to its state.
  StateId state(std::uint64_t d) const { return static_cast<StateId>(static_cast<std::uint64_t>(lo) + (d - 1)); }
};

// Whether radices multiply to at most 2^63 keys.
inline bool keysFit(const Digits& p, const Digits& t, const Digits& q) {
  if (!p.ok || !t.ok || !q.ok) return false;
  std::uint64_t n = 1;
  for (std::uint64_t r : {p.radix, t.radix, t.radix, q.radix}) {
    if (n > (std::uint64_t{1} << 63) / r) return false;
    n *= r;
  }
  return true;
}

// Compressed lists: for each of n slots, the items pushed for it, in order.
struct Lists {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> items;
  template <class Each>
  void build(std::size_t n, Each&& each) {
    start.assign(n + 1, 0);
    each([&](std::size_t slot, std::uint32_t) { ++start[slot + 1]; });
    for (std::size_t i = 0; i < n; ++i) start[i + 1] += start[i];
    items.resize(start[n]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    each([&](std::size_t slot, std::uint32_t item) { items[fill[slot]++] = item; });
  }
  const std::uint32_t* begin(std::size_t slot) const { return items.data() + start[slot]; }
  const std::uint32_t* end(std::size_t slot) const { return items.data() + start[slot + 1]; }
};

}  // namespace compose_detail

template <class F, class S>
bool rrnComposable(const RRn<F, S, ta::StateId>& r, const RRn<F, S, ta::StateId>& terms,
                   const RRn<F, S, ta::StateId>& s) {
  if (r.arity != 2 || s.arity != 2 || terms.arity != 1) return false;
  if (!r.ta.eps.empty() || !s.ta.eps.empty() || !terms.ta.eps.empty()) return false;
  for (const auto* a : {&r.ta, &s.ta})
    for (const auto& t : a->trans)
      if (t.symbol.size() != 2) return false;
  for (const auto& t : terms.ta.trans)
    if (t.symbol.size() != 1 || !t.symbol[0]) return false;
  using compose_detail::Digits;
  return compose_detail::keysFit(Digits(r.ta), Digits(terms.ta), Digits(s.ta));
}

template <class F, class S>
RRn<F, S, ta::StateId> rrnCompose(const RRn<F, S, ta::StateId>& r, const RRn<F, S, ta::StateId>& terms,
                                  const RRn<F, S, ta::StateId>& s) {
  using namespace compose_detail;
  const auto& ra = r.ta;
  const auto& tt = terms.ta;
  const auto& sa = s.ta;

  RRn<F, S, StateId> out;
  out.arity = 2;
  // Usually all three over one signature, ascending already: the merges
  // give it back.
  const auto ascending = [](const auto& sig) {
    for (std::size_t i = 1; i < sig.size(); ++i)
      if (!(sig[i - 1] < sig[i])) return false;
    return true;
  };
  if (r.signature == terms.signature && s.signature == terms.signature && ascending(terms.signature))
    out.signature = terms.signature;
  else
    out.signature =
        mergeSignatures(mergeSignatures(r.signature, terms.signature), mergeSignatures(terms.signature, s.signature));

  // Every entry of a symbol as a rank: 0 absent, a present symbol one more
  // than the number of smaller ones (equal ones share a rank).
  // Usually few symbols, each met many times: one already listed is found by
  // a look at the last one listed, or else along the list while it is short
  // (a longer list takes repetitions, which the sorting drops).
  std::vector<F> symbols;
  const auto list = [&](const F& f) {
    if (!symbols.empty() && util::equivalent(symbols.back(), f)) return;
    if (symbols.size() <= 16)
      for (const F& g : symbols)
        if (util::equivalent(g, f)) return;
    symbols.push_back(f);
  };
  for (const auto* a : {&ra, &sa})
    for (const auto& t : a->trans)
      for (std::size_t i = 0; i < 2; ++i)
        if (const auto e = t.symbol[i]) list(*e);
  for (const auto& t : tt.trans) list(*t.symbol[0]);
  util::sortUnique(symbols);
  const std::uint32_t ranks = static_cast<std::uint32_t>(symbols.size()) + 1;
  const auto rankOf = [&](const std::optional<F>& e) -> std::uint32_t {
    if (!e) return 0;
    return static_cast<std::uint32_t>(std::lower_bound(symbols.begin(), symbols.end(), *e) - symbols.begin()) + 1;
  };
  const auto entryRanks = [&](const auto& trans, std::size_t i) {
    std::vector<std::uint32_t> v;
    v.reserve(trans.size());
    for (const auto& t : trans) v.push_back(rankOf(t.symbol[i]));
    return v;
  };
  const std::vector<std::uint32_t> rx = entryRanks(ra.trans, 0), ry = entryRanks(ra.trans, 1);
  const std::vector<std::uint32_t> sy = entryRanks(sa.trans, 0), sz = entryRanks(sa.trans, 1);
  const std::vector<std::uint32_t> tf = entryRanks(tt.trans, 0);

  // The projection's widths by rank: a symbol's number of arguments, its
  // last declaration counting; -1 for a symbol that no declaration has.
  std::vector<std::int64_t> width(ranks, 0);
  {
    boost::container::flat_map<F, std::int64_t, std::less<>> arity;
    arity.reserve(out.signature.size());
    for (const auto& [f, n] : util::arities(out.signature)) arity.insert_or_assign(f, static_cast<std::int64_t>(n));
    for (std::uint32_t i = 1; i < ranks; ++i) {
      const auto it = arity.find(symbols[i - 1]);
      width[i] = it == arity.end() ? -1 : it->second;
    }
  }

  // The transitions by target: those of r, of s (each target's run by its
  // middle entry), and of terms by target and symbol.
  const Digits dp(ra), dt(tt), dq(sa);
  Lists rBy, sBy, tBy;
  rBy.build(dp.radix - 1, [&](auto&& add) {
    for (std::uint32_t i = 0; i < ra.trans.size(); ++i) add(dp.of(ra.trans[i].target) - 1, i);
  });
  sBy.build(dq.radix - 1, [&](auto&& add) {
    for (std::uint32_t i = 0; i < sa.trans.size(); ++i) add(dq.of(sa.trans[i].target) - 1, i);
  });
  for (std::size_t q = 0; q + 1 < dq.radix; ++q)
    std::stable_sort(sBy.items.begin() + sBy.start[q], sBy.items.begin() + sBy.start[q + 1],
                     [&](std::uint32_t a, std::uint32_t b) { return sy[a] < sy[b]; });
  tBy.build((dt.radix - 1) * ranks, [&](auto&& add) {
    for (std::uint32_t i = 0; i < tt.trans.size(); ++i) add((dt.of(tt.trans[i].target) - 1) * ranks + tf[i], i);
  });

  // Keys: the digits of (p, a, b, q) in this order, p most significant.
  const std::uint64_t rq = dq.radix, rbq = dt.radix * rq, rabq = dt.radix * rbq;
  const std::uint64_t keys = dp.radix * rabq;
  const auto digit = [](const Digits& d, const ta::StateList<StateId>* args, std::size_t i) -> std::uint64_t {
    return args != nullptr && i < args->size() ? d.of((*args)[i]) : 0;
  };

  // The built quadruples, numbered as met (in a table over all keys when
  // that is small); the worklist holds those not yet expanded.
  std::vector<std::uint64_t> keyOf;
  std::vector<std::uint32_t> work;
  const bool dense = keys <= 64 * (ra.trans.size() + sa.trans.size() + 16);
  std::vector<std::uint32_t> table(dense ? keys : 0, kNone);
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> idOf;
  const auto idFor = [&](std::uint64_t k) {
    std::uint32_t* slot = nullptr;
    if (dense) {
      slot = &table[k];
      if (*slot != kNone) return *slot;
    } else {
      const auto [it, fresh] = idOf.try_emplace(k, kNone);
      if (!fresh) return it->second;
      slot = &it->second;
    }
    *slot = static_cast<std::uint32_t>(keyOf.size());
    keyOf.push_back(k);
    work.push_back(*slot);
    return *slot;
  };

  std::vector<std::uint32_t> finals;
  for (StateId p : ra.finals)
    for (StateId a : tt.finals)
      for (StateId b : tt.finals)
        for (StateId q : sa.finals)
          finals.push_back(idFor(dp.of(p) * rabq + dt.of(a) * rbq + dt.of(b) * rq + dq.of(q)));

  // A transition of the product: its target, its arguments (a run of args),
  // the width that the projection keeps, its projected symbol as the ranks
  // x * ranks + z, and the transitions that give the symbol's entries as the
  // cylinders take them: x from r, z from terms (kNone for an absent entry).
  struct Edge {
    std::uint32_t target;
    std::uint32_t argBegin;
    std::uint32_t arity;
    std::uint32_t width;
    std::uint32_t symbol;
    std::uint32_t r;
    std::uint32_t tz;
    bool unknownSymbol;
  };
  std::vector<Edge> edges;
  std::vector<std::uint32_t> args;
  static constexpr std::uint32_t none[1] = {kNone};
  // A nullary edge is its target and its symbol: one quadruple reaches the
  // same pair of end symbols through every middle symbol that joins them (a
  // chain x ->* y *<- z through each y), and only the first of them is kept.
  // It is the one that the sorting below would keep.
  boost::unordered_flat_set<std::uint64_t> nullaryEdges;

  while (!work.empty()) {
    const std::uint32_t id = work.back();
    work.pop_back();
    std::uint64_t k = keyOf[id];
    const std::uint64_t kq = k % rq;
    k /= rq;
    const std::uint64_t kb = k % dt.radix;
    k /= dt.radix;
    const std::uint64_t ka = k % dt.radix;
    const std::uint64_t kp = k / dt.radix;

    // Each component's transitions into its state; an absent state reads no
    // transition, and its tracks must then have absent entries.
    const std::uint32_t *r0 = none, *r1 = none + 1;
    if (kp != 0) r0 = rBy.begin(kp - 1), r1 = rBy.end(kp - 1);
    for (const std::uint32_t* ri = r0; ri != r1; ++ri) {
      const auto* rt = *ri == kNone ? nullptr : &ra.trans[*ri];
      const std::uint32_t x = rt ? rx[*ri] : 0;
      const std::uint32_t y = rt ? ry[*ri] : 0;
      // The middle entry of s is r's.
      const std::uint32_t *s0 = none, *s1 = none + 1;
      if (kq != 0) {
        s0 = std::partition_point(sBy.begin(kq - 1), sBy.end(kq - 1), [&](std::uint32_t i) { return sy[i] < y; });
        s1 = std::partition_point(s0, sBy.end(kq - 1), [&](std::uint32_t i) { return sy[i] == y; });
      } else if (y != 0) {
        continue;
      }
      const std::uint32_t *x0 = none, *x1 = none + 1;
      if (kb != 0) {
        if (x == 0) continue;
        x0 = tBy.begin((kb - 1) * ranks + x), x1 = tBy.end((kb - 1) * ranks + x);
      } else if (x != 0) {
        continue;
      }
      for (const std::uint32_t* si = s0; si != s1; ++si) {
        const auto* st = *si == kNone ? nullptr : &sa.trans[*si];
        const std::uint32_t z = st ? sz[*si] : 0;
        const std::uint32_t *z0 = none, *z1 = none + 1;
        if (ka != 0) {
          if (z == 0) continue;
          z0 = tBy.begin((ka - 1) * ranks + z), z1 = tBy.end((ka - 1) * ranks + z);
        } else if (z != 0) {
          continue;
        }
        const std::int64_t keep = std::max(x != 0 ? width[x] : 0, z != 0 ? width[z] : 0);
        const bool unknown = (x != 0 && width[x] < 0) || (z != 0 && width[z] < 0);
        for (const std::uint32_t* xi = x0; xi != x1; ++xi) {
          const auto* xt = *xi == kNone ? nullptr : &tt.trans[*xi];
          for (const std::uint32_t* zi = z0; zi != z1; ++zi) {
            const auto* zt = *zi == kNone ? nullptr : &tt.trans[*zi];
            const auto count = [](const auto* t) { return t ? t->args.size() : std::size_t{0}; };
            const std::size_t left = std::max(count(rt), count(zt));
            if (left != std::max(count(xt), count(st))) continue;
            if (left == 0 && !nullaryEdges.insert(std::uint64_t{id} << 32 | (x * ranks + z)).second) continue;
            const auto* rArgs = rt ? &rt->args : nullptr;
            const auto* zArgs = zt ? &zt->args : nullptr;
            const auto* xArgs = xt ? &xt->args : nullptr;
            const auto* sArgs = st ? &st->args : nullptr;
            const auto begin = static_cast<std::uint32_t>(args.size());
            for (std::size_t i = 0; i < left; ++i)
              args.push_back(idFor(digit(dp, rArgs, i) * rabq + digit(dt, zArgs, i) * rbq + digit(dt, xArgs, i) * rq +
                                   digit(dq, sArgs, i)));
            edges.push_back(
                Edge{id, begin, static_cast<std::uint32_t>(left),
                     static_cast<std::uint32_t>(std::min<std::int64_t>(keep, static_cast<std::int64_t>(left))),
                     x * ranks + z, *ri, *zi, unknown});
          }
        }
      }
    }
  }

  // Productive quadruples, bottom-up; an edge fires once all its arguments
  // are (missing counts them per occurrence).
  const std::size_t n = keyOf.size();
  std::vector<char> productive(n, 0);
  std::vector<std::uint32_t> missing(edges.size());
  {
    Lists byArg;
    byArg.build(n, [&](auto&& add) {
      for (std::uint32_t e = 0; e < edges.size(); ++e)
        for (std::uint32_t i = 0; i < edges[e].arity; ++i) add(args[edges[e].argBegin + i], e);
    });
    std::vector<std::uint32_t> stack;
    const auto reach = [&](std::uint32_t q) {
      if (!productive[q]) {
        productive[q] = 1;
        stack.push_back(q);
      }
    };
    for (std::uint32_t e = 0; e < edges.size(); ++e) {
      missing[e] = edges[e].arity;
      if (missing[e] == 0) reach(edges[e].target);
    }
    while (!stack.empty()) {
      const std::uint32_t q = stack.back();
      stack.pop_back();
      for (const std::uint32_t* j = byArg.begin(q); j != byArg.end(q); ++j)
        if (--missing[*j] == 0) reach(edges[*j].target);
    }
  }

  // Reachable from the productive finals through edges that fire, reading
  // the first `width` arguments of each (all of them: the trimmed product).
  Lists byTarget;
  byTarget.build(n, [&](auto&& add) {
    for (std::uint32_t e = 0; e < edges.size(); ++e)
      if (missing[e] == 0) add(edges[e].target, e);
  });
  const auto reachable = [&](bool projected) {
    std::vector<char> seen(n, 0);
    std::vector<std::uint32_t> stack;
    const auto reach = [&](std::uint32_t q) {
      if (!seen[q]) {
        seen[q] = 1;
        stack.push_back(q);
      }
    };
    for (std::uint32_t f : finals)
      if (productive[f]) reach(f);
    while (!stack.empty()) {
      const std::uint32_t q = stack.back();
      stack.pop_back();
      for (const std::uint32_t* j = byTarget.begin(q); j != byTarget.end(q); ++j) {
        const Edge& e = edges[*j];
        const std::uint32_t m = projected ? e.width : e.arity;
        for (std::uint32_t i = 0; i < m; ++i) reach(args[e.argBegin + i]);
      }
    }
    return seen;
  };
  const std::vector<char> inProduct = reachable(false);

  // The numbering: ranks of the trimmed product's quadruples by key.
  std::vector<std::uint32_t> kept;
  for (std::uint32_t q = 0; q < n; ++q)
    if (inProduct[q]) kept.push_back(q);
  std::sort(kept.begin(), kept.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf[a] < keyOf[b]; });
  std::vector<std::uint32_t> number(n, kNone);
  for (std::size_t i = 0; i < kept.size(); ++i) number[kept[i]] = static_cast<std::uint32_t>(i);

  for (std::uint32_t j = 0; j < edges.size(); ++j)
    if (edges[j].unknownSymbol && missing[j] == 0 && inProduct[edges[j].target])
      util::fatal("RRn.project: symbol not in signature");

  // The result's transitions, sorted once: records of their ranks, sorted by
  // digits from the last (a least significant digit radix sort) in the order
  // of transitions: symbol, arguments (a proper prefix first: a missing
  // argument is digit 0, state i digit i + 1), target.
  const std::vector<char> inResult = reachable(true);
  std::vector<std::uint32_t> chosen, numbered;
  std::uint32_t widest = 0;
  for (std::uint32_t j = 0; j < edges.size(); ++j) {
    const Edge& e = edges[j];
    if (missing[j] != 0 || !inResult[e.target]) continue;
    chosen.push_back(j);
    widest = std::max(widest, e.width);
  }
  const std::size_t states = kept.size();
  std::vector<std::uint32_t> order(chosen.size()), spare(chosen.size()), counts;
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto pass = [&](std::size_t range, auto&& digitOf) {
    counts.assign(range + 1, 0);
    for (std::uint32_t i : order) ++counts[digitOf(edges[chosen[i]]) + 1];
    for (std::size_t d = 0; d < range; ++d) counts[d + 1] += counts[d];
    for (std::uint32_t i : order) spare[counts[digitOf(edges[chosen[i]])]++] = i;
    order.swap(spare);
  };
  pass(states, [&](const Edge& e) { return number[e.target]; });
  for (std::uint32_t pos = widest; pos-- > 0;)
    pass(states + 1, [&](const Edge& e) { return pos < e.width ? number[args[e.argBegin + pos]] + 1 : 0; });
  pass(std::size_t{ranks} * ranks, [&](const Edge& e) { return e.symbol; });

  const auto same = [&](const Edge& a, const Edge& b) {
    if (a.symbol != b.symbol || a.width != b.width || number[a.target] != number[b.target]) return false;
    for (std::uint32_t i = 0; i < a.width; ++i)
      if (number[args[a.argBegin + i]] != number[args[b.argBegin + i]]) return false;
    return true;
  };
  out.ta.trans.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Edge& e = edges[chosen[order[i]]];
    if (i > 0 && same(edges[chosen[order[i - 1]]], e)) continue;
    ta::StateList<StateId> kids;
    kids.reserve(e.width);
    for (std::uint32_t j = 0; j < e.width; ++j) kids.push_back(number[args[e.argBegin + j]]);
    out.ta.trans.push_back({TupleSymbol<F>{e.r == kNone ? std::nullopt : ra.trans[e.r].symbol[0],
                                           e.tz == kNone ? std::nullopt : tt.trans[e.tz].symbol[0]},
                            std::move(kids), number[e.target]});
  }
  for (std::uint32_t f : finals)
    if (productive[f]) out.ta.finals.push_back(number[f]);
  util::sortUnique(out.ta.finals);
  return out;
}

}  // namespace tarn::rrn
