// The bodies of TA/Det.hpp.
#pragma once

#include "TA/Det.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

namespace tarn::ta {

template <class F>
class SubsetStep {
 public:
  // The transitions of one (symbol, arity), held by the step in shared
  // lists: candidate k has its arguments at args_[args + k * arity ..] and
  // its target at targets_[first + k]; position i is indexed by
  // positions_[index + i].
  struct Group {
    F symbol;
    std::size_t arity;
    std::size_t size;    // the number of candidates
    std::size_t first;   // into targets_
    std::size_t args;    // into args_
    std::size_t index;   // into positions_
    MacroState nullary;  // the closed result when arity is 0
  };

  explicit SubsetStep(const TA<F, StateId>& ta) : close_(ta.eps) {
    buildGroups(ta, nullptr);
    buildDense(ta);
  }

  // Only the groups of the shapes listed (ascending by symbol, then arity,
  // each once): a caller that asks for no other shape needs no more.
  SubsetStep(const TA<F, StateId>& ta, const std::vector<std::pair<const F*, std::size_t>>& shapes) : close_(ta.eps) {
    buildGroups(ta, &shapes);
    buildDense(ta);
  }

  // The group of (f, arity), or nullptr when no transition has that shape
  // (or the step was built without it).
  const Group* group(const F& f, std::size_t arity) const {
    auto it = std::lower_bound(groups_.begin(), groups_.end(), std::make_pair(&f, arity),
                               [&](const Group& g, const std::pair<const F*, std::size_t>& k) {
                                 return keyLess(g.symbol, g.arity, *k.first, k.second);
                               });
    if (it == groups_.end() || keyLess(f, arity, it->symbol, it->arity)) return nullptr;
    return &*it;
  }

  // The position of a resolved group among the step's groups (0 for null).
  std::size_t groupNumber(const Group* g) const {
    return g == nullptr ? 0 : static_cast<std::size_t>(g - groups_.data());
  }

  // The step for a resolved group; at(i) yields the macro state of position i
  // (as a const MacroState&). A null group yields the empty macro state.
  template <class At>
  MacroState apply(const Group* g, At&& at) const {
    if (g == nullptr) return {};
    const std::size_t n = g->arity;
    if (n == 0) return g->nullary;
    std::size_t pivot = 0;
    for (std::size_t i = 1; i < n; ++i)
      if (at(i).size() < at(pivot).size()) pivot = i;
    const MacroState& m = at(pivot);
    if (m.empty()) return {};
    if (words_ == 0) {
      MacroState hits;
      forEachTarget(*g, pivot, at, [&](StateId t) { hits.push_back(t); });
      return close_(std::move(hits));
    }
    // Targets and their epsilon closures marked in a bit set over the states;
    // a state marked before needs nothing more, its closure being marked too.
    boost::container::small_vector<std::uint64_t, 64> bits(words_, 0);
    std::size_t count = 0;
    const auto mark = [&](StateId q) {
      std::uint64_t& w = bits[static_cast<std::size_t>(q) >> 6];
      const std::uint64_t b = std::uint64_t{1} << (static_cast<std::size_t>(q) & 63);
      if (w & b) return false;
      w |= b;
      ++count;
      return true;
    };
    forEachTarget(*g, pivot, at, [&](StateId t) {
      if (!mark(t) || closureStart_.empty()) return;
      const std::size_t u = static_cast<std::size_t>(t);
      for (std::size_t c = closureStart_[u]; c < closureStart_[u + 1]; ++c) mark(closure_[c]);
    });
    MacroState out;
    out.reserve(count);
    for (std::size_t i = 0; i < words_; ++i)
      for (std::uint64_t w = bits[i]; w != 0; w &= w - 1)
        out.push_back(static_cast<StateId>(i * 64 + static_cast<std::size_t>(std::countr_zero(w))));
    return out;
  }

  MacroState operator()(const F& f, const std::vector<MacroState>& args) const {
    return apply(group(f, args.size()), [&](std::size_t i) -> const MacroState& { return args[i]; });
  }

