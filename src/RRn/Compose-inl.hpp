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

inline constexpr std::uint32_t kNoneList[1] = {kNone};

template <class F>
using Tuples = ta::TA<TupleSymbol<F>, StateId>;

// The signature of the composition: usually all three operands share one,
// ascending already, which the merges would give back.
template <class F, class S>
util::SortedSignature<F, S> composedSignature(const RRn<F, S, StateId>& r, const RRn<F, S, StateId>& terms,
                                              const RRn<F, S, StateId>& s) {
  const auto ascending = [](const auto& sig) {
    for (std::size_t i = 1; i < sig.size(); ++i)
      if (!(sig[i - 1] < sig[i])) return false;
    return true;
  };
  if (r.signature == terms.signature && s.signature == terms.signature && ascending(terms.signature))
    return terms.signature;
  return mergeSignatures(mergeSignatures(r.signature, terms.signature), mergeSignatures(terms.signature, s.signature));
}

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

// The three-track product of r, terms and s over the quadruples (p, a, b, q),
// built top-down from its finals, trimmed and projected onto the outer
// tracks; rrnCompose runs its steps in the order they are declared.
template <class F>
class Composer {
 public:
  using Trans = ta::Transition<TupleSymbol<F>, StateId>;

  Composer(const Tuples<F>& r, const Tuples<F>& terms, const Tuples<F>& s)
      : ra_(r), tt_(terms), sa_(s), dp_(r), dt_(terms), dq_(s) {}

  void rankSymbols();
  template <class S>
  void measureWidths(const util::SortedSignature<F, S>& signature);
  void indexTransitions();
  void expand();
  void markProductive();
  void numberStates();
  void checkSymbols() const;
  void emit(Tuples<F>& out) const;

 private:
  // The part of a product transition that r's transition gives: the
  // transition (null for an absent state), its index (kNone then), its outer
  // entry's rank x and the transitions of terms that give the track of x
  // beside s.
  struct Left {
    const Trans* rt;
    std::uint32_t ri;
    std::uint32_t x;
    const std::uint32_t* x0;
    const std::uint32_t* x1;
  };

  std::uint32_t idFor(std::uint64_t k);
  void expand(std::uint32_t id);
  void expandWithS(std::uint32_t id, std::uint64_t ka, const Left& l, const std::uint32_t* s0, const std::uint32_t* s1);
  void addEdge(std::uint32_t id, const Left& l, const Trans* st, const Trans* xt, const Trans* zt, std::uint32_t zi,
               std::uint32_t z, std::int64_t keep, bool unknown);
  std::vector<char> reachable(bool projected) const;
  std::vector<std::uint32_t> sortedTransitions() const;
  std::vector<std::uint32_t> radixSorted(std::vector<std::uint32_t> chosen, std::uint32_t widest) const;

  const Tuples<F>& ra_;
  const Tuples<F>& tt_;
  const Tuples<F>& sa_;

  // Symbol ranks: 0 absent, a present symbol one more than its place among
  // the ascending symbols; by transition, those of r's entries (x, y), of
  // s's (y, z) and of terms' one entry; the projection's widths by rank.
  std::vector<F> symbols_;
  std::uint32_t ranks_ = 1;
  std::vector<std::uint32_t> rx_, ry_, sy_, sz_, tf_;
  std::vector<std::int64_t> width_;

  // The transitions by target: those of r, of s (each target's run by its
  // middle entry), and of terms by target and symbol.
  Digits dp_, dt_, dq_;
  Lists rBy_, sBy_, tBy_;

  // Keys: the digits of (p, a, b, q) in this order, p most significant.
  std::uint64_t rq_ = 1, rbq_ = 1, rabq_ = 1;

  // The built quadruples, numbered as met (in a table over all keys when
  // that is small); the worklist holds those not yet expanded.
  std::vector<std::uint64_t> keyOf_;
  std::vector<std::uint32_t> work_;
  bool dense_ = false;
  std::vector<std::uint32_t> table_;
  boost::unordered_flat_map<std::uint64_t, std::uint32_t> idOf_;

