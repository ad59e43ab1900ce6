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

#include "RRn/Basics-inl.hpp"
#include "Util/Error.hpp"
#include "Util/Order.hpp"
#include "Util/Set.hpp"

namespace tarn::rrn {

namespace compose_detail {

using ta::StateId;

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

// Absent before present, then the order on symbols.
template <class CmpF, class F>
std::weak_ordering compareEntry(const CmpF& cmp, const std::optional<F>& x, const std::optional<F>& y) {
  if (!x) return y ? std::weak_ordering::less : std::weak_ordering::equivalent;
  if (!y) return std::weak_ordering::greater;
  return util::compareUnder(cmp, *x, *y);
}

inline constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The transitions of one operand by target, each target's run ordered by
// one entry of the symbol (then by position), so that the run of the
// transitions that read a given entry is found by bisection.
template <class F>
struct ByTarget {
  std::vector<StateId> keys;         // the targets, ascending
  std::vector<std::uint32_t> start;  // keys.size() + 1 offsets into items
  std::vector<std::uint32_t> items;  // transition positions

  template <class CmpF>
  ByTarget(const std::vector<ta::Transition<TupleSymbol<F>, StateId>>& trans,
           const std::vector<std::optional<F>>& entry, const CmpF& cmp) {
    items.resize(trans.size());
    for (std::uint32_t i = 0; i < items.size(); ++i) items[i] = i;
    std::sort(items.begin(), items.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (trans[a].target != trans[b].target) return trans[a].target < trans[b].target;
      if (const auto c = compareEntry(cmp, entry[a], entry[b]); c != 0) return c < 0;
      return a < b;
    });
    for (std::uint32_t i = 0; i < items.size(); ++i)
      if (keys.empty() || keys.back() != trans[items[i]].target) {
        keys.push_back(trans[items[i]].target);
        start.push_back(i);
      }
    start.push_back(static_cast<std::uint32_t>(items.size()));
  }