 private:
  // The candidates of a group with state keys_[keys + j] at one argument
  // position: cands_[cands + offsets_[offsets + j] .. cands +
  // offsets_[offsets + j + 1]), ascending; the count keys ascending, each once.
  struct PositionIndex {
    std::size_t keys, count, offsets, cands;
  };

  // emit(target) for every transition of g whose arguments lie in their macro
  // states at(i), found through the index of position pivot (whose macro
  // state is not empty); a target may come more than once.
  template <class At, class Emit>
  void forEachTarget(const Group& g, std::size_t pivot, At& at, Emit&& emit) const {
    const std::size_t n = g.arity;
    const MacroState& m = at(pivot);
    const PositionIndex& ix = positions_[g.index + pivot];
    const StateId* keys = keys_.data() + ix.keys;
    const std::size_t* offsets = offsets_.data() + ix.offsets;
    const std::size_t* cands = cands_.data() + ix.cands;
    const StateId* allArgs = args_.data() + g.args;
    const StateId* targets = targets_.data() + g.first;
    const auto visit = [&](std::size_t j) {
      for (std::size_t c = offsets[j]; c < offsets[j + 1]; ++c) {
        const std::size_t k = cands[c];
        const StateId* args = allArgs + k * n;
        std::size_t i = 0;
        while (i < n && (i == pivot || macroContains(at(i), args[i]))) ++i;
        if (i == n) emit(targets[k]);
      }
    };
    // Both lists ascending: walk the shorter one, bisect the longer one.
    const StateId* keysEnd = keys + ix.count;
    if (m.size() <= ix.count) {
      const StateId* lo = keys;
      for (StateId q : m) {
        lo = std::lower_bound(lo, keysEnd, q);
        if (lo == keysEnd) break;
        if (*lo == q) visit(static_cast<std::size_t>(lo - keys));
      }
    } else {
      auto lo = m.begin();
      for (std::size_t j = 0; j < ix.count; ++j) {
        lo = std::lower_bound(lo, m.end(), keys[j]);
        if (lo == m.end()) break;
        if (*lo == keys[j]) visit(j);
      }
    }
  }

  // With non-negative states up to a bound, results are gathered in a bit set
  // (words_ words) and closed through a table of every state's closure.
  void buildDense(const TA<F, StateId>& ta) {
    static constexpr StateId denseLimit = StateId{1} << 16;
    StateId top = -1;
    bool ok = true;
    const auto see = [&](StateId q) {
      if (q < 0 || q >= denseLimit) ok = false;
      top = std::max(top, q);
    };
    for (const auto& t : ta.trans) see(t.target);
    for (const auto& e : ta.eps) {
      see(e.source);
      see(e.target);
    }
    if (!ok || top < 0) return;
    const std::size_t bound = static_cast<std::size_t>(top) + 1;
    words_ = (bound + 63) / 64;
    if (ta.eps.empty()) return;
    closureStart_.reserve(bound + 1);
    for (std::size_t q = 0; q < bound; ++q) {
      closureStart_.push_back(closure_.size());
      const MacroState up = close_(MacroState{static_cast<StateId>(q)});
      closure_.insert(closure_.end(), up.begin(), up.end());
    }
    closureStart_.push_back(closure_.size());
  }

  bool keyLess(const F& f, std::size_t n, const F& g, std::size_t m) const {
    if (auto c = util::weakCompare(f, g); c != 0) return c < 0;
    return n < m;
  }

