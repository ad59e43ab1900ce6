// Difference and inclusion of two automata by a bottom-up subset construction
// of the second, run side by side with the first. A state (p, M) pairs a
// state p of the first automaton with the set M of all states in which the
// second accepts the same term; only pairs that some ground term reaches are
// built, so the second automaton is never determinised as a whole.
//
//   SubsetPair<Q> = (state of the first, MacroState of the second); ordered
//                   by the state, then by the macro state
//   cartesianProduct(lists)     every list taking one element of each list,
//                               the first position slowest
//   SubsetExploration           start list and successor function of the
//                               exploration (subsetExploration builds it)
//   differenceTA(a, b, ...)     accepts L(a) minus L(b); over SubsetPair
//                               states, neither renumbered nor trimmed
//   differenceTANumbered(a, b, ...)   the same, its pairs renumbered in
//                               ascending order
//   isSubsetTA(a, b, ...)       L(a) included in L(b); stops at the first
//                               counterexample that the exploration delivers
//
// Epsilon transitions of the first automaton are followed and kept (lifted to
// every macro state reached at their source); those of the second are
// absorbed into the macro states by the step of the second.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "TA/Det.hpp"
#include "TA/Type.hpp"
#include "Util/Order.hpp"
#include "Util/Saturate.hpp"

namespace tarn::ta {

template <class Q>
using SubsetPair = std::pair<Q, MacroState>;

namespace subset_detail {

inline constexpr std::size_t noMatch = std::numeric_limits<std::size_t>::max();

// The choices of one index per position (0 <= idx[i] < sizes[i]), the first
// position slowest. With a filter (some match[i] != noMatch) only the choices
// with idx[i] == match[i] at some position are visited; the last position
// that can match is pinned when no earlier one did, which skips the rest
// without changing the order.
//
//   for (IndexChoices c(sizes, match, filter); !c.done(); c.next()) use(c.indices());
class IndexChoices {
 public:
  // match is read only with a filter; sizes and match must outlive the object.
  IndexChoices(const std::vector<std::size_t>& sizes, const std::vector<std::size_t>& match, bool filter);

  bool done() const { return done_; }
  const std::vector<std::size_t>& indices() const { return idx_; }
  void next();

 private:
  void enter(std::size_t i);
  void descend();

  const std::vector<std::size_t>& sizes_;
  const std::vector<std::size_t>& match_;
  bool filter_;
  bool done_ = true;
  std::size_t last_ = noMatch;
  std::size_t i_ = 0;
  std::vector<std::size_t> idx_, hi_;
  std::vector<char> had_;  // had_[i]: some position before i matched
};

// emit(idx) for every choice of IndexChoices(sizes, match, filter), in its order.
template <class Emit>
void forEachIndexChoice(const std::vector<std::size_t>& sizes, const std::vector<std::size_t>& match, bool filter,
                        Emit&& emit) {
  for (IndexChoices c(sizes, match, filter); !c.done(); c.next()) emit(c.indices());
}

}  // namespace subset_detail

template <class T>
std::vector<std::vector<T>> cartesianProduct(const std::vector<std::vector<T>>& lists);

// The exploration of the difference (defined in TA/Subset-inl.hpp).
template <class F, class Q>
class SubsetExploration;

template <class F, class Q>
SubsetExploration<F, Q> subsetExploration(const TA<F, Q>& a, const TA<F, StateId>& b);

template <class F, class Q>
TA<F, SubsetPair<Q>> differenceTA(const TA<F, Q>& a, const TA<F, StateId>& b);

// differenceTA with its pairs numbered 0, 1, ... in ascending order, as
// renumberStates(differenceTA(a, b)) numbers them. Every
// reached pair occurs in the difference (the start pairs as targets of the
// nullary transitions, every successor as a target), so a pair's number is its
// rank among the reached pairs, and no transition holds a copy of a pair.
template <class F, class Q>
TA<F, StateId> differenceTANumbered(const TA<F, Q>& a, const TA<F, StateId>& b);

template <class F, class Q>
bool isSubsetTA(const TA<F, Q>& a, const TA<F, StateId>& b);

}  // namespace tarn::ta
