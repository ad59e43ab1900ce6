// The bodies of RRn/Internal.hpp.
#pragma once

#include "RRn/Internal.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

namespace tarn::rrn {

// The longer list sets the length, so no entry is absent on both sides: [p] and [q, r] give (p,
// q), (absent, r).
template <class XS, class YS, class P, class Q>
std::vector<PaddedPairState<P, Q>> zipPadded(const XS& xs, const YS& ys) {
  const std::size_t n = std::max(xs.size(), ys.size());
  std::vector<PaddedPairState<P, Q>> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PaddedPairState<P, Q> s;
    if (i < xs.size()) s.left = xs[i];
    if (i < ys.size()) s.right = ys[i];
    out.push_back(std::move(s));
  }
  return out;
}

// Builds three groups of transitions: a alone, b alone, and both together. With 2 transitions in a
// and 3 in b that makes 2 + 3 + 6 = 11, whether or not a run can use them, so the cost is always
// the full product.
template <class F, class G, class P, class Q>
ta::TA<PaddedPairSymbol<F, G>, PaddedPairState<P, Q>> pairProduct(const ta::TA<F, P>& a, const ta::TA<G, Q>& b) {
  using Sym = PaddedPairSymbol<F, G>;
  using St = PaddedPairState<P, Q>;
  ta::TA<Sym, St> out;

  out.trans.reserve(a.trans.size() + b.trans.size() + a.trans.size() * b.trans.size());
  // A transition of a alone reads the part of the overlay where the right term has no node; below
  // such a node the right side stays absent, so the arguments are padded too.
  for (const auto& t : a.trans) {
    std::vector<St> args;
    args.reserve(t.args.size());
    for (const auto& x : t.args) args.push_back(leftOnly<P, Q>(x));
    out.trans.push_back({Sym{t.symbol, std::nullopt}, std::move(args), leftOnly<P, Q>(t.target)});
  }
  for (const auto& t : b.trans) {
    std::vector<St> args;
    args.reserve(t.args.size());
    for (const auto& y : t.args) args.push_back(rightOnly<P, Q>(y));
    out.trans.push_back({Sym{std::nullopt, t.symbol}, std::move(args), rightOnly<P, Q>(t.target)});
  }
  // The two arities may differ; zipPadded then continues the surplus children with one-sided
  // states, which the two loops above can produce.
  for (const auto& t : a.trans)
    for (const auto& u : b.trans)
      out.trans.push_back({Sym{t.symbol, u.symbol}, zipPadded(t.args, u.args), St{t.target, u.target}});

  // Each state set is needed only to lift the other side's epsilon transitions.
  const std::vector<P> statesA = b.eps.empty() ? std::vector<P>{} : util::nubSorted(ta::states(a));
  const std::vector<Q> statesB = a.eps.empty() ? std::vector<Q>{} : util::nubSorted(ta::states(b));
  out.eps.reserve(a.eps.size() * (1 + statesB.size()) + b.eps.size() * (1 + statesA.size()));
  // An epsilon transition moves one side while the other stands still, so it is repeated for an
  // absent right side and for each state of b.
  for (const auto& e : a.eps) {
    out.eps.push_back({leftOnly<P, Q>(e.source), leftOnly<P, Q>(e.target)});
    for (const auto& y : statesB) out.eps.push_back({St{e.source, y}, St{e.target, y}});
  }
  for (const auto& e : b.eps) out.eps.push_back({rightOnly<P, Q>(e.source), rightOnly<P, Q>(e.target)});
  for (const auto& x : statesA)
    for (const auto& e : b.eps) out.eps.push_back({St{x, e.source}, St{x, e.target}});
  return out;
}