  std::vector<std::uint32_t> finals_;
  std::vector<Edge> edges_;
  std::vector<std::uint32_t> args_;
  // A nullary edge is its target and its symbol: one quadruple reaches the
  // same pair of end symbols through every middle symbol that joins them (a
  // chain x ->* y *<- z through each y), and only the first of them is kept.
  // It is the one that the sorting below would keep. Every edge into a
  // quadruple is made while it is expanded, so a symbol's entry holds the
  // last quadruple (plus one) that has its nullary edge.
  std::vector<std::uint32_t> nullaryOf_;

  // The trimming: productive quadruples, the arguments an edge waits for (0
  // once it fires), the firing edges by target, the quadruples of the
  // trimmed product and their numbers (kNone outside it).
  std::vector<char> productive_;
  std::vector<std::uint32_t> missing_;
  Lists byTarget_;
  std::vector<char> inProduct_;
  std::vector<std::uint32_t> number_;
  std::size_t states_ = 0;
};

// Every entry of a symbol as a rank: 0 absent, a present symbol one more
// than the number of smaller ones (equal ones share a rank).
template <class F>
void Composer<F>::rankSymbols() {
  // Usually few symbols, each met many times: one already listed is found by
  // a look at the last one listed, or else along the list while it is short
  // (a longer list takes repetitions, which the sorting drops).
  std::vector<F>& symbols = symbols_;
  const auto list = [&](const F& f) {
    if (!symbols.empty() && util::equivalent(symbols.back(), f)) return;
    if (symbols.size() <= 16)
      for (const F& g : symbols)
        if (util::equivalent(g, f)) return;
    symbols.push_back(f);
  };
  for (const auto* a : {&ra_, &sa_})
    for (const auto& t : a->trans)
      for (std::size_t i = 0; i < 2; ++i)
        if (const auto e = t.symbol[i]) list(*e);
  for (const auto& t : tt_.trans) list(*t.symbol[0]);
  util::sortUnique(symbols);
  ranks_ = static_cast<std::uint32_t>(symbols.size()) + 1;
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
  rx_ = entryRanks(ra_.trans, 0);
  ry_ = entryRanks(ra_.trans, 1);
  sy_ = entryRanks(sa_.trans, 0);
  sz_ = entryRanks(sa_.trans, 1);
  tf_ = entryRanks(tt_.trans, 0);
}

// The projection's widths by rank: a symbol's number of arguments, its
// last declaration counting; -1 for a symbol that no declaration has.
template <class F>
template <class S>
void Composer<F>::measureWidths(const util::SortedSignature<F, S>& signature) {
  width_.assign(ranks_, 0);
  boost::container::flat_map<F, std::int64_t, std::less<>> arity;
  arity.reserve(signature.size());
  for (const auto& [f, n] : util::arities(signature)) arity.insert_or_assign(f, static_cast<std::int64_t>(n));
  for (std::uint32_t i = 1; i < ranks_; ++i) {
    const auto it = arity.find(symbols_[i - 1]);
    width_[i] = it == arity.end() ? -1 : it->second;
  }
}

