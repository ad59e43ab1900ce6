/*
 * Numbers the strongly connected components of the epsilon graph with Kosaraju's two-pass
 * algorithm. The edges are laid out as compressed adjacency lists, once reversed and once as
 * given. A search of the reversed lists yields a finishing order; floods along the forward lists,
 * started from the latest finisher down, then give each component its number. Both searches keep
 * explicit stacks, so long epsilon chains cost no call depth.
 */
#include "TA/Collapse.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace tarn::ta {

StateId maxStateId(const std::vector<StateId>& xs, StateId start) {
  for (StateId x : xs) start = std::max(start, x);
  return start;
}

namespace {

// Adjacency lists of a graph on 0..n-1 in compressed form.
struct Adjacency {
  std::vector<std::size_t> start;  // n + 1 offsets
  std::vector<StateId> to;

  std::size_t begin(StateId v) const { return start[static_cast<std::size_t>(v)]; }
  std::size_t end(StateId v) const { return start[static_cast<std::size_t>(v) + 1]; }
};

Adjacency buildAdjacency(std::size_t n, const std::vector<std::pair<StateId, StateId>>& edges) {
  Adjacency adj;
  adj.start.assign(n + 1, 0);
  // Counts sit one slot late so that the running sum turns them into offsets: for n = 3 and edges
  // 0->1, 0->2, 2->0 they are [0,2,0,1], then [0,2,2,3], and vertex 1 gets the empty range 2..2.
  for (const auto& [from, to] : edges) ++adj.start[static_cast<std::size_t>(from) + 1];
  for (std::size_t i = 0; i < n; ++i) adj.start[i + 1] += adj.start[i];
  adj.to.resize(edges.size());
  // The write cursors are a copy, so start keeps its offsets while the lists fill.
  std::vector<std::size_t> fill(adj.start.begin(), adj.start.end() - 1);
  for (const auto& [from, to] : edges) adj.to[fill[static_cast<std::size_t>(from)]++] = to;
  return adj;
}

}  // namespace

std::vector<StateId> epsilonClasses(StateId m, const std::vector<EpsilonTransition<StateId>>& eps) {
  // With m = -1 there are no vertices and the result is empty.
  const std::size_t n = static_cast<std::size_t>(m + 1);
  std::vector<std::pair<StateId, StateId>> forward, backward;
  forward.reserve(eps.size());
  backward.reserve(eps.size());
  for (const auto& e : eps) {
    forward.emplace_back(e.source, e.target);
    backward.emplace_back(e.target, e.source);
  }
  Adjacency pred = buildAdjacency(n, backward);
  // Predecessors are entered in descending order.
  for (std::size_t v = 0; v < n; ++v)
    std::sort(pred.to.begin() + static_cast<std::ptrdiff_t>(pred.start[v]),
              pred.to.begin() + static_cast<std::ptrdiff_t>(pred.start[v + 1]), std::greater<>());
  const Adjacency succ = buildAdjacency(n, forward);

  // First pass: iterative depth-first search on the reversed graph.
  std::vector<char> visited(n, 0);
  std::vector<StateId> finished;
  finished.reserve(n);
  std::vector<std::pair<StateId, std::size_t>> stack;  // vertex, next predecessor
  for (StateId root = 0; root <= m; ++root) {
    if (visited[static_cast<std::size_t>(root)]) continue;
    visited[static_cast<std::size_t>(root)] = 1;
    stack.emplace_back(root, pred.begin(root));
    while (!stack.empty()) {
      auto& [v, next] = stack.back();
      if (next == pred.end(v)) {
        finished.push_back(v);
        stack.pop_back();
        continue;
      }
      // The cursor moves before the push below, which may reallocate the stack and leave v and
      // next dangling.
      const StateId w = pred.to[next++];
      if (!visited[static_cast<std::size_t>(w)]) {
        visited[static_cast<std::size_t>(w)] = 1;
        stack.emplace_back(w, pred.begin(w));
      }
    }
  }

  // Second pass: on the graph itself, in reverse finishing order.
  std::vector<StateId> cls(n, -1);
  StateId next = 0;
  std::vector<StateId> work;
  // Edges that leave the component being flooded end in components numbered earlier, so a flood
  // stays inside its own: for the single edge 0->1 the finishing order is 0, 1, hence 1 gets
  // number 0 and 0 gets number 1.
  for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
    if (cls[static_cast<std::size_t>(*it)] >= 0) continue;
    const StateId c = next++;
    cls[static_cast<std::size_t>(*it)] = c;
    work.push_back(*it);
    while (!work.empty()) {
      const StateId v = work.back();
      work.pop_back();
      for (std::size_t i = succ.begin(v); i < succ.end(v); ++i) {
        const StateId w = succ.to[i];
        if (cls[static_cast<std::size_t>(w)] < 0) {
          cls[static_cast<std::size_t>(w)] = c;
          work.push_back(w);
        }
      }
    }
  }
  return cls;
}

}  // namespace tarn::ta