namespace padded_detail {

// One operand of a usable product: its states numbered in ascending order,
// and by target state its usable transitions (every argument productive) and
// the productive sources of its epsilon transitions.
template <class F, class P>
struct UsableSide {
  const ta::TA<F, P>* a;
  std::vector<P> states;
  std::vector<char> productive;
  // The entries for state i are transItems[transStart[i]] up to, but not including,
  // transItems[transStart[i + 1]], so transStart has one element more than there are states. The
  // two pairs of vectors below are laid out in the same way.
  std::vector<std::size_t> transStart, transItems;  // transition indices, by target
  std::vector<std::size_t> epsStart, epsSources;    // source state indices, by target
  std::vector<std::size_t> argStart, args;          // per transition, its arguments' indices
  // Per usable transition: transitions with one symbol and one list of
  // arguments share a number.
  std::vector<std::size_t> body;
  // The count of distinct bodies. The numbers in use are 0 to bodies - 1, which lets the root case
  // combine two of them into one key.
  std::size_t bodies = 0;

  // The steps depend on each other: index() needs the sorted states, productivity needs the
  // argument indices, the tables by target need productivity, and the body numbers need
  // transItems.
  explicit UsableSide(const ta::TA<F, P>& x) : a(&x), states(util::nubSorted(ta::states(x))) {
    const std::size_t m = x.trans.size();
    argStart.assign(m + 1, 0);
    for (std::size_t k = 0; k < m; ++k) argStart[k + 1] = argStart[k] + x.trans[k].args.size();
    args.reserve(argStart[m]);
    std::vector<std::size_t> target(m);
    for (std::size_t k = 0; k < m; ++k) {
      const auto& t = x.trans[k];
      target[k] = index(t.target);
      for (const P& q : t.args) args.push_back(index(q));
    }
    // A counting sort into one flat array. It runs each twice, first to count and then to place,
    // so each must report the same entries both times. For three states and entries at 0, 2, 2 the
    // starts become 0, 1, 1, 3.
    const auto byTarget = [&](std::vector<std::size_t>& start, std::vector<std::size_t>& items, auto&& each) {
      start.assign(states.size() + 1, 0);
      // Counting one place further on makes the running sum below yield where each group starts,
      // not where it ends.
      each([&](std::size_t at, std::size_t) { ++start[at + 1]; });
      for (std::size_t i = 0; i < states.size(); ++i) start[i + 1] += start[i];
      items.resize(start[states.size()]);
      // Write positions are a copy, because start must still hold the group boundaries after the
      // items are placed.
      std::vector<std::size_t> fill(start.begin(), start.end() - 1);
      each([&](std::size_t at, std::size_t item) { items[fill[at]++] = item; });
    };
    // The productive states, bottom-up over the indices: a transition fires
    // once every argument occurrence is productive.
    {
      // The occurrence table has one entry per argument position, not per transition: f(q, q) is
      // listed twice under q, which matches its missing count of 2.
      std::vector<std::size_t> occStart, occItems, outStart, outItems;
      byTarget(occStart, occItems, [&](auto&& add) {
        for (std::size_t k = 0; k < m; ++k)
          for (std::size_t i = argStart[k]; i < argStart[k + 1]; ++i) add(args[i], k);
      });
      // Grouped by source here, since productivity flows along an epsilon transition; the lasting
      // table epsSources is grouped by target, for the walk top-down.
      byTarget(outStart, outItems, [&](auto&& add) {
        for (const auto& e : x.eps) add(index(e.source), index(e.target));
      });
      std::vector<std::size_t> missing(m), stack;
      productive.assign(states.size(), 0);
      // Marking before pushing puts each state on the stack at most once, so each argument
      // occurrence is subtracted once and a missing count cannot pass below zero.
      const auto reach = [&](std::size_t q) {
        if (!productive[q]) {
          productive[q] = 1;
          stack.push_back(q);
        }
      };
      // Transitions without arguments are the seeds. Without one of them no state becomes
      // productive and the tables by target stay empty.
      for (std::size_t k = 0; k < m; ++k)
        if ((missing[k] = arity(k)) == 0) reach(target[k]);
      while (!stack.empty()) {
        const std::size_t q = stack.back();
        stack.pop_back();
        for (std::size_t i = occStart[q]; i < occStart[q + 1]; ++i)
          if (--missing[occItems[i]] == 0) reach(target[occItems[i]]);
        for (std::size_t i = outStart[q]; i < outStart[q + 1]; ++i) reach(outItems[i]);
      }
    }
    // Dropping a transition with an unproductive argument here is what lets the product follow any
    // listed transition without testing its arguments again.
    byTarget(transStart, transItems, [&](auto&& add) {
      for (std::size_t k = 0; k < m; ++k) {
        bool ok = productive[target[k]] != 0;
        for (std::size_t i = argStart[k]; i < argStart[k + 1]; ++i) ok = ok && productive[args[i]] != 0;
        if (ok) add(target[k], k);
      }
    });
    // Testing the source is enough: a productive source has already made its target productive in
    // the loop above.
    byTarget(epsStart, epsSources, [&](auto&& add) {
      for (const auto& e : x.eps) {
        const std::size_t from = index(e.source);
        if (productive[from]) add(index(e.target), from);
      }
    });
    // Bodies: the usable transitions sorted by symbol, then arguments.
    std::vector<std::size_t> order(transItems);
    const auto argsLess = [&](std::size_t k, std::size_t l) {
      return std::lexicographical_compare(args.begin() + static_cast<std::ptrdiff_t>(argStart[k]),
                                          args.begin() + static_cast<std::ptrdiff_t>(argStart[k + 1]),
                                          args.begin() + static_cast<std::ptrdiff_t>(argStart[l]),
                                          args.begin() + static_cast<std::ptrdiff_t>(argStart[l + 1]));
    };
    // The order puts transitions with equal symbol and arguments next to each other, whatever
    // their targets, so one comparison with the neighbour finds the groups. The index breaks ties
    // so that the order does not depend on the sort.
    std::sort(order.begin(), order.end(), [&](std::size_t k, std::size_t l) {
      if (auto c = util::weakCompare(x.trans[k].symbol, x.trans[l].symbol); c != 0) return c < 0;
      if (argsLess(k, l) || argsLess(l, k)) return argsLess(k, l);
      return k < l;
    });
    // Transitions that are not usable keep 0, which a usable one may also have, so body may be
    // read only for indices taken from transItems.
    body.assign(m, 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::size_t k = order[i];
      // The number grows when a new group begins: f(q), f(q), g(q) get 0, 0, 1, and the step after
      // the loop turns the last number 1 into the count 2.
      if (i > 0) {
        const std::size_t l = order[i - 1];
        const bool same = x.trans[k].symbol == x.trans[l].symbol && !argsLess(k, l) && !argsLess(l, k);
        if (!same) ++bodies;
      }
      body[k] = bodies;
    }
    if (!order.empty()) ++bodies;
  }