  // The run of target q whose entry is e: [*lo, *hi).
  template <class CmpF>
  void find(StateId q, const std::optional<F>& e, const std::vector<std::optional<F>>& entry, const CmpF& cmp,
            const std::uint32_t*& lo, const std::uint32_t*& hi) const {
    lo = hi = items.data();
    const auto k = std::lower_bound(keys.begin(), keys.end(), q);
    if (k == keys.end() || *k != q) return;
    const std::size_t at = static_cast<std::size_t>(k - keys.begin());
    const std::uint32_t* b = items.data() + start[at];
    const std::uint32_t* x = items.data() + start[at + 1];
    lo = std::partition_point(b, x, [&](std::uint32_t i) { return compareEntry(cmp, entry[i], e) < 0; });
    hi = std::partition_point(lo, x, [&](std::uint32_t i) { return compareEntry(cmp, entry[i], e) <= 0; });
  }
  // The whole run of target q.
  void find(StateId q, const std::uint32_t*& lo, const std::uint32_t*& hi) const {
    lo = hi = items.data();
    const auto k = std::lower_bound(keys.begin(), keys.end(), q);
    if (k == keys.end() || *k != q) return;
    const std::size_t at = static_cast<std::size_t>(k - keys.begin());
    lo = items.data() + start[at];
    hi = items.data() + start[at + 1];
  }
};

template <class F>
std::vector<std::optional<F>> entries(const std::vector<ta::Transition<TupleSymbol<F>, StateId>>& trans,
                                      std::size_t i) {
  std::vector<std::optional<F>> out;
  out.reserve(trans.size());
  for (const auto& t : trans) out.push_back(t.symbol[i]);
  return out;
}

// Compressed lists: for each of n slots, the items pushed for it, in order.
struct Lists {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> items;
  template <class Each>
  void build(std::size_t n, Each&& each) {
    start.assign(n + 1, 0);
    each([&](std::uint32_t slot, std::uint32_t) { ++start[slot + 1]; });
    for (std::size_t i = 0; i < n; ++i) start[i + 1] += start[i];
    items.resize(start[n]);
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    each([&](std::uint32_t slot, std::uint32_t item) { items[fill[slot]++] = item; });
  }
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

template <class CmpS, class CmpF, class F, class S>
RRn<F, S, ta::StateId> rrnCompose(const RRn<F, S, ta::StateId>& r, const RRn<F, S, ta::StateId>& terms,
                                  const RRn<F, S, ta::StateId>& s, CmpS cmpS, CmpF cmpF) {
  using namespace compose_detail;
  using Entry = std::optional<F>;
  const auto& ra = r.ta;
  const auto& tt = terms.ta;
  const auto& sa = s.ta;
  static const Entry absent;

  RRn<F, S, StateId> out;
  out.arity = 2;
  out.signature = mergeSignatures(mergeSignatures(r.signature, terms.signature, cmpS, cmpF),
                                  mergeSignatures(terms.signature, s.signature, cmpS, cmpF), cmpS, cmpF);

  // The projection's widths: a symbol's number of arguments, the last
  // declaration of a symbol counting; -1 for a symbol without one.
  std::vector<std::int64_t> termWidth(tt.trans.size(), -1);
  {
    boost::container::flat_map<F, std::int64_t, CmpF> arity(cmpF);
    arity.reserve(out.signature.size());
    for (const auto& [f, n] : util::arities(out.signature)) arity.insert_or_assign(f, static_cast<std::int64_t>(n));
    for (std::size_t i = 0; i < tt.trans.size(); ++i)
      if (const auto it = arity.find(*tt.trans[i].symbol[0]); it != arity.end()) termWidth[i] = it->second;
  }

  const std::vector<Entry> rx = entries(ra.trans, 0), ry = entries(ra.trans, 1);
  const std::vector<Entry> sy = entries(sa.trans, 0), sz = entries(sa.trans, 1);
  const std::vector<Entry> tf = entries(tt.trans, 0);
  const ByTarget<F> rBy(ra.trans, rx, cmpF);
  const ByTarget<F> sBy(sa.trans, sy, cmpF);
  const ByTarget<F> tBy(tt.trans, tf, cmpF);

  // Keys: the digits of (p, a, b, q) in this order, p most significant.
  const Digits dp(ra), dt(tt), dq(sa);
  const std::uint64_t rq = dq.radix, rbq = dt.radix * rq, rabq = dt.radix * rbq;
  const auto digit = [](const Digits& d, const ta::StateList<StateId>* args, std::size_t i) -> std::uint64_t {
    return args != nullptr && i < args->size() ? d.of((*args)[i]) : 0;
  };

  // The built quadruples, numbered as met; the worklist holds those not yet
  // expanded.
  std::vector<std::uint64_t> keyOf;
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> idOf;
  std::vector<std::uint32_t> work;
  const auto idFor = [&](std::uint64_t k) {
    const auto [it, fresh] = idOf.try_emplace(k, static_cast<std::uint32_t>(keyOf.size()));
    if (fresh) {
      keyOf.push_back(k);
      work.push_back(it->second);
    }
    return it->second;
  };

  std::vector<std::uint32_t> finals;
  for (StateId p : ra.finals)
    for (StateId a : tt.finals)
      for (StateId b : tt.finals)
        for (StateId q : sa.finals)
          finals.push_back(idFor(dp.of(p) * rabq + dt.of(a) * rbq + dt.of(b) * rq + dq.of(q)));

  // A transition of the product: its target, its arguments (a run of args),
  // the width that the projection keeps, and the transitions that give the
  // entries of its projected symbol, as the cylinders take them: x from r, z
  // from terms (kNone for an absent entry); tx reads x in terms.
  struct Edge {
    std::uint32_t target;
    std::uint32_t argBegin;
    std::uint32_t arity;
    std::uint32_t width;
    std::uint32_t r;
    std::uint32_t tx;
    std::uint32_t tz;
    bool unknownSymbol;
  };
  std::vector<Edge> edges;
  std::vector<std::uint32_t> args;
  static constexpr std::uint32_t none[1] = {kNone};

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

    const std::uint32_t *r0 = none, *r1 = none + 1;
    if (kp != 0) rBy.find(dp.state(kp), r0, r1);
    for (const std::uint32_t* ri = r0; ri != r1; ++ri) {
      const auto* rt = *ri == kNone ? nullptr : &ra.trans[*ri];
      const Entry& x = rt ? rx[*ri] : absent;
      const Entry& y = rt ? ry[*ri] : absent;
      // The middle entry of s is r's; x has a transition of terms exactly
      // where it is present.
      const std::uint32_t *s0 = none, *s1 = none + 1;
      if (kq != 0)
        sBy.find(dq.state(kq), y, sy, cmpF, s0, s1);
      else if (y)
        continue;
      const std::uint32_t *x0 = none, *x1 = none + 1;
      if (kb != 0) {
        if (!x) continue;
        tBy.find(dt.state(kb), x, tf, cmpF, x0, x1);
      } else if (x) {
        continue;
      }
      for (const std::uint32_t* si = s0; si != s1; ++si) {
        const auto* st = *si == kNone ? nullptr : &sa.trans[*si];
        const Entry& z = st ? sz[*si] : absent;
        const std::uint32_t *z0 = none, *z1 = none + 1;
        if (ka != 0) {
          if (!z) continue;
          tBy.find(dt.state(ka), z, tf, cmpF, z0, z1);
        } else if (z) {
          continue;
        }
        for (const std::uint32_t* xi = x0; xi != x1; ++xi) {
          const auto* xt = *xi == kNone ? nullptr : &tt.trans[*xi];
          for (const std::uint32_t* zi = z0; zi != z1; ++zi) {
            const auto* zt = *zi == kNone ? nullptr : &tt.trans[*zi];
            const auto count = [](const auto* t) { return t ? t->args.size() : std::size_t{0}; };
            const std::size_t left = std::max(count(rt), count(zt));
            if (left != std::max(count(xt), count(st))) continue;
            std::int64_t width = 0;
            bool unknown = false;
            for (const std::uint32_t w : {*xi, *zi})
              if (w != kNone) {
                unknown = unknown || termWidth[w] < 0;
                width = std::max(width, termWidth[w]);
              }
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
                     static_cast<std::uint32_t>(std::min<std::int64_t>(width, static_cast<std::int64_t>(left))), *ri,
                     *xi, *zi, unknown});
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
      for (std::uint32_t j = byArg.start[q]; j < byArg.start[q + 1]; ++j) {
        const std::uint32_t e = byArg.items[j];
        if (--missing[e] == 0) reach(edges[e].target);
      }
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
      for (std::uint32_t j = byTarget.start[q]; j < byTarget.start[q + 1]; ++j) {
        const Edge& e = edges[byTarget.items[j]];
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
  std::vector<StateId> number(n, -1);
  for (std::size_t i = 0; i < kept.size(); ++i) number[kept[i]] = static_cast<StateId>(i);

  for (std::uint32_t j = 0; j < edges.size(); ++j)
    if (edges[j].unknownSymbol && missing[j] == 0 && inProduct[edges[j].target])
      util::fatal("RRn.project: symbol not in signature");

  const std::vector<char> inResult = reachable(true);

  // The result's transitions, sorted once: as compact records whose order is
  // TransitionLess's (a symbol by the ranks of its entries under CmpF, absent
  // first), then written out without repetitions.
  std::vector<std::uint32_t> symbolRank(tt.trans.size());
  std::uint64_t symbols = 0;
  {
    std::vector<std::uint32_t> bySymbol(tt.trans.size());
    for (std::uint32_t i = 0; i < bySymbol.size(); ++i) bySymbol[i] = i;
    std::sort(bySymbol.begin(), bySymbol.end(),
              [&](std::uint32_t a, std::uint32_t b) { return compareEntry(cmpF, tf[a], tf[b]) < 0; });
    for (std::size_t i = 0; i < bySymbol.size(); ++i) {
      if (i > 0 && compareEntry(cmpF, tf[bySymbol[i - 1]], tf[bySymbol[i]]) < 0) ++symbols;
      symbolRank[bySymbol[i]] = static_cast<std::uint32_t>(symbols + 1);
    }
    symbols += 2;  // ranks 1.., absent 0
  }
  struct Record {
    std::uint64_t symbol;
    std::uint32_t argBegin;
    std::uint32_t width;
    StateId target;
    std::uint32_t edge;
  };
  std::vector<Record> records;
  std::vector<StateId> numbered;
  for (std::uint32_t j = 0; j < edges.size(); ++j) {
    const Edge& e = edges[j];
    if (missing[j] != 0 || !inResult[e.target]) continue;
    const std::uint64_t x = e.tx == kNone ? 0 : symbolRank[e.tx];
    const std::uint64_t z = e.tz == kNone ? 0 : symbolRank[e.tz];
    records.push_back(
        Record{x * symbols + z, static_cast<std::uint32_t>(numbered.size()), e.width, number[e.target], j});
    for (std::uint32_t i = 0; i < e.width; ++i) numbered.push_back(number[args[e.argBegin + i]]);
  }
  const auto compareRecords = [&](const Record& a, const Record& b) {
    if (a.symbol != b.symbol) return a.symbol <=> b.symbol;
    const StateId* x = numbered.data() + a.argBegin;
    const StateId* y = numbered.data() + b.argBegin;
    for (std::uint32_t i = 0; i < a.width && i < b.width; ++i)
      if (x[i] != y[i]) return x[i] <=> y[i];
    if (a.width != b.width) return a.width <=> b.width;
    return a.target <=> b.target;
  };
  std::sort(records.begin(), records.end(), [&](const Record& a, const Record& b) { return compareRecords(a, b) < 0; });
  out.ta.trans.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& c = records[i];
    if (i > 0 && compareRecords(records[i - 1], c) == 0) continue;
    const Edge& e = edges[c.edge];
    out.ta.trans.push_back(
        {TupleSymbol<F>{e.r == kNone ? absent : rx[e.r], e.tz == kNone ? absent : tf[e.tz]},
         ta::StateList<StateId>(numbered.begin() + c.argBegin, numbered.begin() + c.argBegin + c.width), c.target});
  }
  for (std::uint32_t f : finals)
    if (productive[f]) out.ta.finals.push_back(number[f]);
  util::sortUnique(out.ta.finals);
  return out;
}

}  // namespace tarn::rrn
