// The bodies of TA/Reachability.hpp.
#pragma once

#include "TA/Reachability.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "TA/Normalize-inl.hpp"

namespace tarn::ta {

namespace detail {

// Finds the states that terms reach bottom-up and those reached top-down from the finals, and cuts
// automata down to them. Both traversals have two routes: integer states within a small range
// become flags in arrays, while the rest go through hash sets and a generic saturation. Slots in
// the arrays are offsets into one DenseRange, so flags make sense only together with the range
// they were built from. Trimming chains the pieces: productive states, restriction, reachable
// states, restriction. Epsilon removal and the search for states above loops work on closures of
// relations instead.
template <class Q>
util::OrderedSet<Q> toOrderedSet(const boost::unordered_flat_set<Q>& s) {
  std::vector<Q> xs(s.begin(), s.end());
  std::sort(xs.begin(), xs.end());
  return util::OrderedSet<Q>(boost::container::ordered_unique_range, xs.begin(), xs.end());
}

// Productive-state traversal. The visited set is a hash set (membership is all
// the successor function asks of it; the result is sorted afterwards). The
// indexes are built on the first successor call.
template <class F, class Q>
class Productive {
 public:
  using Set = boost::unordered_flat_set<Q>;

  // Keeps references, and the indexes later hold pointers into both vectors, so these must outlive
  // the object and stay unchanged.
  Productive(const std::vector<Transition<F, Q>>& trans, const std::vector<EpsilonTransition<Q>>& eps)
      : trans_(trans), eps_(eps) {}

  // Constants need no arguments, so their targets begin the run; a target of several constants is
  // listed several times.
  std::vector<Q> start() const {
    std::vector<Q> out;
    for (const auto& t : trans_)
      if (t.args.empty()) out.push_back(t.target);
    return out;
  }

  // Runs the saturation; stop(q) is asked at each newly productive state and
  // ends the run early when it returns true.
  template <class Stop>
  Set run(Stop&& stop) {
    Set visited;
    auto succ = [this](const Q& q, const Set& v) { return successors(q, v); };
    // The callback says whether to go on, hence the negation. After an early stop the returned set
    // is only partial.
    util::detail::saturateInto(start(), succ, visited, [&](const Q& q) { return !stop(q); });
    return visited;
  }

 private:
  // Offers what q makes productive. A transition yields its target only when all its arguments are
  // in v, which happens at the latest when its last argument is handled; v must therefore hold q
  // itself by then.
  std::vector<Q> successors(const Q& q, const Set& v) {
    if (!indexed_) buildIndex();
    std::vector<Q> out;
    if (auto it = epsIndex_.find(q); it != epsIndex_.end())
      for (const Q* t : it->second) out.push_back(*t);
    if (auto it = argIndex_.find(q); it != argIndex_.end()) {
      for (const Transition<F, Q>* t : it->second) {
        bool all = true;
        for (const Q& a : t->args)
          if (!v.contains(a)) {
            all = false;
            break;
          }
        if (all) out.push_back(t->target);
      }
    }
    return out;
  }

  void buildIndex() {
    indexed_ = true;
    // A transition is entered once per occurrence of an argument, so f(p, p) is checked twice for
    // p and may offer its target twice.
    for (const auto& t : trans_)
      for (const Q& a : t.args) argIndex_[a].push_back(&t);
    for (const auto& e : eps_) epsIndex_[e.source].push_back(&e.target);
  }

  const std::vector<Transition<F, Q>>& trans_;
  const std::vector<EpsilonTransition<Q>>& eps_;
  bool indexed_ = false;
  boost::unordered_flat_map<Q, std::vector<const Transition<F, Q>*>> argIndex_;
  boost::unordered_flat_map<Q, std::vector<const Q*>> epsIndex_;
};

// Integer states numbered densely enough (as renumbered automata are) are
// held in arrays indexed by the state: the same sets, without hashing or
// bisection.
template <class Q>
constexpr bool denseStates = std::is_integral_v<Q>;

// The range [lo, lo + size) of the states of trans and eps, when it is at most
// a small multiple of their number of occurrences.
template <class F, class Q>
struct DenseRange {
  Q lo = 0;
  std::size_t size = 0;
  // While this is false, lo and size are not set and at() must not be used for indexing.
  bool ok = false;