template <class F>
void Composer<F>::indexTransitions() {
  rBy_.build(dp_.radix - 1, [&](auto&& add) {
    for (std::uint32_t i = 0; i < ra_.trans.size(); ++i) add(dp_.of(ra_.trans[i].target) - 1, i);
  });
  sBy_.build(dq_.radix - 1, [&](auto&& add) {
    for (std::uint32_t i = 0; i < sa_.trans.size(); ++i) add(dq_.of(sa_.trans[i].target) - 1, i);
  });
  for (std::size_t q = 0; q + 1 < dq_.radix; ++q)
    std::stable_sort(sBy_.items.begin() + sBy_.start[q], sBy_.items.begin() + sBy_.start[q + 1],
                     [&](std::uint32_t a, std::uint32_t b) { return sy_[a] < sy_[b]; });
  tBy_.build((dt_.radix - 1) * ranks_, [&](auto&& add) {
    for (std::uint32_t i = 0; i < tt_.trans.size(); ++i) add((dt_.of(tt_.trans[i].target) - 1) * ranks_ + tf_[i], i);
  });
  rq_ = dq_.radix;
  rbq_ = dt_.radix * rq_;
  rabq_ = dt_.radix * rbq_;
  const std::uint64_t keys = dp_.radix * rabq_;
  dense_ = keys <= 64 * (ra_.trans.size() + sa_.trans.size() + 16);
  table_.assign(dense_ ? keys : 0, kNone);
  nullaryOf_.assign(std::size_t{ranks_} * ranks_, 0);
  // Room for what a usual composition makes, edges about four times the
  // operands' transitions, without growing the lists step by step.
  const std::size_t operands = ra_.trans.size() + sa_.trans.size();
  keyOf_.reserve(operands);
  edges_.reserve(4 * operands);
  args_.reserve(4 * operands);
}

// The number of quadruple k, given to it (and k put on the worklist) when
// it is met for the first time.
template <class F>
std::uint32_t Composer<F>::idFor(std::uint64_t k) {
  std::uint32_t* slot = nullptr;
  if (dense_) {
    slot = &table_[k];
    if (*slot != kNone) return *slot;
  } else {
    const auto [it, fresh] = idOf_.try_emplace(k, kNone);
    if (!fresh) return it->second;
    slot = &it->second;
  }
  *slot = static_cast<std::uint32_t>(keyOf_.size());
  keyOf_.push_back(k);
  work_.push_back(*slot);
  return *slot;
}

// The quadruples of finals, then every quadruple that some edge from a
// built one reads, each expanded once.
template <class F>
void Composer<F>::expand() {
  for (StateId p : ra_.finals)
    for (StateId a : tt_.finals)
      for (StateId b : tt_.finals)
        for (StateId q : sa_.finals)
          finals_.push_back(idFor(dp_.of(p) * rabq_ + dt_.of(a) * rbq_ + dt_.of(b) * rq_ + dq_.of(q)));
  while (!work_.empty()) {
    const std::uint32_t id = work_.back();
    work_.pop_back();
    expand(id);
  }
}

// The edges into quadruple id, by the transitions of r into its p.
template <class F>
void Composer<F>::expand(std::uint32_t id) {
  std::uint64_t k = keyOf_[id];
  const std::uint64_t kq = k % rq_;
  k /= rq_;
  const std::uint64_t kb = k % dt_.radix;
  k /= dt_.radix;
  const std::uint64_t ka = k % dt_.radix;
  const std::uint64_t kp = k / dt_.radix;

  // Each component's transitions into its state; an absent state reads no
  // transition, and its tracks must then have absent entries.
  const std::uint32_t *r0 = kNoneList, *r1 = kNoneList + 1;
  if (kp != 0) r0 = rBy_.begin(kp - 1), r1 = rBy_.end(kp - 1);
  for (const std::uint32_t* ri = r0; ri != r1; ++ri) {
    const Trans* rt = *ri == kNone ? nullptr : &ra_.trans[*ri];
    const std::uint32_t x = rt ? rx_[*ri] : 0;
    const std::uint32_t y = rt ? ry_[*ri] : 0;
    // The middle entry of s is r's.
    const std::uint32_t *s0 = kNoneList, *s1 = kNoneList + 1;
    if (kq != 0) {
      s0 = std::partition_point(sBy_.begin(kq - 1), sBy_.end(kq - 1), [&](std::uint32_t i) { return sy_[i] < y; });
      s1 = std::partition_point(s0, sBy_.end(kq - 1), [&](std::uint32_t i) { return sy_[i] == y; });
    } else if (y != 0) {
      continue;
    }
    const std::uint32_t *x0 = kNoneList, *x1 = kNoneList + 1;
    if (kb != 0) {
      if (x == 0) continue;
      x0 = tBy_.begin((kb - 1) * ranks_ + x), x1 = tBy_.end((kb - 1) * ranks_ + x);
    } else if (x != 0) {
      continue;
    }
    expandWithS(id, ka, Left{rt, *ri, x, x0, x1}, s0, s1);
  }
}