  // One three-way comparison per transition finds both whether the list is
  // in shape order and where its groups start.
  void buildGroups(const TA<F, StateId>& ta, const std::vector<std::pair<const F*, std::size_t>>* shapes) {
    const auto& trans = ta.trans;
    const auto shapeCompare = [&](const Transition<F, StateId>& x, const Transition<F, StateId>& y) {
      if (auto c = util::weakCompare(x.symbol, y.symbol); c != 0) return c;
      return std::weak_ordering(x.args.size() <=> y.args.size());
    };
    // Normalised automata come sorted by symbol, and mostly by arity within
    // it: then the list is its own order.
    std::vector<std::size_t> starts{0};
    bool sorted = true;
    for (std::size_t k = 1; k < trans.size() && sorted; ++k) {
      const auto c = shapeCompare(trans[k - 1], trans[k]);
      if (c > 0) sorted = false;
      if (c < 0) starts.push_back(k);
    }
    std::vector<std::size_t> order;
    if (!sorted) {
      order.resize(trans.size());
      std::iota(order.begin(), order.end(), std::size_t{0});
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return shapeCompare(trans[a], trans[b]) < 0; });
      starts.assign(1, 0);
      for (std::size_t i = 1; i < order.size(); ++i)
        if (shapeCompare(trans[order[i - 1]], trans[order[i]]) != 0) starts.push_back(i);
    }
    if (trans.empty()) return;
    starts.push_back(trans.size());
    const auto at = [&](std::size_t i) -> const Transition<F, StateId>& { return trans[sorted ? i : order[i]]; };
    std::size_t wanted = 0;  // the first listed shape not yet passed
    groups_.reserve(starts.size() - 1);
    for (std::size_t s = 0; s + 1 < starts.size(); ++s) {
      const std::size_t i = starts[s], j = starts[s + 1];
      const auto& t = at(i);
      const std::size_t n = t.args.size();
      if (shapes) {
        while (wanted < shapes->size() && keyLess(*(*shapes)[wanted].first, (*shapes)[wanted].second, t.symbol, n))
          ++wanted;
        if (wanted == shapes->size()) break;
        if (keyLess(t.symbol, n, *(*shapes)[wanted].first, (*shapes)[wanted].second)) continue;
      }
      Group g{t.symbol, n, j - i, targets_.size(), args_.size(), positions_.size(), {}};
      for (std::size_t k = i; k < j; ++k) {
        const auto& u = at(k);
        args_.insert(args_.end(), u.args.begin(), u.args.end());
        targets_.push_back(u.target);
      }
      if (n == 0)
        g.nullary = close_(MacroState(targets_.begin() + static_cast<std::ptrdiff_t>(g.first), targets_.end()));
      for (std::size_t p = 0; p < n; ++p) indexPosition(g, p);
      groups_.push_back(std::move(g));
    }
  }

  void indexPosition(const Group& g, std::size_t i) {
    const std::size_t n = g.arity;
    const std::size_t count = g.size;
    const StateId* args = args_.data() + g.args;
    PositionIndex ix{keys_.size(), 0, offsets_.size(), cands_.size()};
    cands_.resize(ix.cands + count);
    const auto cands = cands_.begin() + static_cast<std::ptrdiff_t>(ix.cands);
    std::iota(cands, cands + static_cast<std::ptrdiff_t>(count), std::size_t{0});
    const auto argLess = [&](std::size_t x, std::size_t y) { return args[x * n + i] < args[y * n + i]; };
    // The first position of sorted transitions is sorted already.
    if (!std::is_sorted(cands, cands + static_cast<std::ptrdiff_t>(count), argLess))
      std::stable_sort(cands, cands + static_cast<std::ptrdiff_t>(count), argLess);
    for (std::size_t c = 0; c < count; ++c) {
      const StateId q = args[cands[static_cast<std::ptrdiff_t>(c)] * n + i];
      if (ix.count == 0 || keys_.back() != q) {
        keys_.push_back(q);
        offsets_.push_back(c);
        ++ix.count;
      }
    }
    offsets_.push_back(count);
    positions_.push_back(ix);
  }

  MacroClosure close_;
  std::vector<Group> groups_;  // ascending by (symbol, arity)
  std::vector<StateId> args_, targets_;
  std::vector<PositionIndex> positions_;
  std::vector<StateId> keys_;
  std::vector<std::size_t> offsets_, cands_;
  std::size_t words_ = 0;                  // 0: no bit set, results sorted by close_
  std::vector<std::size_t> closureStart_;  // per state, into closure_; empty without epsilons
  std::vector<StateId> closure_;
};

template <class F>
SubsetStep<F> subsetStates(const TA<F, StateId>& ta) {
  return SubsetStep<F>(ta);
}

template <class F>
bool isFinalMacroState(const TA<F, StateId>& ta, const MacroState& m) {
  return macroMeets(m, ta.finals);
}