  // The states in extra are counted as well, so finals or start states that occur in no transition
  // still get a slot.
  DenseRange(const std::vector<Q>& extra, const std::vector<Transition<F, Q>>& trans,
             const std::vector<EpsilonTransition<Q>>& eps) {
    bool any = false;
    Q mn = 0, mx = 0;
    std::size_t n = 0;
    // n counts occurrences, not distinct states, which ties the array size to the size of the
    // input.
    const auto see = [&](Q q) {
      if (!any || q < mn) mn = q;
      if (!any || q > mx) mx = q;
      any = true;
      ++n;
    };
    for (Q q : extra) see(q);
    for (const auto& t : trans) {
      see(t.target);
      for (Q q : t.args) see(q);
    }
    for (const auto& e : eps) {
      see(e.source);
      see(e.target);
    }
    // No states at all is a valid range of size 0; the arrays are then empty.
    if (!any) {
      ok = true;
      return;
    }
    // mx - mn computed unsigned: no overflow for any pair of values.
    using U = std::make_unsigned_t<Q>;
    // For example, mn = -5 and mx = 3 give span 8 and thus 9 slots.
    const U span = static_cast<U>(static_cast<U>(mx) - static_cast<U>(mn));
    // With 10 occurrences the limit is 1104, so states 0 and 1103 still fit one range, but 0 and
    // 1104 do not.
    if (span < static_cast<U>(8 * n + 1024)) {
      lo = mn;
      size = static_cast<std::size_t>(span) + 1;
      ok = true;
    }
  }
  // A state outside the range wraps to an index of at least size, never to a slot of another
  // state, so a bounds check is enough to reject it.
  std::size_t at(Q q) const {
    using U = std::make_unsigned_t<Q>;
    return static_cast<std::size_t>(static_cast<U>(static_cast<U>(q) - static_cast<U>(lo)));
  }
  // The inverse of at() for i < size, again in unsigned arithmetic so that a negative lo works.
  Q state(std::size_t i) const {
    using U = std::make_unsigned_t<Q>;
    return static_cast<Q>(static_cast<U>(static_cast<U>(lo) + static_cast<U>(i)));
  }
};

// Compressed adjacency: for each slot, the entries pushed for it, in order.
struct DenseIndex {
  std::vector<std::uint32_t> start;
  std::vector<std::uint32_t> items;
  template <class Each>
  void build(std::size_t slots, Each&& each) {
    start.assign(slots + 1, 0);
    // The first of two calls of each only counts, one place further up so that the sums turn
    // counts into starts. Both calls must add the same entries in the same order. Slots 0, 2, 0 of
    // 3 give start = 0, 2, 0, 1 here and 0, 2, 2, 3 after summing.
    each([&](std::size_t slot, std::uint32_t) { ++start[slot + 1]; });
    for (std::size_t i = 0; i < slots; ++i) start[i + 1] += start[i];
    items.resize(start[slots]);
    // The next free position of each slot; a copy, because start must keep the boundaries.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    each([&](std::size_t slot, std::uint32_t item) { items[fill[slot]++] = item; });
  }
};

// The productive states as flags over the range; stop(i) is asked at each
// newly productive slot and ends the run when it returns true.
template <class F, class Q, class Stop>
std::vector<char> denseProductive(const DenseRange<F, Q>& range, const std::vector<Transition<F, Q>>& trans,
                                  const std::vector<EpsilonTransition<Q>>& eps, Stop&& stop) {
  std::vector<char> productive(range.size, 0);
  DenseIndex byArg, byEps;
  // One entry per argument occurrence, matching the counts in missing: f(p, p) starts at 2 and is
  // lowered twice when p is handled.
  byArg.build(range.size, [&](auto&& add) {
    for (std::size_t i = 0; i < trans.size(); ++i)
      for (Q a : trans[i].args) add(range.at(a), static_cast<std::uint32_t>(i));
  });
  byEps.build(range.size, [&](auto&& add) {
    for (std::size_t i = 0; i < eps.size(); ++i) add(range.at(eps[i].source), static_cast<std::uint32_t>(i));
  });
  // Arguments of each transition not yet known productive, counted per occurrence.
  std::vector<std::uint32_t> missing(trans.size());
  std::vector<std::size_t> work;
  // Returns true only when stop asks to end the run; a slot seen before returns false without
  // asking stop again.
  const auto reach = [&](std::size_t slot) {
    if (productive[slot]) return false;
    productive[slot] = 1;
    work.push_back(slot);
    return stop(slot);
  };
  for (std::size_t i = 0; i < trans.size(); ++i) {
    missing[i] = static_cast<std::uint32_t>(trans[i].args.size());
    // Constants have nothing to wait for and seed the worklist.
    if (missing[i] == 0 && reach(range.at(trans[i].target))) return productive;
  }
  while (!work.empty()) {
    const std::size_t q = work.back();
    work.pop_back();
    for (std::uint32_t k = byEps.start[q]; k < byEps.start[q + 1]; ++k)
      if (reach(range.at(eps[byEps.items[k]].target))) return productive;
    for (std::uint32_t k = byArg.start[q]; k < byArg.start[q + 1]; ++k) {
      const std::uint32_t t = byArg.items[k];
      // Each slot leaves the worklist once, so a count drops once per occurrence and hits zero
      // exactly once, when the last argument is handled.
      if (--missing[t] == 0 && reach(range.at(trans[t].target))) return productive;
    }
  }
  return productive;
}

// The states reachable top-down from start, as flags over the range.
template <class F, class Q>
std::vector<char> denseReachable(const DenseRange<F, Q>& range, const std::vector<Q>& start,
                                 const std::vector<Transition<F, Q>>& trans,
                                 const std::vector<EpsilonTransition<Q>>& eps) {
  std::vector<char> reached(range.size, 0);
  DenseIndex byTarget, byEps;
  // Edges run backwards here, from a target to the arguments and epsilon sources that lead to it.
  byTarget.build(range.size, [&](auto&& add) {
    for (std::size_t i = 0; i < trans.size(); ++i) add(range.at(trans[i].target), static_cast<std::uint32_t>(i));
  });
  byEps.build(range.size, [&](auto&& add) {
    for (std::size_t i = 0; i < eps.size(); ++i) add(range.at(eps[i].target), static_cast<std::uint32_t>(i));
  });
  std::vector<std::size_t> work;
  const auto reach = [&](std::size_t slot) {
    if (!reached[slot]) {
      reached[slot] = 1;
      work.push_back(slot);
    }
  };
  // Every start state must lie in the range, so the range has to be built with start as its extra
  // states.
  for (Q q : start) reach(range.at(q));
  while (!work.empty()) {
    const std::size_t q = work.back();
    work.pop_back();
    for (std::uint32_t k = byEps.start[q]; k < byEps.start[q + 1]; ++k) reach(range.at(eps[byEps.items[k]].source));
    // All arguments are marked without asking whether the others are productive; trimTA therefore
    // removes unproductive states first.
    for (std::uint32_t k = byTarget.start[q]; k < byTarget.start[q + 1]; ++k)
      for (Q a : trans[byTarget.items[k]].args) reach(range.at(a));
  }
  return reached;
}

template <class F, class Q>
util::OrderedSet<Q> denseToOrderedSet(const DenseRange<F, Q>& range, const std::vector<char>& flags) {
  std::vector<Q> xs;
  // Slots ascend with the states, so xs is sorted and free of duplicates, as ordered_unique_range
  // requires.
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) xs.push_back(range.state(i));
  return util::OrderedSet<Q>(boost::container::ordered_unique_range, xs.begin(), xs.end());
}

// Membership in a set of states given as flags over a range; states outside
// the range are not members.
template <class F, class Q>
struct DenseMembers {
  // Both members are references: range and flags must outlive this view.
  const DenseRange<F, Q>& range;
  const std::vector<char>& flags;
  bool contains(Q q) const {
    const std::size_t i = range.at(q);
    return i < flags.size() && flags[i];
  }
};

}  // namespace detail