// The edges into quadruple id that r's part l makes with the transitions
// [s0, s1) of s (which agree with it on the middle entry) and those of
// terms beside each.
template <class F>
void Composer<F>::expandWithS(std::uint32_t id, std::uint64_t ka, const Left& l, const std::uint32_t* s0,
                              const std::uint32_t* s1) {
  for (const std::uint32_t* si = s0; si != s1; ++si) {
    const Trans* st = *si == kNone ? nullptr : &sa_.trans[*si];
    const std::uint32_t z = st ? sz_[*si] : 0;
    const std::uint32_t *z0 = kNoneList, *z1 = kNoneList + 1;
    if (ka != 0) {
      if (z == 0) continue;
      z0 = tBy_.begin((ka - 1) * ranks_ + z), z1 = tBy_.end((ka - 1) * ranks_ + z);
    } else if (z != 0) {
      continue;
    }
    const std::int64_t keep = std::max(l.x != 0 ? width_[l.x] : 0, z != 0 ? width_[z] : 0);
    const bool unknown = (l.x != 0 && width_[l.x] < 0) || (z != 0 && width_[z] < 0);
    for (const std::uint32_t* xi = l.x0; xi != l.x1; ++xi) {
      const Trans* xt = *xi == kNone ? nullptr : &tt_.trans[*xi];
      for (const std::uint32_t* zi = z0; zi != z1; ++zi)
        addEdge(id, l, st, xt, *zi == kNone ? nullptr : &tt_.trans[*zi], *zi, z, keep, unknown);
    }
  }
}

// The edge that one transition of each present component gives, when the
// two sides agree on the number of arguments; an argument is the quadruple
// of the components' arguments at its place (absent past a component's own).
template <class F>
void Composer<F>::addEdge(std::uint32_t id, const Left& l, const Trans* st, const Trans* xt, const Trans* zt,
                          std::uint32_t zi, std::uint32_t z, std::int64_t keep, bool unknown) {
  const auto count = [](const Trans* t) { return t ? t->args.size() : std::size_t{0}; };
  const std::size_t left = std::max(count(l.rt), count(zt));
  if (left != std::max(count(xt), count(st))) return;
  const std::uint32_t symbol = l.x * ranks_ + z;
  if (left == 0) {
    if (nullaryOf_[symbol] == id + 1) return;
    nullaryOf_[symbol] = id + 1;
  }
  const auto digit = [](const Digits& d, const Trans* t, std::size_t i) -> std::uint64_t {
    return t != nullptr && i < t->args.size() ? d.of(t->args[i]) : 0;
  };
  const auto begin = static_cast<std::uint32_t>(args_.size());
  for (std::size_t i = 0; i < left; ++i)
    args_.push_back(
        idFor(digit(dp_, l.rt, i) * rabq_ + digit(dt_, zt, i) * rbq_ + digit(dt_, xt, i) * rq_ + digit(dq_, st, i)));
  edges_.push_back(Edge{id, begin, static_cast<std::uint32_t>(left),
                        static_cast<std::uint32_t>(std::min<std::int64_t>(keep, static_cast<std::int64_t>(left))),
                        symbol, l.ri, zi, unknown});
}

