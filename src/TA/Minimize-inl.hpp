// The bodies of TA/Minimize.hpp.
#pragma once

#include "TA/Minimize.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "TA/Collapse-inl.hpp"
#include "TA/Normalize-inl.hpp"

namespace tarn::ta {

namespace minimize_detail {

using Block = std::vector<StateId>;  // ascending

// A transition with one argument cut out, leaving a hole. Two transitions share a context when
// they differ at most in the argument at the hole and in the target.
template <class F>
struct ArgContext {
  F symbol;
  // For f(1,2,3) cut at the third argument this is [2,1], and right is empty.
  std::vector<StateId> left;  // argument states left of the cut, nearest first
  std::vector<StateId> right;

  friend bool operator==(const ArgContext&, const ArgContext&) = default;
  friend std::weak_ordering operator<=>(const ArgContext& a, const ArgContext& b) {
    if (auto c = util::weakCompare(a.symbol, b.symbol); c != 0) return c;
    if (auto c = util::weakCompareLists(a.left, b.left); c != 0) return c;
    return util::weakCompareLists(a.right, b.right);
  }
};

// One way to fill a context: arg in the hole leads to target. The order compares arg first, so the
// nullary entries, whose arg is -1, precede those of non-negative states.
template <class F>
struct ArgEntry {
  StateId arg;
  ArgContext<F> context;
  StateId target;

  friend bool operator==(const ArgEntry&, const ArgEntry&) = default;
  friend std::weak_ordering operator<=>(const ArgEntry& a, const ArgEntry& b) {
    if (a.arg != b.arg) return a.arg <=> b.arg;
    if (auto c = a.context <=> b.context; c != 0) return c;
    return a.target <=> b.target;
  }
};

// The states -1..n of the collapsed automaton, held in slots 0..n+1.
struct StateRange {
  // The largest state, or -1 when there is none; slots() is then 1, for the pseudo-state -1 alone.
  StateId n;
  std::size_t slots() const { return static_cast<std::size_t>(n + 2); }
  bool valid(StateId x) const { return x >= -1 && x <= n; }
  static std::size_t slot(StateId x) { return static_cast<std::size_t>(x + 1); }
};

// [{-1}, finals, others].
template <class F>
std::vector<Block> initialPartition(const TA<F, StateId>& a, const StateRange& range) {
  std::vector<char> isFinal(range.slots(), 0);
  for (StateId q : a.finals)
    if (q >= 0) isFinal[range.slot(q)] = 1;
  // The pseudo-state -1 stands in the hole of nullary transitions and needs a block of its own, so
  // that they refine the partition like the others. The finals or the others block may be empty;
  // it then receives no entries and passes through unsplit.
  std::vector<Block> partition(3);
  partition[0].push_back(-1);
  for (StateId x = 0; x <= range.n; ++x) partition[isFinal[range.slot(x)] ? 1 : 2].push_back(x);
  return partition;
}

// One entry per argument position of every transition, and one with argument
// -1 per nullary transition; ascending and without duplicates.
template <class F>
std::vector<ArgEntry<F>> argumentEntries(const TA<F, StateId>& a) {
  std::vector<ArgEntry<F>> entries;
  for (const auto& t : a.trans) {
    const std::size_t k = t.args.size();
    for (std::size_t i = 0; i < k; ++i) {
      // Counting back i places from rend() selects the i arguments before the cut, already
      // reversed.
      std::vector<StateId> left(t.args.rend() - static_cast<std::ptrdiff_t>(i), t.args.rend());
      std::vector<StateId> right(t.args.begin() + static_cast<std::ptrdiff_t>(i) + 1, t.args.end());
      entries.push_back({t.args[i], {t.symbol, std::move(left), std::move(right)}, t.target});
    }
  }
  for (const auto& t : a.trans)
    if (t.args.empty()) entries.push_back({-1, {t.symbol, {}, {}}, t.target});
  util::sortUnique(entries);
  return entries;
}

// The entries grouped by context: the (argument, target) pairs of each
// context, numbered in order of first occurrence, and the context of each
// entry.
struct ContextGroups {
  std::vector<std::vector<std::pair<StateId, StateId>>> pairs;
  std::vector<std::size_t> ofEntry;
};

// With f(1,2)->5 and f(3,2)->6, cutting the first argument gives both the context (f, [], [2]),
// whose pairs become (1,5) and (3,6). ofEntry runs parallel to entries, so an index into one
// serves the other.
template <class F>
ContextGroups groupByContext(const std::vector<ArgEntry<F>>& entries) {
  ContextGroups out;
  std::map<ArgContext<F>, std::size_t> contextId;
  out.ofEntry.reserve(entries.size());
  for (const auto& e : entries) {
    auto [it, fresh] = contextId.try_emplace(e.context, out.pairs.size());
    if (fresh) out.pairs.emplace_back();
    out.pairs[it->second].emplace_back(e.arg, e.target);
    out.ofEntry.push_back(it->second);
  }
  return out;
}

// The refinement of a partition, pass by pass.
template <class F>
class Refinement {
 public:
  Refinement(const TA<F, StateId>& a, const StateRange& range)
      : a_(a),
        range_(range),
        entries_(argumentEntries(a)),
        contexts_(groupByContext(entries_)),
        upSucc_(epsilonClosure(a, false)),
        downSucc_(epsilonClosure(a, true)),
        blockOf_(range.slots()),
        mark_(range.slots(), 0) {}

