// The walk that the formula passes share (Passes.cpp, OrderFree.cpp): a
// memoised post-order fold over expression nodes. Only the passes' own units
// include it.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaLanguage/Type.hpp"

namespace tarn::formula::fold_detail {

using detail::Node;

struct NodeContextHash {
  std::size_t operator()(const std::pair<const Node*, Int>& p) const {
    return std::hash<const void*>{}(p.first) * 31 + static_cast<std::size_t>(p.second);
  }
};

// Post-order fold over expression nodes with a per-node context (polarity,
// binder depth, ...), memoised per (node, context) and run on a heap stack so
// that deep formulas cost no call stack. `children(n, ctx)` lists the
// operands to fold first, with their contexts; `combine(n, ctx, results)`
// makes the node's result from theirs, in that order.
template <class R, class Children, class Combine>
R foldNodes(const Node* root, Int rootCtx, Children&& children, Combine&& combine) {
  struct Frame {
    const Node* node;
    Int ctx;
    bool started = false;
    std::size_t next = 0;
    std::vector<std::pair<const Node*, Int>> kids;
    std::vector<R> results;
  };
  boost::unordered_flat_map<std::pair<const Node*, Int>, R, NodeContextHash> memo;
  std::vector<Frame> stack;
  stack.push_back({root, rootCtx, false, 0, {}, {}});
  R last{};
  auto deliver = [&](R r) {
    stack.pop_back();
    if (!stack.empty()) stack.back().results.push_back(r);
    last = std::move(r);
  };
  while (!stack.empty()) {
    Frame& fr = stack.back();
    const std::pair<const Node*, Int> key{fr.node, fr.ctx};
    if (!fr.started) {
      fr.started = true;
      if (auto it = memo.find(key); it != memo.end()) {
        deliver(it->second);
        continue;
      }
      fr.kids = children(fr.node, fr.ctx);
    }
    if (fr.next < fr.kids.size()) {
      const auto [child, ctx] = fr.kids[fr.next++];
      stack.push_back({child, ctx, false, 0, {}, {}});  // invalidates fr
      continue;
    }
    R out = combine(fr.node, fr.ctx, std::move(fr.results));
    memo.emplace(key, out);
    deliver(std::move(out));
  }
  return last;
}

// Every operand of n, in its context.
inline std::vector<std::pair<const Node*, Int>> allKids(const Node* n, Int ctx) {
  std::vector<std::pair<const Node*, Int>> out;
  out.reserve(n->kids.size());
  for (const auto& k : n->kids) out.emplace_back(k.get(), ctx);
  return out;
}

}  // namespace tarn::formula::fold_detail