// Productive quadruples, bottom-up; an edge fires once all its arguments
// are (missing counts them per occurrence). Then the firing edges by target.
template <class F>
void Composer<F>::markProductive() {
  const std::size_t n = keyOf_.size();
  productive_.assign(n, 0);
  missing_.resize(edges_.size());
  Lists byArg;
  byArg.build(n, [&](auto&& add) {
    for (std::uint32_t e = 0; e < edges_.size(); ++e)
      for (std::uint32_t i = 0; i < edges_[e].arity; ++i) add(args_[edges_[e].argBegin + i], e);
  });
  std::vector<std::uint32_t> stack;
  const auto reach = [&](std::uint32_t q) {
    if (!productive_[q]) {
      productive_[q] = 1;
      stack.push_back(q);
    }
  };
  for (std::uint32_t e = 0; e < edges_.size(); ++e) {
    missing_[e] = edges_[e].arity;
    if (missing_[e] == 0) reach(edges_[e].target);
  }
  while (!stack.empty()) {
    const std::uint32_t q = stack.back();
    stack.pop_back();
    for (const std::uint32_t* j = byArg.begin(q); j != byArg.end(q); ++j)
      if (--missing_[*j] == 0) reach(edges_[*j].target);
  }
  byTarget_.build(n, [&](auto&& add) {
    for (std::uint32_t e = 0; e < edges_.size(); ++e)
      if (missing_[e] == 0) add(edges_[e].target, e);
  });
}

// Reachable from the productive finals through edges that fire, reading
// the first `width` arguments of each (all of them: the trimmed product).
template <class F>
std::vector<char> Composer<F>::reachable(bool projected) const {
  std::vector<char> seen(keyOf_.size(), 0);
  std::vector<std::uint32_t> stack;
  const auto reach = [&](std::uint32_t q) {
    if (!seen[q]) {
      seen[q] = 1;
      stack.push_back(q);
    }
  };
  for (std::uint32_t f : finals_)
    if (productive_[f]) reach(f);
  while (!stack.empty()) {
    const std::uint32_t q = stack.back();
    stack.pop_back();
    for (const std::uint32_t* j = byTarget_.begin(q); j != byTarget_.end(q); ++j) {
      const Edge& e = edges_[*j];
      const std::uint32_t m = projected ? e.width : e.arity;
      for (std::uint32_t i = 0; i < m; ++i) reach(args_[e.argBegin + i]);
    }
  }
  return seen;
}

// The numbering: ranks of the trimmed product's quadruples by key.
template <class F>
void Composer<F>::numberStates() {
  const std::size_t n = keyOf_.size();
  inProduct_ = reachable(false);
  std::vector<std::uint32_t> kept;
  for (std::uint32_t q = 0; q < n; ++q)
    if (inProduct_[q]) kept.push_back(q);
  std::sort(kept.begin(), kept.end(), [&](std::uint32_t a, std::uint32_t b) { return keyOf_[a] < keyOf_[b]; });
  number_.assign(n, kNone);
  for (std::size_t i = 0; i < kept.size(); ++i) number_[kept[i]] = static_cast<std::uint32_t>(i);
  states_ = kept.size();
}

// The stop of the projection, for a symbol that no declaration has on a
// firing edge of the trimmed product.
template <class F>
void Composer<F>::checkSymbols() const {
  for (std::uint32_t j = 0; j < edges_.size(); ++j)
    if (edges_[j].unknownSymbol && missing_[j] == 0 && inProduct_[edges_[j].target])
      util::fatal("RRn.project: symbol not in signature");
}

// The result's transitions, sorted once: the firing edges into quadruples
// that the projected result reaches, in the order of transitions: symbol,
// arguments (a proper prefix first: a missing argument is digit 0, state i
// digit i + 1), target; equal ones in the order they were made.
template <class F>
std::vector<std::uint32_t> Composer<F>::sortedTransitions() const {
  const std::vector<char> inResult = reachable(true);
  std::vector<std::uint32_t> chosen;
  std::uint32_t widest = 0;
  for (std::uint32_t j = 0; j < edges_.size(); ++j) {
    const Edge& e = edges_[j];
    if (missing_[j] != 0 || !inResult[e.target]) continue;
    chosen.push_back(j);
    widest = std::max(widest, e.width);
  }
  if (chosen.empty()) return chosen;
  // Usually the digits make one number below 2^32: then one sort of those
  // numbers, each with its place in chosen below it.
  constexpr std::uint64_t kSpan = std::uint64_t{1} << 32;
  std::uint64_t span = std::uint64_t{ranks_} * ranks_;
  bool packed = span <= kSpan;
  for (std::uint32_t pos = 0; pos < widest && packed; ++pos) {
    packed = span <= kSpan / (states_ + 1);
    span *= states_ + 1;
  }
  if (packed && span <= kSpan / states_) {
    std::vector<std::uint64_t> keyed;
    keyed.reserve(chosen.size());
    for (std::uint32_t i = 0; i < chosen.size(); ++i) {
      const Edge& e = edges_[chosen[i]];
      std::uint64_t key = e.symbol;
      for (std::uint32_t pos = 0; pos < widest; ++pos)
        key = key * (states_ + 1) + (pos < e.width ? number_[args_[e.argBegin + pos]] + 1 : 0);
      keyed.push_back((key * states_ + number_[e.target]) << 32 | i);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::uint32_t i = 0; i < chosen.size(); ++i) keyed[i] = chosen[keyed[i] & 0xffffffffu];
    return std::vector<std::uint32_t>(keyed.begin(), keyed.end());
  }
  return radixSorted(std::move(chosen), widest);
}