  // Gives a true index only for a p that is among the states; for another value it is merely the
  // place where p would be inserted, so use find when that is not certain.
  std::size_t index(const P& p) const {
    return static_cast<std::size_t>(std::lower_bound(states.begin(), states.end(), p) - states.begin());
  }
  // The index of p, or states.size() when p is no state of the operand.
  std::size_t find(const P& p) const {
    const std::size_t i = index(p);
    // Neither being less than the other means that the insertion place really holds p; the bound
    // is tested first because that place may be the end.
    return i < states.size() && !(p < states[i]) && !(states[i] < p) ? i : states.size();
  }
  const std::size_t* transBegin(std::size_t i) const { return transItems.data() + transStart[i]; }
  const std::size_t* transEnd(std::size_t i) const { return transItems.data() + transStart[i + 1]; }
  const std::size_t* epsBegin(std::size_t i) const { return epsSources.data() + epsStart[i]; }
  const std::size_t* epsEnd(std::size_t i) const { return epsSources.data() + epsStart[i + 1]; }
  std::size_t arity(std::size_t k) const { return argStart[k + 1] - argStart[k]; }
  std::size_t arg(std::size_t k, std::size_t i) const { return args[argStart[k] + i]; }
};

// usablePairProduct with the symbols of its transitions made by
// symbol(left, right), each a pointer to a transition's symbol or null for an
// absent side. With Keys, each pair is its key as a StateId instead: its
// indices among the operands' ascending states, (i + 1) (n + 1) + (j + 1)
// over the n states of b, 0 for an absent side, so that keys order as the
// pairs do; the root pair (both sides absent) is 0.
template <class Sym, bool Keys = false, class F, class G, class P, class Q, class MakeSymbol>
ta::TA<Sym, std::conditional_t<Keys, ta::StateId, PaddedPairState<P, Q>>> usablePairProductWith(
    const ta::TA<F, P>& a, const ta::TA<G, Q>& b, const std::vector<std::pair<P, Q>>& start, bool root,
    MakeSymbol&& symbol) {
  using St = std::conditional_t<Keys, ta::StateId, PaddedPairState<P, Q>>;
  // Each operand is prepared on its own, so the work from here on is limited to pairs reached from
  // start and does not begin with the full product.
  const UsableSide<F, P> x(a);
  const UsableSide<G, Q> y(b);
  const std::uint64_t na = x.states.size(), nb = y.states.size();
  // A pair of indices as one key: 0 for an absent side, index + 1 otherwise.
  const auto keyOf = [&](std::uint64_t i, std::uint64_t j) { return i * (nb + 1) + j; };
  const auto stateOf = [&](std::uint64_t key) {
    if constexpr (Keys) {
      return static_cast<ta::StateId>(key);
    } else {
      St s;
      const std::uint64_t i = key / (nb + 1), j = key % (nb + 1);
      if (i) s.left = x.states[i - 1];
      if (j) s.right = y.states[j - 1];
      return s;
    }
  };

  ta::TA<Sym, St> out;
  boost::unordered_flat_set<std::uint64_t> seen;
  std::vector<std::uint64_t> work;
  // The state of a pair that a transition uses, built when first met.
  const auto use = [&](std::uint64_t key) {
    // Only the first use of a pair queues it, so each pair is expanded once and cycles among the
    // states come to an end.
    if (seen.insert(key).second) work.push_back(key);
    return stateOf(key);
  };
  // The transition of k on the left and l on the right (either may be
  // absent) into target.
  const std::size_t none = static_cast<std::size_t>(-1);
  // Pads the shorter argument list with 0. With nb = 3, left arguments 0, 1 and the single right
  // argument 2 give the keys 1 * 4 + 3 = 7 and 2 * 4 + 0 = 8. Since n is the larger arity, no
  // child is absent on both sides.
  const auto emit = [&](std::size_t k, std::size_t l, const St& target) {
    const std::size_t n = std::max(k == none ? 0 : x.arity(k), l == none ? 0 : y.arity(l));
    ta::StateList<St> kids;
    kids.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t p = k != none && i < x.arity(k) ? x.arg(k, i) + 1 : 0;
      const std::uint64_t q = l != none && i < y.arity(l) ? y.arg(l, i) + 1 : 0;
      kids.push_back(use(keyOf(p, q)));
    }
    out.trans.push_back({symbol(k == none ? nullptr : &a.trans[k].symbol, l == none ? nullptr : &b.trans[l].symbol),
                         std::move(kids), target});
  };