  // Replaces each block by the two halves of its first split; false when
  // nothing split.
  bool pass(std::vector<Block>& partition) {
    // Block numbers stay fixed for the whole pass: halves made here act as splitters only from the
    // next pass on.
    assignBlocks(partition);
    // Only an entry whose target lies in a block is tried on that block, which also guarantees
    // that its first half is not empty.
    std::vector<std::vector<std::size_t>> epsInto(partition.size()), entriesInto(partition.size());
    for (std::size_t j = 0; j < a_.eps.size(); ++j)
      if (range_.valid(a_.eps[j].target)) epsInto[blockOf_[range_.slot(a_.eps[j].target)]].push_back(j);
    for (std::size_t j = 0; j < entries_.size(); ++j)
      if (range_.valid(entries_[j].target)) entriesInto[blockOf_[range_.slot(entries_[j].target)]].push_back(j);

    std::vector<Block> next;
    next.reserve(partition.size() + 1);
    for (std::size_t db = 0; db < partition.size(); ++db) {
      const Block& d = partition[db];
      if (!splitAtEpsilon(d, epsInto[db], next) && !splitAtContext(d, entriesInto[db], next)) next.push_back(d);
    }
    // Each block contributes itself or its two halves, so a larger count means that something
    // split.
    const bool split = next.size() != partition.size();
    partition = std::move(next);
    return split;
  }

  // Block numbers of the states under the partition.
  void assignBlocks(const std::vector<Block>& partition) {
    for (std::size_t b = 0; b < partition.size(); ++b)
      for (StateId x : partition[b]) blockOf_[range_.slot(x)] = b;
  }
  std::size_t blockOf(StateId x) const { return blockOf_[range_.slot(x)]; }

 private:
  // Reversing the edges makes find(x) list the states that reach x, instead of those x reaches.
  static util::ClosureSuccessors<StateId> epsilonClosure(const TA<F, StateId>& a, bool backwards) {
    util::Relation<StateId> rel;
    for (const auto& e : a.eps) {
      if (backwards)
        rel.emplace_back(e.target, e.source);
      else
        rel.emplace_back(e.source, e.target);
    }
    return util::rtranclSuccessors(std::move(rel));
  }

  // Visits the closure of x under succ (x itself without epsilons); true
  // when visit stopped it.
  template <class Visit>
  bool forEachIn(const util::ClosureSuccessors<StateId>& succ, StateId x, Visit&& visit) const {
    if (a_.eps.empty()) return visit(x);
    if (const auto* l = succ.find(x)) {
      for (StateId y : *l)
        if (visit(y)) return true;
      return false;
    }
    // A state the closure does not know has no epsilon neighbours and stands for itself.
    return visit(x);
  }

  std::size_t blockOfChecked(StateId x, const char* where) const {
    if (!range_.valid(x)) util::fatal(where);
    return blockOf_[range_.slot(x)];
  }

  // down(x) meets block b.
  bool reachedFrom(StateId x, std::size_t b) const {
    return forEachIn(downSucc_, x, [&](StateId y) { return range_.valid(y) && blockOf_[range_.slot(y)] == b; });
  }

