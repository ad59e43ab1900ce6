// The bodies of TA/Subset.hpp.
#pragma once

#include "TA/Subset.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "TA/Det-inl.hpp"

namespace tarn::ta {

template <class T>
std::vector<std::vector<T>> cartesianProduct(const std::vector<std::vector<T>>& lists) {
  std::vector<std::vector<T>> acc{{}};
  // Built from the last position backwards: each earlier element is put in
  // front of the product of the positions after it, computed once.
  for (auto l = lists.rbegin(); l != lists.rend(); ++l) {
    std::vector<std::vector<T>> next;
    next.reserve(l->size() * acc.size());
    for (const T& x : *l)
      for (const auto& rest : acc) {
        std::vector<T> choice;
        choice.reserve(rest.size() + 1);
        choice.push_back(x);
        choice.insert(choice.end(), rest.begin(), rest.end());
        next.push_back(std::move(choice));
      }
    acc = std::move(next);
  }
  return acc;
}

namespace subset_detail {

// A word at a time, multiplied and folded; the table mixes the result.
struct KeyHash {
  std::size_t operator()(const std::vector<StateId>& key) const {
    std::uint64_t h = key.size();
    for (StateId x : key) h = (h ^ static_cast<std::uint64_t>(x)) * 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

}  // namespace subset_detail

template <class F, class Q>
class SubsetExploration {
 public:
  using Pair = SubsetPair<Q>;
  using Step = SubsetStep<F>;
  using Group = typename Step::Group;
  using Visited = std::set<Pair>;

  // Keeps a reference to a: the exploration must not outlive it.
  // The step of b holds the groups of a's shapes alone: no other is asked for.
  SubsetExploration(const TA<F, Q>& a, const TA<F, StateId>& b) : a_(a), step_(b, shapesOf(a)) {
    groups_.reserve(a.trans.size());
    groupNumber_.reserve(a.trans.size());
    for (std::size_t k = 0; k < a.trans.size(); ++k) {
      const auto& t = a.trans[k];
      // Transitions of one shape mostly come together.
      if (k > 0 && sameShape(a.trans[k - 1], t)) {
        groups_.push_back(groups_.back());
        groupNumber_.push_back(groupNumber_.back());
      } else {
        groups_.push_back(step_.group(t.symbol, t.args.size()));
        groupNumber_.push_back(step_.groupNumber(groups_.back()));
      }
      for (const Q& q : t.args) byArg_.emplace_back(q, k);
    }
    const auto firstLess = [](const auto& x, const auto& y) { return x.first < y.first; };
    std::stable_sort(byArg_.begin(), byArg_.end(), firstLess);
    byArg_.erase(std::unique(byArg_.begin(), byArg_.end(),
                             [&](const auto& x, const auto& y) { return x.second == y.second && !firstLess(x, y); }),
                 byArg_.end());
    for (std::size_t k = 0; k < a.eps.size(); ++k) epsBySource_.emplace_back(a.eps[k].source, k);
    std::stable_sort(epsBySource_.begin(), epsBySource_.end(), firstLess);
  }

  const Step& step() const { return step_; }
  const Group* group(std::size_t transIndex) const { return groups_[transIndex]; }

  // The step of the second automaton for transition k of the first, at(i)
  // giving the macro state at argument position i. Pairs with different
  // states of the first automaton often hold equal macro states, so the
  // result of a large group (whose step visits many transitions) is kept by
  // the group and the argument macro states (by value) for the exploration's
  // lifetime: one exploration serves one thread. A small group is stepped
  // again, which costs less than the key.
  template <class At>
  MacroState stepAt(std::size_t k, At&& at) const {
    static constexpr std::size_t kKeptFrom = 8;
    const Group* g = groups_[k];
    if (g == nullptr || g->size < kKeptFrom) return step_.apply(g, at);
    const std::size_t n = a_.trans[k].args.size();
    key_.clear();
    key_.push_back(static_cast<StateId>(groupNumber_[k]));
    for (std::size_t i = 0; i < n; ++i) {
      const MacroState& m = at(i);
      key_.push_back(static_cast<StateId>(m.size()));
      key_.insert(key_.end(), m.begin(), m.end());
    }
    if (const auto it = stepped_.find(key_); it != stepped_.end()) return it->second;
    MacroState out = step_.apply(g, at);
    stepped_.emplace(key_, out);
    return out;
  }