  if (root) {
    // Key 0 never goes through use(), so the root is not queued; its transitions are all made in
    // this branch.
    const St top = stateOf(0);
    // Both sets span all start pairs, since the repeats to be removed come from different pairs
    // that share the root as target.
    boost::unordered_flat_set<std::uint64_t> bodies, sources;
    for (const auto& [p, q] : start) {
      const std::size_t i = x.find(p), j = y.find(q);
      // find answers na or nb for an unknown state, so those tests must come before productive is
      // indexed.
      if (i == na || j == nb || !x.productive[i] || !y.productive[j]) continue;
      if (out.finals.empty()) out.finals.push_back(top);
      // Two body numbers form one key: with 3 bodies on the right, bodies 2 and 1 give 2 * 3 + 1 =
      // 7. A key seen before would repeat a root transition with the same symbols and children,
      // whichever start pair it came from.
      for (const std::size_t* k = x.transBegin(i); k != x.transEnd(i); ++k)
        for (const std::size_t* l = y.transBegin(j); l != y.transEnd(j); ++l)
          if (bodies.insert(static_cast<std::uint64_t>(x.body[*k]) * y.bodies + y.body[*l]).second) emit(*k, *l, top);
      // The source is an ordinary pair, with one side moved back and the other still at the start
      // state, so it is queued and expanded like any other.
      for (const std::size_t* s = x.epsBegin(i); s != x.epsEnd(i); ++s)
        if (const std::uint64_t key = keyOf(*s + 1, j + 1); sources.insert(key).second)
          out.eps.push_back({use(key), top});
      for (const std::size_t* s = y.epsBegin(j); s != y.epsEnd(j); ++s)
        if (const std::uint64_t key = keyOf(i + 1, *s + 1); sources.insert(key).second)
          out.eps.push_back({use(key), top});
    }
  } else {
    // Without a root the start pairs stay separate finals and are queued here for the loop below.
    for (const auto& [p, q] : start) {
      const std::size_t i = x.find(p), j = y.find(q);
      if (i == na || j == nb || !x.productive[i] || !y.productive[j]) continue;
      out.finals.push_back(use(keyOf(i + 1, j + 1)));
    }
  }