  template <class InS>
  static bool trySplit(const Block& d, InS&& inS, std::vector<Block>& next) {
    Block s, rest;
    for (StateId x : d) (inS(x) ? s : rest).push_back(x);
    // Testing rest is enough, because s holds at least the target of the entry being tried: its
    // closure contains itself, and the entry's own source or argument lies in the splitter block.
    if (rest.empty()) return false;
    next.push_back(std::move(s));
    next.push_back(std::move(rest));
    return true;
  }

  // Separates the states of d that some state of the source's block reaches through epsilons from
  // those that none reaches. When the source lies in d itself, every state reaches itself and
  // nothing splits.
  bool splitAtEpsilon(const Block& d, const std::vector<std::size_t>& into, std::vector<Block>& next) const {
    for (std::size_t j : into) {
      const std::size_t b = blockOfChecked(a_.eps[j].source, "src/TA/Minimize:101:25-55|[ptp]");
      if (trySplit(
              d, [&](StateId x) { return reachedFrom(x, b); }, next))
        return true;
    }
    return false;
  }

  // Separates the states of d reachable by putting a state of block b into the entry's context,
  // with epsilon steps allowed before and after. For a constant c the argument is -1, so this
  // parts the states that accept c from the rest: with c->1 only, {1,2} becomes {1} and {2}.
  bool splitAtContext(const Block& d, const std::vector<std::size_t>& into, std::vector<Block>& next) {
    for (std::size_t j : into) {
      const std::size_t b = blockOfChecked(entries_[j].arg, "src/TA/Minimize:111:25-55|[ptp]");
      // A new stamp makes the marks of earlier entries count as unset without clearing the vector;
      // marks start at 0 and the first stamp is 1.
      ++stamp_;
      for (const auto& [x, t] : contexts_.pairs[contexts_.ofEntry[j]])
        if (reachedFrom(x, b))
          forEachIn(upSucc_, t, [&](StateId y) {
            if (range_.valid(y)) mark_[range_.slot(y)] = stamp_;
            // Returning false keeps the visit going, so that the whole upward closure is marked.
            return false;
          });
      if (trySplit(
              d, [&](StateId x) { return mark_[range_.slot(x)] == stamp_; }, next))
        return true;
    }
    return false;
  }

  // Held by reference: the automaton must outlive the refinement.
  const TA<F, StateId>& a_;
  StateRange range_;
  // Declared before contexts_, which the constructor builds from it.
  std::vector<ArgEntry<F>> entries_;
  ContextGroups contexts_;
  // Epsilon closures up (forwards) and down (backwards), the state included.
  util::ClosureSuccessors<StateId> upSucc_, downSucc_;
  std::vector<std::size_t> blockOf_;
  std::vector<std::uint32_t> mark_;
  std::uint32_t stamp_ = 0;
};

}  // namespace minimize_detail

// Partition refinement: starting from finals against non-finals, blocks are split until no
// transition tells two members of a block apart, and each block then becomes one state.
template <class F>
TA<F, StateId> minimize(const TA<F, StateId>& input) {
  const TA<F, StateId> a = collapseEpsilonCycles(input);
  // Without epsilons the states keep their numbers, so gaps are possible; a number in 0..n that no
  // state uses still takes a place in the partition.
  const minimize_detail::StateRange range{maxStateId(states(a), -1)};
  std::vector<minimize_detail::Block> partition = minimize_detail::initialPartition(a, range);
  minimize_detail::Refinement<F> refinement(a, range);
  // Both halves of a split are non-empty, so each successful pass uses up some of the finitely
  // many possible splits and the loop ends.
  while (refinement.pass(partition)) {
  }
  refinement.assignBlocks(partition);
  // Block 0 stays {-1}, as a single member cannot split, so non-negative states map to 1 and
  // above.
  const auto classOf = [&](StateId q) -> StateId {
    if (!range.valid(q)) util::fatal("src/TA/Minimize:81:42-55|lambda");
    return static_cast<StateId>(refinement.blockOf(q));
  };
  // Merging states can make transitions equal and disturb their order, hence the normalisation
  // after the mapping.
  return normalizeTA(mapTA([](const F& f) -> const F& { return f; }, classOf, a));
}

}  // namespace tarn::ta
