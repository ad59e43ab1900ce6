#include "TA/Quotient.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace tarn::ta::quotient_detail {

namespace {

using Id = std::uint32_t;
constexpr Id kNone = UINT32_MAX;

// The ranks of keys among their distinct values, in ascending key order.
template <class Key>
std::vector<Id> ranksOf(const std::vector<Key>& keys) {
  std::vector<Id> order(keys.size());
  std::iota(order.begin(), order.end(), Id{0});
  std::sort(order.begin(), order.end(), [&](Id a, Id b) { return keys[a] < keys[b]; });
  std::vector<Id> rank(keys.size());
  Id next = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && keys[order[i - 1]] < keys[order[i]]) ++next;
    rank[order[i]] = next;
  }
  return rank;
}

// Blocks renumbered in the order of their least members; returns their count.
// Block numbers need not be below the number of states (the first upward
// partition numbers a lone final state 1).
std::size_t renumberBlocks(std::vector<Id>& block) {
  Id most = 0;
  for (Id b : block) most = std::max(most, b + 1);
  std::vector<Id> fresh(most, kNone);
  Id next = 0;
  for (Id& b : block) {
    if (fresh[b] == kNone) fresh[b] = next++;
    b = fresh[b];
  }
  return next;
}

// One round: a state's new block is the class of its block and its
// signature (a list of integers, order and repetition ignored).
std::size_t refine(std::vector<Id>& block, std::vector<std::vector<std::uint64_t>>& sigs) {
  std::vector<std::pair<Id, std::vector<std::uint64_t>>> keys(block.size());
  for (std::size_t q = 0; q < block.size(); ++q) {
    auto& s = sigs[q];
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    keys[q] = {block[q], std::move(s)};
  }
  block = ranksOf(keys);
  return renumberBlocks(block);
}

// Rounds of refine until the number of blocks stays: each round splits
// blocks only, so an equal count is an equal partition.
template <class Signatures>
std::vector<Id> stablePartition(std::vector<Id> block, std::size_t states, Signatures&& signatures) {
  std::size_t count = renumberBlocks(block);
  for (;;) {
    std::vector<std::vector<std::uint64_t>> sigs(states);
    signatures(block, sigs);
    const std::size_t next = refine(block, sigs);
    if (next == count) return block;
    count = next;
  }
}

PlainTA quotient(const PlainTA& a, const std::vector<Id>& block, std::size_t blocks, std::vector<Id>& origin) {
  PlainTA out;
  out.states = blocks;
  out.final.assign(blocks, 0);
  for (std::size_t q = 0; q < a.states; ++q)
    if (a.final[q]) out.final[block[q]] = 1;
  const std::size_t nt = a.target.size();
  std::vector<std::vector<Id>> keys(nt);
  for (std::size_t t = 0; t < nt; ++t) {
    auto& k = keys[t];
    k.push_back(a.symbol[t]);
    for (Id i = a.argStart[t]; i < a.argStart[t + 1]; ++i) k.push_back(block[a.args[i]]);
    k.push_back(block[a.target[t]]);
  }
  // The first of each group of equal images stays.
  std::vector<Id> order(nt);
  std::iota(order.begin(), order.end(), Id{0});
  std::stable_sort(order.begin(), order.end(), [&](Id x, Id y) { return keys[x] < keys[y]; });
  std::vector<Id> kept;
  for (std::size_t i = 0; i < nt; ++i) {
    const Id t = order[i];
    if (i > 0 && keys[order[i - 1]] == keys[t]) continue;
    kept.push_back(origin[t]);
    out.symbol.push_back(a.symbol[t]);
    for (Id j = a.argStart[t]; j < a.argStart[t + 1]; ++j) out.args.push_back(block[a.args[j]]);
    out.argStart.push_back(static_cast<Id>(out.args.size()));
    out.target.push_back(block[a.target[t]]);
  }
  origin = std::move(kept);
  return out;
}

std::size_t countOf(const std::vector<Id>& block) {
  Id most = 0;
  for (Id b : block) most = std::max(most, b + 1);
  return block.empty() ? 0 : most;
}

}  // namespace

std::vector<Id> downwardBlocks(const PlainTA& a) {
  const std::size_t nt = a.target.size();
  std::vector<std::vector<Id>> keys(nt);
  return stablePartition(std::vector<Id>(a.states, 0), a.states, [&](const std::vector<Id>& block, auto& sigs) {
    // A transition's key: its symbol and the blocks of its arguments; a
    // state's signature: the keys of the transitions into it.
    for (std::size_t t = 0; t < nt; ++t) {
      auto& k = keys[t];
      k.clear();
      k.push_back(a.symbol[t]);
      for (Id i = a.argStart[t]; i < a.argStart[t + 1]; ++i) k.push_back(block[a.args[i]]);
    }
    const std::vector<Id> rank = ranksOf(keys);
    for (std::size_t t = 0; t < nt; ++t) sigs[a.target[t]].push_back(rank[t]);
  });
}

std::vector<Id> upwardBlocks(const PlainTA& a) {
  // The contexts, numbered once: symbol, cut position, the other arguments.
  const std::size_t nt = a.target.size();
  std::vector<std::vector<Id>> contexts;
  std::vector<Id> cutState, fromTransition;
  for (std::size_t t = 0; t < nt; ++t)
    for (Id i = a.argStart[t]; i < a.argStart[t + 1]; ++i) {
      std::vector<Id> c{a.symbol[t], i - a.argStart[t]};
      for (Id j = a.argStart[t]; j < a.argStart[t + 1]; ++j)
        if (j != i) c.push_back(a.args[j]);
      contexts.push_back(std::move(c));
      cutState.push_back(a.args[i]);
      fromTransition.push_back(static_cast<Id>(t));
    }
  const std::vector<Id> context = ranksOf(contexts);
  contexts.clear();

  std::vector<Id> start(a.states);
  for (std::size_t q = 0; q < a.states; ++q) start[q] = a.final[q] ? 1 : 0;
  return stablePartition(std::move(start), a.states, [&](const std::vector<Id>& block, auto& sigs) {
    // A state's signature: (context, block of the target) for every place
    // where it is the cut argument.
    for (std::size_t k = 0; k < context.size(); ++k)
      sigs[cutState[k]].push_back(std::uint64_t{context[k]} << 32 | block[a.target[fromTransition[k]]]);
  });
}

PlainTA reduce(PlainTA a, std::vector<Id>& origin) {
  for (;;) {
    const std::size_t before = a.states;
    std::vector<Id> down = downwardBlocks(a);
    if (const std::size_t n = countOf(down); n < a.states) a = quotient(a, down, n, origin);
    std::vector<Id> up = upwardBlocks(a);
    if (const std::size_t n = countOf(up); n < a.states) a = quotient(a, up, n, origin);
    if (a.states == before) return a;
  }
}

}  // namespace tarn::ta::quotient_detail
