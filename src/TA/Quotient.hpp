// Quotients of automata by bisimulations that keep the language: states that
// no ground term and no context tells apart become one.
//
//   bisimulationQuotient(ta)         -> TA<F, StateId>, normalised
//
// Two relations are merged by, in turn, until neither merges anything:
//   - downward: p ~ q when for every transition f(p1..pn) -> p there is one
//     f(q1..qn) -> q with pi ~ qi, and the other way round. Bisimilar states
//     accept the same terms, so every state of the quotient accepts what its
//     members accept; the block is final when one member is.
//   - upward: p ~ q when both or neither are final and, for every context (a
//     transition with one argument position cut out, the other argument
//     states kept exactly), the blocks of the targets that the context reaches
//     from p are those it reaches from q. A term that the quotient accepts is
//     then accepted: bottom-up, the argument states of each step can be
//     swapped one at a time for the states that the subterms reach, keeping
//     the target's block.
// Each quotient keeps the language, never has more states or transitions,
// and keeps a trimmed automaton trimmed. The blocks are numbered 0, 1, ... in
// the order of their least member; a transition keeps its symbol.
//
// The automaton must have no epsilon transitions; one that has any comes back
// unchanged. Symbols are told apart by their order and the number of arguments.
//
// What it is for: the subset construction of an automaton meets one macro
// state per set of states that some term reaches, and the product of two
// automata one pair per pair of states; with fewer and narrower states, both
// stay smaller.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include "TA/Normalize.hpp"
#include "TA/Type.hpp"
#include "Util/Order.hpp"

namespace tarn::ta {

namespace quotient_detail {

// States 0 .. states-1 and symbols as integers; transition t has its
// arguments at args[argStart[t] .. argStart[t + 1]).
struct PlainTA {
  std::size_t states = 0;
  std::vector<char> final;
  std::vector<std::uint32_t> symbol;
  std::vector<std::uint32_t> argStart{0};
  std::vector<std::uint32_t> args;
  std::vector<std::uint32_t> target;
};

// The coarsest bisimulations, as the block of every state (blocks numbered in
// the order of their least member).
std::vector<std::uint32_t> downwardBlocks(const PlainTA& a);
std::vector<std::uint32_t> upwardBlocks(const PlainTA& a);

// Both quotients in turn until the states stop shrinking. origin[t] names the
// input transition behind transition t; it follows the transitions that stay.
PlainTA reduce(PlainTA a, std::vector<std::uint32_t>& origin);

}  // namespace quotient_detail

template <class F>
TA<F, StateId> bisimulationQuotient(const TA<F, StateId>& in);

}  // namespace tarn::ta