namespace det_detail {

// Calls emit(at) for every choice of one member per position (first position
// slowest); at(i) is the chosen member of position i.
template <class T, class Emit>
void forEachChoice(const std::vector<const std::vector<const T*>*>& lists, Emit&& emit) {
  const std::size_t n = lists.size();
  for (const auto* l : lists)
    if (l->empty()) return;
  std::vector<std::size_t> idx(n, 0);
  const auto at = [&](std::size_t i) -> const T& { return *(*lists[i])[idx[i]]; };
  for (;;) {
    emit(at);
    std::size_t i = n;
    while (i > 0) {
      --i;
      if (++idx[i] < lists[i]->size()) break;
      idx[i] = 0;
      if (i == 0) return;
    }
    if (n == 0) return;
  }
}

}  // namespace det_detail

template <class F>
TA<F, MacroState> determinize(const TA<F, StateId>& ta) {
  const SubsetStep<F> step(ta);
  std::vector<const typename SubsetStep<F>::Group*> groupOf;
  groupOf.reserve(ta.trans.size());
  for (const auto& t : ta.trans) groupOf.push_back(step.group(t.symbol, t.args.size()));

  const MacroState none;
  const auto noArgs = [&](std::size_t) -> const MacroState& { return none; };
  std::vector<MacroState> start;
  for (std::size_t k = 0; k < ta.trans.size(); ++k)
    if (ta.trans[k].args.empty()) start.push_back(step.apply(groupOf[k], noArgs));

  // The visited macro states containing each state, ascending; a macro state
  // is registered when its successors are asked for, right after it entered
  // the visited set.
  boost::unordered_flat_map<StateId, std::set<MacroState>> containing;
  const std::vector<const MacroState*> noList;
  const auto succ = [&](const MacroState& m, const auto&) {
    for (StateId q : m) containing[q].insert(m);
    std::vector<MacroState> out;
    std::vector<std::vector<const MacroState*>> members;
    std::vector<const std::vector<const MacroState*>*> lists;
    const std::vector<const MacroState*> self{&m};
    for (std::size_t k = 0; k < ta.trans.size(); ++k) {
      const auto& t = ta.trans[k];
      const std::size_t n = t.args.size();
      if (n == 0 || std::none_of(t.args.begin(), t.args.end(), [&](StateId q) { return macroContains(m, q); }))
        continue;
      members.assign(n, {});
      for (std::size_t j = 0; j < n; ++j) {
        auto it = containing.find(t.args[j]);
        if (it != containing.end())
          for (const MacroState& x : it->second) members[j].push_back(&x);
      }
      for (std::size_t i = 0; i < n; ++i) {
        if (!macroContains(m, t.args[i])) continue;
        lists.clear();
        for (std::size_t j = 0; j < n; ++j) lists.push_back(j == i ? &self : &members[j]);
        det_detail::forEachChoice<MacroState>(lists,
                                              [&](const auto& at) { out.push_back(step.apply(groupOf[k], at)); });
      }
    }
    return out;
  };
  const auto reached = util::saturate(start, succ);

  TA<F, MacroState> out;
  boost::unordered_flat_map<StateId, std::vector<const MacroState*>> holders;
  for (const MacroState& m : reached) {
    for (StateId q : m) holders[q].push_back(&m);
    if (isFinalMacroState(ta, m)) out.finals.push_back(m);
  }
  std::vector<const std::vector<const MacroState*>*> lists;
  for (std::size_t k = 0; k < ta.trans.size(); ++k) {
    const auto& t = ta.trans[k];
    lists.clear();
    for (StateId q : t.args) {
      auto it = holders.find(q);
      lists.push_back(it == holders.end() ? &noList : &it->second);
    }
    det_detail::forEachChoice<MacroState>(lists, [&](const auto& at) {
      std::vector<MacroState> args;
      args.reserve(t.args.size());
      for (std::size_t i = 0; i < t.args.size(); ++i) args.push_back(at(i));
      MacroState target = step.apply(groupOf[k], at);
      out.trans.push_back(Transition<F, MacroState>{t.symbol, std::move(args), std::move(target)});
    });
  }
  util::sortUnique(out.trans);
  return out;
}

}  // namespace tarn::ta