template <class F, class Q>
util::OrderedSet<Q> reachableStates(const std::vector<Q>& start, const std::vector<Transition<F, Q>>& trans,
                                    const std::vector<EpsilonTransition<Q>>& eps) {
  if constexpr (detail::denseStates<Q>) {
    const detail::DenseRange<F, Q> range(start, trans, eps);
    // When the states are spread too widely, control falls through to the hash route, which gives
    // the same set.
    if (range.ok) return detail::denseToOrderedSet(range, detail::denseReachable(range, start, trans, eps));
  }
  using Set = boost::unordered_flat_set<Q>;
  bool indexed = false;
  boost::unordered_flat_map<Q, std::vector<const StateList<Q>*>> targetIndex;
  boost::unordered_flat_map<Q, std::vector<const Q*>> epsIndex;
  auto succ = [&](const Q& q, const Set&) {
    if (!indexed) {
      indexed = true;
      // Indexes by target and stores pointers to the argument lists, so trans must not change
      // during the run.
      for (const auto& t : trans) targetIndex[t.target].push_back(&t.args);
      for (const auto& e : eps) epsIndex[e.target].push_back(&e.source);
    }
    std::vector<Q> out;
    if (auto it = epsIndex.find(q); it != epsIndex.end())
      for (const Q* s : it->second) out.push_back(*s);
    if (auto it = targetIndex.find(q); it != targetIndex.end())
      for (const StateList<Q>* args : it->second) out.insert(out.end(), args->begin(), args->end());
    return out;
  };
  Set visited;
  util::detail::saturateInto(start, succ, visited, [](const Q&) {});
  return detail::toOrderedSet(visited);
}

