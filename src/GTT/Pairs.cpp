/*
 * Searches for state pairs and reachable nodes over dense integers, leaving the header's templates
 * to translate states to numbers and back. The pair search indexes both automata, seeds a worklist
 * with the targets of shared nullary symbols, then takes pairs off until none is left; every new
 * pair is recorded and queued by the same function. The transitive search is separate and walks
 * the graph once from each node. Both return their pairs ascending, and since the numbering keeps
 * the states' order, translated pairs stay ascending.
 */
#include "GTT/Pairs-inl.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

namespace tarn::gtt::detail {

// State numbers index the tables directly, so A's must lie in 0 .. nA-1 and B's in 0 .. nB-1. A
// symbol may be -1 in A, but not on a nullary transition of B, where it is a bucket key.
std::vector<std::pair<std::int32_t, std::int32_t>> densePairSearch(const DenseTA& a, std::size_t nA, const DenseTA& b,
                                                                   std::size_t nB, std::size_t nSyms, bool chaining,
                                                                   std::size_t matrixWords) {
  using Pair = std::pair<std::int32_t, std::int32_t>;
  const auto key = [](std::int32_t p, std::int32_t q) {
    // The first state fills the high half: (1, 2) becomes 4294967298.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p)) << 32) | static_cast<std::uint32_t>(q);
  };

  // A: argument occurrences (transition, position) per state; epsilon targets.
  std::vector<std::pair<std::int32_t, std::pair<std::uint32_t, std::uint32_t>>> occ;
  for (std::uint32_t ti = 0; ti < a.trans.size(); ++ti) {
    const auto& t = a.trans[ti];
    // No transition of B has this symbol, so the transition can never be matched.
    if (t.sym < 0) continue;
    for (std::uint32_t i = 0; i < t.arity; ++i) occ.push_back({a.args[t.argBegin + i], {ti, i}});
  }
  const Buckets<std::pair<std::uint32_t, std::uint32_t>> occA(nA, occ);
  const Buckets<std::int32_t> epsA(nA, a.eps);
  const Buckets<std::int32_t> epsB(nB, b.eps);

  // B: nullary targets per symbol; transitions per (symbol, arity, position, state).
  std::vector<Pair> nullary;
  struct Slot {
    std::int32_t sym;
    std::uint32_t arity;
    std::uint32_t pos;
    std::int32_t state;
    bool operator==(const Slot&) const = default;
  };
  struct SlotHash {
    std::size_t operator()(const Slot& s) const {
      std::size_t seed = boost::hash<std::int32_t>{}(s.sym);
      boost::hash_combine(seed, s.arity);
      boost::hash_combine(seed, s.pos);
      boost::hash_combine(seed, s.state);
      return seed;
    }
  };
  boost::unordered_flat_map<Slot, std::vector<std::uint32_t>, SlotHash> slots;
  for (std::uint32_t tj = 0; tj < b.trans.size(); ++tj) {
    const auto& t = b.trans[tj];
    if (t.arity == 0) {
      nullary.emplace_back(t.sym, t.target);
      continue;
    }
    // Listed once per position: a transition with state 3 at positions 0 and 1 is found under both
    // slots.
    for (std::uint32_t i = 0; i < t.arity; ++i) slots[Slot{t.sym, t.arity, i, b.args[t.argBegin + i]}].push_back(tj);
  }
  const Buckets<std::int32_t> nullaryB(nSyms, nullary);

  // The pairs met: where the matrix of all pairs is small, its rows as bits
  // (and, for chaining, its columns), which chaining combines a word at a
  // time; otherwise a set, and per state the pairs it begins and ends.
  const std::size_t wordsA = (nA + 63) / 64, wordsB = (nB + 63) / 64;
  // With chaining and 1000 states a side, rows and columns take 2 * 1000 * 16 = 32000 words, well
  // within the default limit. With 20000 states the rows alone take 20000 * 313 = 6260000 words,
  // over it, so the set is used.
  const bool matrix = nA * wordsB + (chaining ? nB * wordsA : 0) <= matrixWords;
  std::vector<std::uint64_t> rows(matrix ? nA * wordsB : 0), cols(matrix && chaining ? nB * wordsA : 0);
  const auto bit = [](std::vector<std::uint64_t> & m, std::size_t words, std::int32_t x, std::int32_t y) -> auto& {
    return m[static_cast<std::size_t>(x) * words + static_cast<std::size_t>(y) / 64];
  };
  const auto mask = [](std::int32_t y) { return std::uint64_t{1} << (static_cast<std::uint32_t>(y) % 64); };
  boost::unordered_flat_set<std::uint64_t> visited;
  const auto met = [&](std::int32_t p, std::int32_t q) {
    return matrix ? (bit(rows, wordsB, p, q) & mask(q)) != 0 : visited.contains(key(p, q));
  };
  std::vector<Pair> found;
  std::vector<Pair> work;
  std::vector<std::vector<std::int32_t>> byFirst(chaining && !matrix ? nA : 0);
  std::vector<std::vector<std::int32_t>> bySecond(chaining && !matrix ? nB : 0);
  // A pair already met returns early, so each pair is queued at most once and the search ends
  // after at most nA * nB rounds.
  const auto add = [&](std::int32_t p, std::int32_t q) {
    if (matrix) {
      auto& w = bit(rows, wordsB, p, q);
      if (w & mask(q)) return;
      w |= mask(q);
      if (chaining) bit(cols, wordsA, q, p) |= mask(p);
    } else {
      if (!visited.insert(key(p, q)).second) return;
      if (chaining) {
        byFirst[static_cast<std::size_t>(p)].push_back(q);
        bySecond[static_cast<std::size_t>(q)].push_back(p);
      }
    }
    found.emplace_back(p, q);
    work.emplace_back(p, q);
  };
  // Each bit of a word that the second word lacks, as the state it stands for.
  const auto eachNew = [](std::uint64_t x, std::uint64_t y, std::size_t w, auto&& each) {
    // Each round clears the lowest set bit. With x = 1101 and y = 0100 in binary and w = 2, the
    // bits left are 0 and 3, giving states 128 and 131.
    for (std::uint64_t bits = x & ~y; bits != 0; bits &= bits - 1)
      each(static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
  };

  for (const auto& t : a.trans) {
    if (t.arity != 0 || t.sym < 0) continue;
    for (const auto* q = nullaryB.begin(t.sym); q != nullaryB.end(t.sym); ++q) add(t.target, *q);
  }
  while (!work.empty()) {
    // Plain names, not a structured binding: the chaining's lambdas take them.
    const std::int32_t p = work.back().first, q = work.back().second;
    work.pop_back();
    // Pairs are recorded when queued, not when taken, so of two pairs that join, whichever is
    // taken later finds the other. Row q and column p exist only because both sides share one
    // numbering.
    if (chaining && matrix) {
      // (p, r) for each (q, r) met, (o, q) for each (o, p); with p == q
      // there is nothing new. A word is read before the additions it makes.
      const std::uint64_t* rowQ = &bit(rows, wordsB, q, 0);
      const std::uint64_t* rowP = &bit(rows, wordsB, p, 0);
      for (std::size_t w = 0; w < wordsB; ++w) eachNew(rowQ[w], rowP[w], w, [&](std::int32_t r) { add(p, r); });
      const std::uint64_t* colP = &bit(cols, wordsA, p, 0);
      const std::uint64_t* colQ = &bit(cols, wordsA, q, 0);
      for (std::size_t w = 0; w < wordsA; ++w) eachNew(colP[w], colQ[w], w, [&](std::int32_t o) { add(o, q); });
    } else if (chaining) {
      // Indices, not iterators: with p == q the list grows while it is read.
      for (std::size_t k = 0; k < byFirst[static_cast<std::size_t>(q)].size(); ++k)
        add(p, byFirst[static_cast<std::size_t>(q)][k]);
      for (std::size_t k = 0; k < bySecond[static_cast<std::size_t>(p)].size(); ++k)
        add(bySecond[static_cast<std::size_t>(p)][k], q);
    }
    for (const auto* t = epsA.begin(p); t != epsA.end(p); ++t) add(*t, q);
    for (const auto* t = epsB.begin(q); t != epsB.end(q); ++t) add(p, *t);
    for (const auto* o = occA.begin(p); o != occA.end(p); ++o) {
      const auto& ta = a.trans[o->first];
      // The partner must have q at the very position where this transition has p, under the same
      // symbol and arity.
      const auto it = slots.find(Slot{ta.sym, ta.arity, o->second, q});
      if (it == slots.end()) continue;
      for (const std::uint32_t tj : it->second) {
        const auto& tb = b.trans[tj];
        // For f(1, 2) -> 5 in A and f(3, 4) -> 6 in B, taking (1, 3) adds nothing while (2, 4) is
        // unmet. Nothing is remembered: taking (2, 4) later finds the same two transitions again
        // and adds (5, 6).
        bool all = true;
        for (std::uint32_t i = 0; i < ta.arity && all; ++i) all = met(a.args[ta.argBegin + i], b.args[tb.argBegin + i]);
        if (all) add(ta.target, tb.target);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::pair<std::int32_t, std::int32_t>> denseTransitivePairs(
    std::size_t n, const std::vector<std::pair<std::int32_t, std::int32_t>>& edges) {
  const Buckets<std::int32_t> next(n, edges);
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  std::vector<char> seen(n);
  std::vector<std::int32_t> stack;
  for (std::size_t x = 0; x < n; ++x) {
    std::fill(seen.begin(), seen.end(), 0);
    // The walk starts from x's successors, not x, so (x, x) appears only when x lies on a cycle.
    // Edges 0 -> 1, 1 -> 0 and 1 -> 2 give 0 and 1 each paired with 0, 1 and 2, and nothing from
    // 2.
    stack.assign(next.begin(static_cast<std::int32_t>(x)), next.end(static_cast<std::int32_t>(x)));
    while (!stack.empty()) {
      const std::int32_t y = stack.back();
      stack.pop_back();
      // A node can be stacked several times before it is first taken; this check expands it once
      // and ends cycles.
      if (seen[static_cast<std::size_t>(y)]) continue;
      seen[static_cast<std::size_t>(y)] = 1;
      stack.insert(stack.end(), next.begin(y), next.end(y));
    }
    // Scanning nodes in order yields ascending pairs without a sort.
    for (std::size_t y = 0; y < n; ++y)
      if (seen[y]) out.emplace_back(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  }
  return out;
}

}  // namespace tarn::gtt::detail