  // Works backwards from targets to arguments and epsilon sources. Every queued pair has only
  // productive present sides, because the tables by target list nothing else, so nothing has to be
  // trimmed afterwards.
  while (!work.empty()) {
    const std::uint64_t key = work.back();
    work.pop_back();
    const std::uint64_t i = key / (nb + 1), j = key % (nb + 1);
    const St target = stateOf(key);
    // A target with both sides present needs a transition from each operand; a one-sided
    // transition would leave one side of the target absent.
    if (i && j) {
      for (const std::size_t* k = x.transBegin(i - 1); k != x.transEnd(i - 1); ++k)
        for (const std::size_t* l = y.transBegin(j - 1); l != y.transEnd(j - 1); ++l) emit(*k, *l, target);
      // *s is a bare index and needs the shift by one, while j comes from the key and is shifted
      // already.
      for (const std::size_t* s = x.epsBegin(i - 1); s != x.epsEnd(i - 1); ++s)
        out.eps.push_back({use(keyOf(*s + 1, j)), target});
      for (const std::size_t* s = y.epsBegin(j - 1); s != y.epsEnd(j - 1); ++s)
        out.eps.push_back({use(keyOf(i, *s + 1)), target});
    } else if (i) {
      // The right side is absent from here down: the children get 0 for it as well, so a left-only
      // pair leads only to left-only pairs.
      for (const std::size_t* k = x.transBegin(i - 1); k != x.transEnd(i - 1); ++k) emit(*k, none, target);
      for (const std::size_t* s = x.epsBegin(i - 1); s != x.epsEnd(i - 1); ++s)
        out.eps.push_back({use(keyOf(*s + 1, 0)), target});
    } else {
      // Here i is 0, and j cannot be 0 too because the root is never queued, so j - 1 is a valid
      // index.
      for (const std::size_t* l = y.transBegin(j - 1); l != y.transEnd(j - 1); ++l) emit(none, *l, target);
      for (const std::size_t* s = y.epsBegin(j - 1); s != y.epsEnd(j - 1); ++s)
        out.eps.push_back({use(keyOf(0, *s + 1)), target});
    }
  }
  return out;
}

}  // namespace padded_detail

template <class F, class G, class P, class Q>
ta::TA<PaddedPairSymbol<F, G>, PaddedPairState<P, Q>> usablePairProduct(const ta::TA<F, P>& a, const ta::TA<G, Q>& b,
                                                                        const std::vector<std::pair<P, Q>>& start,
                                                                        bool root) {
  using Sym = PaddedPairSymbol<F, G>;
  // A null pointer marks the padded side, which the default-constructed symbol already holds as
  // absent.
  return padded_detail::usablePairProductWith<Sym>(a, b, start, root, [](const F* f, const G* g) {
    Sym s;
    if (f) s.left = *f;
    if (g) s.right = *g;
    return s;
  });
}

}  // namespace tarn::rrn