template <class F, class Q>
util::OrderedSet<Q> reachableStates(const TA<F, Q>& ta) {
  // Starting from the finals gives the states that can take part in accepting a term, provided the
  // other arguments are productive.
  return reachableStates(ta.finals, ta.trans, ta.eps);
}

template <class F, class Q>
util::OrderedSet<Q> productiveStates(const std::vector<Transition<F, Q>>& trans,
                                     const std::vector<EpsilonTransition<Q>>& eps) {
  if constexpr (detail::denseStates<Q>) {
    // No extra states are needed: a productive state is the target of some transition, so the
    // range covers it.
    const detail::DenseRange<F, Q> range({}, trans, eps);
    if (range.ok)
      return detail::denseToOrderedSet(range,
                                       detail::denseProductive(range, trans, eps, [](std::size_t) { return false; }));
  }
  detail::Productive<F, Q> p(trans, eps);
  return detail::toOrderedSet(p.run([](const Q&) { return false; }));
}

template <class F, class Q>
util::OrderedSet<Q> productiveStates(const TA<F, Q>& ta) {
  return productiveStates(ta.trans, ta.eps);
}

template <class F, class Q>
bool isEmptyTA(const TA<F, Q>& ta) {
  // Without finals nothing is accepted, and no traversal is needed.
  if (ta.finals.empty()) return true;
  if constexpr (detail::denseStates<Q>) {
    const detail::DenseRange<F, Q> range(ta.finals, ta.trans, ta.eps);
    if (range.ok) {
      std::vector<char> final(range.size, 0);
      for (Q q : ta.finals) final[range.at(q)] = 1;
      bool found = false;
      // found is overwritten at each new state, which works because the run ends at the first true
      // answer. One productive final is enough to show that the automaton accepts something.
      detail::denseProductive(range, ta.trans, ta.eps, [&](std::size_t i) { return found = final[i] != 0; });
      return !found;
    }
  }
  boost::unordered_flat_set<Q> finals(ta.finals.begin(), ta.finals.end());
  detail::Productive<F, Q> p(ta.trans, ta.eps);
  bool found = false;
  p.run([&](const Q& q) { return found = finals.contains(q); });
  return !found;
}