  // The pairs of the nullary transitions of the first automaton, in list order.
  std::vector<Pair> start() const {
    std::vector<Pair> out;
    for (std::size_t k = 0; k < a_.trans.size(); ++k)
      if (a_.trans[k].args.empty()) out.emplace_back(a_.trans[k].target, step_.apply(groups_[k], noArgs));
    return out;
  }

  // The pairs (q', M') of V with q' equal to q, ascending.
  template <class Set>
  void pairedWith(const Set& v, const Q& q, std::vector<const Pair*>& out) const {
    out.clear();
    // The empty macro state is the least, so (q, {}) bounds the run of q.
    for (auto it = v.lower_bound(Pair{q, MacroState{}}); it != v.end() && !(q < it->first); ++it) out.push_back(&*it);
  }

  // Successors of the visited pair x = (p, M): for every transition of the
  // first automaton with p among its arguments, every choice of visited pairs
  // for its arguments that holds M somewhere; then the epsilon transitions
  // leaving p, which keep M.
  template <class Set>
  std::vector<Pair> successors(const Pair& x, const Set& v) const {
    std::vector<Pair> out;
    const auto [lo, hi] = std::equal_range(byArg_.begin(), byArg_.end(), std::pair<Q, std::size_t>(x.first, 0),
                                           [](const auto& a, const auto& b) { return a.first < b.first; });
    // A transition of one argument has the one choice x, when V holds it.
    std::optional<bool> holdsX;
    auto& cands = cands_;
    auto& sizes = sizes_;
    auto& match = match_;
    for (auto e = lo; e != hi; ++e) {
      const std::size_t k = e->second;
      const auto& t = a_.trans[k];
      const std::size_t n = t.args.size();
      if (n == 1) {
        if (!holdsX) holdsX = v.find(x) != v.end();
        if (*holdsX) out.emplace_back(t.target, stepAt(k, [&](std::size_t) -> const MacroState& { return x.second; }));
        continue;
      }
      cands.resize(n);
      sizes.assign(n, 0);
      match.assign(n, subset_detail::noMatch);
      bool empty = false;
      for (std::size_t i = 0; i < n && !empty; ++i) {
        pairedWith(v, t.args[i], cands[i]);
        sizes[i] = cands[i].size();
        empty = cands[i].empty();
        for (std::size_t j = 0; j < cands[i].size(); ++j)
          if (cands[i][j]->second == x.second) {
            match[i] = j;
            break;
          }
      }
      if (empty) continue;
      subset_detail::forEachIndexChoice(sizes, match, true, [&](const std::vector<std::size_t>& idx) {
        out.emplace_back(t.target,
                         stepAt(k, [&](std::size_t i) -> const MacroState& { return cands[i][idx[i]]->second; }));
      });
    }
    const auto [elo, ehi] =
        std::equal_range(epsBySource_.begin(), epsBySource_.end(), std::pair<Q, std::size_t>(x.first, 0),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto e = elo; e != ehi; ++e) out.emplace_back(a_.eps[e->second].target, x.second);
    return out;
  }

 private:
  using Shape = std::pair<const F*, std::size_t>;

  static std::weak_ordering shapeCompare(const F& f, std::size_t n, const F& g, std::size_t m) {
    if (auto c = util::weakCompare(f, g); c != 0) return c;
    return std::weak_ordering(n <=> m);
  }
  static bool sameShape(const Transition<F, Q>& x, const Transition<F, Q>& y) {
    return shapeCompare(x.symbol, x.args.size(), y.symbol, y.args.size()) == 0;
  }

  // The shapes (symbol, arity) of a's transitions, ascending, each once.
  static std::vector<Shape> shapesOf(const TA<F, Q>& a) {
    std::vector<Shape> out;
    bool sorted = true;
    for (const auto& t : a.trans) {
      if (!out.empty()) {
        const auto c = shapeCompare(*out.back().first, out.back().second, t.symbol, t.args.size());
        if (c == 0) continue;
        sorted = sorted && c < 0;
      }
      out.emplace_back(&t.symbol, t.args.size());
    }
    if (!sorted) {
      const auto less = [](const Shape& x, const Shape& y) {
        return shapeCompare(*x.first, x.second, *y.first, y.second) < 0;
      };
      std::stable_sort(out.begin(), out.end(), less);
      out.erase(std::unique(out.begin(), out.end(), [&](const Shape& x, const Shape& y) { return !less(x, y); }),
                out.end());
    }
    return out;
  }

  static const MacroState& noArgs(std::size_t) {
    static const MacroState none;
    return none;
  }