// chosen sorted as sortedTransitions sorts it, by digits from the last (a
// least significant digit radix sort).
template <class F>
std::vector<std::uint32_t> Composer<F>::radixSorted(std::vector<std::uint32_t> chosen, std::uint32_t widest) const {
  std::vector<std::uint32_t> order(chosen.size()), spare(chosen.size()), counts;
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto pass = [&](std::size_t range, auto&& digitOf) {
    counts.assign(range + 1, 0);
    for (std::uint32_t i : order) ++counts[digitOf(edges_[chosen[i]]) + 1];
    for (std::size_t d = 0; d < range; ++d) counts[d + 1] += counts[d];
    for (std::uint32_t i : order) spare[counts[digitOf(edges_[chosen[i]])]++] = i;
    order.swap(spare);
  };
  pass(states_, [&](const Edge& e) { return number_[e.target]; });
  for (std::uint32_t pos = widest; pos-- > 0;)
    pass(states_ + 1, [&](const Edge& e) { return pos < e.width ? number_[args_[e.argBegin + pos]] + 1 : 0; });
  pass(std::size_t{ranks_} * ranks_, [&](const Edge& e) { return e.symbol; });
  for (std::uint32_t& i : order) i = chosen[i];
  return order;
}

// The sorted transitions, each kept once, and the productive finals.
template <class F>
void Composer<F>::emit(Tuples<F>& out) const {
  const std::vector<std::uint32_t> order = sortedTransitions();
  const auto same = [&](const Edge& a, const Edge& b) {
    if (a.symbol != b.symbol || a.width != b.width || number_[a.target] != number_[b.target]) return false;
    for (std::uint32_t i = 0; i < a.width; ++i)
      if (number_[args_[a.argBegin + i]] != number_[args_[b.argBegin + i]]) return false;
    return true;
  };
  out.trans.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Edge& e = edges_[order[i]];
    if (i > 0 && same(edges_[order[i - 1]], e)) continue;
    // Built in place: a transition moved into the list copies its symbol's
    // inline entries.
    auto& t = out.trans.emplace_back();
    t.symbol.push_back(e.r == kNone ? std::nullopt : ra_.trans[e.r].symbol[0]);
    t.symbol.push_back(e.tz == kNone ? std::nullopt : tt_.trans[e.tz].symbol[0]);
    t.args.reserve(e.width);
    for (std::uint32_t j = 0; j < e.width; ++j) t.args.push_back(number_[args_[e.argBegin + j]]);
    t.target = number_[e.target];
  }
  for (std::uint32_t f : finals_)
    if (productive_[f]) out.finals.push_back(number_[f]);
  util::sortUnique(out.finals);
}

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
  RRn<F, S, StateId> out;
  out.arity = 2;
  out.signature = composedSignature(r, terms, s);
  Composer<F> c(r.ta, terms.ta, s.ta);
  c.rankSymbols();
  c.measureWidths(out.signature);
  c.indexTransitions();
  c.expand();
  c.markProductive();
  c.numberStates();
  c.checkSymbols();
  c.emit(out.ta);
  return out;
}

}  // namespace tarn::rrn