namespace detail {

// Flags over the range of an ordered set of integers, when that range is
// small against its size; null otherwise.
template <class Q, class Set>
std::vector<char> denseFlags(const Set& keep, Q& lo, bool& ok) {
  ok = false;
  if constexpr (std::is_integral_v<Q> && std::is_same_v<Set, util::OrderedSet<Q>>) {
    // An empty set has no first element to read; ok stays false and the caller uses keep directly.
    if (keep.empty()) return {};
    using U = std::make_unsigned_t<Q>;
    lo = *keep.begin();
    // The set is ordered, so its ends are the least and greatest states. For keep = 10, 12, 15, lo
    // is 10, span is 5, and flags 0, 2 and 5 of 6 are set.
    const U span = static_cast<U>(static_cast<U>(*keep.rbegin()) - static_cast<U>(lo));
    if (span >= static_cast<U>(8 * keep.size() + 1024)) return {};
    std::vector<char> flags(static_cast<std::size_t>(span) + 1, 0);
    for (Q q : keep) flags[static_cast<std::size_t>(static_cast<U>(static_cast<U>(q) - static_cast<U>(lo)))] = 1;
    ok = true;
    return flags;
  } else {
    return {};
  }
}

template <class Q>
struct FlagMembers {
  // lo is a copy but flags is a reference, so the vector must live as long as this view.
  Q lo;
  const std::vector<char>& flags;
  bool contains(Q q) const {
    using U = std::make_unsigned_t<Q>;
    const std::size_t i = static_cast<std::size_t>(static_cast<U>(static_cast<U>(q) - static_cast<U>(lo)));
    return i < flags.size() && flags[i];
  }
};

}  // namespace detail

template <class F, class Q, class Set>
TA<F, Q> restrictStates(const TA<F, Q>& ta, const Set& keep) {
  if constexpr (std::is_integral_v<Q> && std::is_same_v<Set, util::OrderedSet<Q>>) {
    Q lo{};
    bool ok = false;
    const std::vector<char> flags = detail::denseFlags<Q>(keep, lo, ok);
    // FlagMembers is not an OrderedSet, so the nested call skips this branch and the recursion is
    // one level deep.
    if (ok) return restrictStates(ta, detail::FlagMembers<Q>{lo, flags});
  }
  TA<F, Q> out;
  for (const Q& q : ta.finals)
    if (keep.contains(q)) out.finals.push_back(q);
  // A transition stays only when its target and all its arguments are kept; a constant depends on
  // its target alone. The order of the lists is preserved.
  for (const auto& t : ta.trans) {
    if (!keep.contains(t.target)) continue;
    bool all = true;
    for (const Q& a : t.args)
      if (!keep.contains(a)) {
        all = false;
        break;
      }
    if (all) out.trans.push_back(t);
  }
  for (const auto& e : ta.eps)
    if (keep.contains(e.source) && keep.contains(e.target)) out.eps.push_back(e);
  return out;
}

template <class F, class Q, class Set>
TA<F, Q> restrictStates(TA<F, Q>&& ta, const Set& keep) {
  if constexpr (std::is_integral_v<Q> && std::is_same_v<Set, util::OrderedSet<Q>>) {
    Q lo{};
    bool ok = false;
    const std::vector<char> flags = detail::denseFlags<Q>(keep, lo, ok);
    if (ok) return restrictStates(std::move(ta), detail::FlagMembers<Q>{lo, flags});
  }
  // Filters in place and keeps the order, so the result has the same lists as the copying
  // overload.
  std::erase_if(ta.finals, [&](const Q& q) { return !keep.contains(q); });
  std::erase_if(ta.trans, [&](const Transition<F, Q>& t) {
    if (!keep.contains(t.target)) return true;
    for (const Q& a : t.args)
      if (!keep.contains(a)) return true;
    return false;
  });
  std::erase_if(ta.eps,
                [&](const EpsilonTransition<Q>& e) { return !keep.contains(e.source) || !keep.contains(e.target); });
  // Moves out of the caller's object, whose contents must not be relied on afterwards.
  return std::move(ta);
}

template <class F, class Q>
TA<F, Q> trimTA(const TA<F, Q>& ta) {
  if constexpr (detail::denseStates<Q>) {
    const detail::DenseRange<F, Q> range(ta.finals, ta.trans, ta.eps);
    if (range.ok) {
      const auto productive = detail::denseProductive(range, ta.trans, ta.eps, [](std::size_t) { return false; });
      // Productive states come first, since dropping them can cut others off. Take final r with a
      // -> r, b -> p and f(p, u) -> r, where nothing reaches u: p looks reachable until f goes
      // away with u. The opposite order would leave p behind.
      TA<F, Q> a1 = restrictStates(ta, detail::DenseMembers<F, Q>{range, productive});
      // The old range still fits, because a1 has no states that ta lacked.
      const auto reachable = detail::denseReachable(range, a1.finals, a1.trans, a1.eps);
      return restrictStates(std::move(a1), detail::DenseMembers<F, Q>{range, reachable});
    }
  }
  const auto productive = productiveStates(ta);
  TA<F, Q> a1 = restrictStates(ta, productive);
  const auto reachable = reachableStates(a1);
  return restrictStates(std::move(a1), reachable);
}