  const TA<F, Q>& a_;
  Step step_;
  std::vector<const Group*> groups_;              // per transition of a
  std::vector<std::size_t> groupNumber_;          // per transition of a: its group's position in the step
  std::vector<std::pair<Q, std::size_t>> byArg_;  // (argument state, transition), each once
  std::vector<std::pair<Q, std::size_t>> epsBySource_;
  // The step's results by key: the group's position, then each argument
  // macro state as its size followed by its states.
  mutable boost::unordered_flat_map<std::vector<StateId>, MacroState, subset_detail::KeyHash> stepped_;
  mutable std::vector<StateId> key_;
  // The candidate lists of successors, kept for their storage.
  mutable std::vector<std::vector<const Pair*>> cands_;
  mutable std::vector<std::size_t> sizes_, match_;
};

template <class F, class Q>
SubsetExploration<F, Q> subsetExploration(const TA<F, Q>& a, const TA<F, StateId>& b) {
  return SubsetExploration<F, Q>(a, b);
}

namespace subset_detail {

// Merges the strictly ascending runs [start[r], start[r + 1]) of xs into one
// strictly ascending list without duplicates. Runs of different symbols never
// interleave, so only runs of one symbol are merged with each other.
template <class T>
std::vector<T> mergeRuns(std::vector<T> xs, const std::vector<std::size_t>& start) {
  const std::size_t runs = start.size() - 1;
  std::vector<std::size_t> order;
  for (std::size_t r = 0; r < runs; ++r)
    if (start[r] < start[r + 1]) order.push_back(r);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return xs[start[x]].symbol < xs[start[y]].symbol; });
  std::vector<T> out;
  out.reserve(xs.size());
  const auto push = [&](T& x) {
    if (out.empty() || out.back() < x) out.push_back(std::move(x));
  };
  std::vector<std::pair<std::size_t, std::size_t>> heap;  // (position, end)
  const auto later = [&](const auto& p, const auto& q) { return xs[q.first] < xs[p.first]; };
  for (std::size_t g = 0; g < order.size();) {
    std::size_t h = g + 1;
    const auto& f = xs[start[order[g]]].symbol;
    while (h < order.size() && !(f < xs[start[order[h]]].symbol)) ++h;
    if (h == g + 1) {
      for (std::size_t i = start[order[g]]; i < start[order[g] + 1]; ++i) push(xs[i]);
    } else {
      heap.clear();
      for (std::size_t r = g; r < h; ++r) heap.emplace_back(start[order[r]], start[order[r] + 1]);
      std::make_heap(heap.begin(), heap.end(), later);
      while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        auto& [pos, end] = heap.back();
        push(xs[pos]);
        if (++pos < end) {
          std::push_heap(heap.begin(), heap.end(), later);
        } else {
          heap.pop_back();
        }
      }
    }
    g = h;
  }
  return out;
}

// The transitions of the difference, one run per transition t of a, in a's
// order: every choice of reached pairs at t's argument positions (the first
// position varying slowest) with the macro state it leads to, handed to
// emit(t, cands, idx, target), which appends to all. runStart gets the start
// of every run and, last, the end of the list.
template <class F, class Q, class Ex, class Reached, class Out, class Emit>
void differenceRuns(const TA<F, Q>& a, const Ex& ex, const Reached& reached, std::vector<Out>& all,
                    std::vector<std::size_t>& runStart, Emit emit) {
  using Pair = SubsetPair<Q>;
  std::vector<std::vector<const Pair*>> cands;
  std::vector<std::size_t> sizes;
  const std::vector<std::size_t> noFilter;
  for (std::size_t k = 0; k < a.trans.size(); ++k) {
    const auto& t = a.trans[k];
    const std::size_t n = t.args.size();
    runStart.push_back(all.size());
    cands.resize(n);
    sizes.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      ex.pairedWith(reached, t.args[i], cands[i]);
      sizes[i] = cands[i].size();
    }
    forEachIndexChoice(sizes, noFilter, false, [&](const std::vector<std::size_t>& idx) {
      emit(t, cands, idx, ex.stepAt(k, [&](std::size_t i) -> const MacroState& { return cands[i][idx[i]]->second; }));
    });
  }
  runStart.push_back(all.size());
}

}  // namespace subset_detail

