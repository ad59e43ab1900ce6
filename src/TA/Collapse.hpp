// Collapse of epsilon cycles: the states that reach one another through
// epsilon transitions accept the same terms, so each such group becomes one
// state. The group numbers come from a two-pass depth-first search (first pass
// on the reversed epsilon graph) over the vertices 0..m, m the largest state:
// groups are numbered in reverse topological order, so every remaining epsilon
// transition leads from a higher number to a lower one (or is a self-loop).
//
//   maxStateId(xs, start)              largest of start and the elements of xs
//   epsilonClasses(m, eps)             group number of every vertex 0..m
//   collapseEpsilonCycles(ta)          the collapsed automaton, normalised;
//                                      an automaton without epsilon
//                                      transitions comes back untouched
//   collapseEpsilonClasses(ta)         the same states merged, every list
//                                      in its order with its repetitions,
//                                      for a caller that sorts afterwards
//
// State numbers must be non-negative.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "Util/Error.hpp"

namespace tarn::ta {

StateId maxStateId(const std::vector<StateId>& xs, StateId start);

// Entry v is the number of v's strongly connected component in the graph on
// 0..m with one edge s -> t per epsilon transition. Numbers follow the
// descending finishing position, in a first pass over the reversed graph that
// starts from 0, 1, ..., m and enters predecessors in descending order, of
// each component's last-finishing member.
std::vector<StateId> epsilonClasses(StateId m, const std::vector<EpsilonTransition<StateId>>& eps);

template <class F>
TA<F, StateId> collapseEpsilonCycles(TA<F, StateId> ta);

template <class F>
TA<F, StateId> collapseEpsilonClasses(TA<F, StateId> ta);

}  // namespace tarn::ta