template <class F, class Q>
TA<F, Q> trimTA(TA<F, Q>&& ta) {
  if constexpr (detail::denseStates<Q>) {
    const detail::DenseRange<F, Q> range(ta.finals, ta.trans, ta.eps);
    if (range.ok) {
      const auto productive = detail::denseProductive(range, ta.trans, ta.eps, [](std::size_t) { return false; });
      // The range holds plain numbers and productive its own flags, so both remain valid once ta
      // is moved from.
      TA<F, Q> a1 = restrictStates(std::move(ta), detail::DenseMembers<F, Q>{range, productive});
      const auto reachable = detail::denseReachable(range, a1.finals, a1.trans, a1.eps);
      return restrictStates(std::move(a1), detail::DenseMembers<F, Q>{range, reachable});
    }
  }
  const auto productive = productiveStates(ta);
  // productive must be computed before this move, as it reads ta's transitions.
  TA<F, Q> a1 = restrictStates(std::move(ta), productive);
  const auto reachable = reachableStates(a1);
  return restrictStates(std::move(a1), reachable);
}

template <class F, class Q>
TA<F, Q> removeEpsilons(const TA<F, Q>& ta) {
  TA<F, Q> out;
  out.finals = ta.finals;
  if (ta.eps.empty()) {
    out.trans = ta.trans;
  } else {
    util::Relation<Q> rel;
    rel.reserve(ta.eps.size());
    for (const auto& e : ta.eps) rel.emplace_back(e.source, e.target);
    const auto closure = util::rtranclSuccessors(std::move(rel));
    out.trans.reserve(ta.trans.size());
    for (const auto& t : ta.trans) {
      // A transition is repeated for each state its target leads to by epsilon steps: f(p) -> q
      // with q -> r gives f(p) -> q and f(p) -> r. This needs the closure to list q itself, or the
      // original would be lost. Targets without an entry keep their transition as it is.
      if (const auto* targets = closure.find(t.target)) {
        for (const Q& p : *targets) out.trans.push_back(Transition<F, Q>{t.symbol, t.args, p});
      } else {
        out.trans.push_back(t);
      }
    }
  }
  // Different targets can lead to the same state and produce equal transitions. The sort also runs
  // without epsilons, so the input order is not kept in either case.
  if constexpr (std::is_same_v<Q, StateId>) {
    sortUniqueTransitions(out.trans);
  } else {
    util::sortUnique(out.trans);
  }
  return out;
}

template <class F, class Q>
util::OrderedSet<Q> tranclStateSet(const TA<F, Q>& ta) {
  util::Relation<Q> epsRel;
  epsRel.reserve(ta.eps.size());
  for (const auto& e : ta.eps) epsRel.emplace_back(e.source, e.target);
  const auto epsSucc = util::rtranclSuccessors(std::move(epsRel));

  util::Relation<Q> argRel;
  for (const auto& t : ta.trans) {
    if (t.args.empty()) continue;
    const auto ys = epsSucc(t.target);
    for (const Q& y : ys)
      for (const Q& z : t.args) argRel.emplace_back(z, y);
  }

  // argRel is still needed here and is given up only afterwards, so the two closures cannot trade
  // places.
  const auto closure = util::trancl(argRel);
  std::vector<Q> looping;
  // A state related to itself lies on a loop through at least one argument. With f(p) -> p, g(p)
  // -> q and h(q) -> r, only p is looping, and the result is p, q, r.
  for (const auto& [x, y] : closure)
    if (x == y) looping.push_back(x);
  looping = util::nubSorted(std::move(looping));

  const auto above = util::rtranclSuccessors(std::move(argRel));
  std::vector<Q> out;
  for (const Q& x : looping) {
    const auto ys = above(x);
    out.insert(out.end(), ys.begin(), ys.end());
  }
  // Several loops can lead to the same state, and the ordered set built from xs needs sorted,
  // distinct values.
  const auto xs = util::nubSorted(std::move(out));
  return util::OrderedSet<Q>(boost::container::ordered_unique_range, xs.begin(), xs.end());
}

}  // namespace tarn::ta