template <class F, class Q>
TA<F, SubsetPair<Q>> differenceTA(const TA<F, Q>& a, const TA<F, StateId>& b) {
  using Pair = SubsetPair<Q>;
  TA<F, Pair> out;
  // Without a nullary transition no term reaches any pair.
  if (std::none_of(a.trans.begin(), a.trans.end(), [](const auto& t) { return t.args.empty(); })) return out;

  const SubsetExploration<F, Q> ex(a, b);
  const auto reached = util::saturate(ex.start(), [&](const Pair& x, const auto& v) { return ex.successors(x, v); });

  const std::vector<Q> finalsA = util::nubSorted(a.finals);
  for (const Pair& x : reached)
    if (std::binary_search(finalsA.begin(), finalsA.end(), x.first) && !macroMeets(x.second, b.finals))
      out.finals.push_back(x);

  // The transitions of one transition of a come out strictly ascending (every
  // candidate list is ascending and the first position varies slowest), so
  // the runs are merged per symbol instead of sorting the whole list.
  std::vector<Transition<F, Pair>> all;
  std::vector<std::size_t> runStart;
  subset_detail::differenceRuns(
      a, ex, reached, all, runStart, [&](const auto& t, const auto& cands, const auto& idx, MacroState target) {
        std::vector<Pair> args;
        args.reserve(idx.size());
        for (std::size_t i = 0; i < idx.size(); ++i) args.push_back(*cands[i][idx[i]]);
        all.push_back(Transition<F, Pair>{t.symbol, std::move(args), Pair{t.target, std::move(target)}});
      });
  out.trans = subset_detail::mergeRuns(std::move(all), runStart);

  std::vector<const Pair*> run;
  for (const auto& e : a.eps) {
    ex.pairedWith(reached, e.source, run);
    for (const Pair* x : run) out.eps.push_back(EpsilonTransition<Pair>{*x, Pair{e.target, x->second}});
  }
  return out;
}

template <class F, class Q>
TA<F, StateId> differenceTANumbered(const TA<F, Q>& a, const TA<F, StateId>& b) {
  using Pair = SubsetPair<Q>;
  TA<F, StateId> out;
  if (std::none_of(a.trans.begin(), a.trans.end(), [](const auto& t) { return t.args.empty(); })) return out;

  const SubsetExploration<F, Q> ex(a, b);
  const auto reached = util::saturate(ex.start(), [&](const Pair& x, const auto& v) { return ex.successors(x, v); });
  boost::unordered_flat_map<const Pair*, StateId> number;
  number.reserve(reached.size());
  for (const Pair& x : reached) number.emplace(&x, static_cast<StateId>(number.size()));
  const auto numberOf = [&](const Pair& x) { return number.find(&*reached.find(x))->second; };

  const std::vector<Q> finalsA = util::nubSorted(a.finals);
  for (const Pair& x : reached)
    if (std::binary_search(finalsA.begin(), finalsA.end(), x.first) && !macroMeets(x.second, b.finals))
      out.finals.push_back(number.find(&x)->second);

  std::vector<Transition<F, StateId>> all;
  std::vector<std::size_t> runStart;
  subset_detail::differenceRuns(
      a, ex, reached, all, runStart, [&](const auto& t, const auto& cands, const auto& idx, MacroState target) {
        std::vector<StateId> args;
        args.reserve(idx.size());
        for (std::size_t i = 0; i < idx.size(); ++i) args.push_back(number.find(cands[i][idx[i]])->second);
        all.push_back(Transition<F, StateId>{t.symbol, std::move(args), numberOf(Pair{t.target, std::move(target)})});
      });
  out.trans = subset_detail::mergeRuns(std::move(all), runStart);

  std::vector<const Pair*> run;
  for (const auto& e : a.eps) {
    ex.pairedWith(reached, e.source, run);
    for (const Pair* x : run)
      out.eps.push_back(EpsilonTransition<StateId>{number.find(x)->second, numberOf(Pair{e.target, x->second})});
  }
  return out;
}

template <class F, class Q>
bool isSubsetTA(const TA<F, Q>& a, const TA<F, StateId>& b) {
  using Pair = SubsetPair<Q>;
  const SubsetExploration<F, Q> ex(a, b);
  auto delivered = util::saturateList(ex.start(), [&](const Pair& x, const auto& v) { return ex.successors(x, v); });
  const std::vector<Q> finalsA = util::nubSorted(a.finals);
  for (const Pair& x : delivered) {
    if (!std::binary_search(finalsA.begin(), finalsA.end(), x.first)) continue;
    if (!macroMeets(x.second, b.finals)) return false;
  }
  return true;
}

}  // namespace tarn::ta
