// Quotients of automata by bisimulations that keep the language: states that
// no ground term and no context tells apart become one.
//
//   bisimulationQuotient(ta, cmpF)   -> TA<F, StateId>, normalised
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
// unchanged. Symbols are told apart by CmpF and the number of arguments.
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

template <class CmpF = std::less<>, class F>
TA<F, StateId> bisimulationQuotient(const TA<F, StateId>& in, CmpF cmpF = {}) {
  using namespace quotient_detail;
  if (!in.eps.empty()) return in;
  std::vector<StateId> qs = states(in);
  std::sort(qs.begin(), qs.end());
  qs.erase(std::unique(qs.begin(), qs.end()), qs.end());
  const auto dense = [&](StateId q) {
    return static_cast<std::uint32_t>(std::lower_bound(qs.begin(), qs.end(), q) - qs.begin());
  };
  // Symbol numbers: transitions ranked by (symbol, arity).
  const std::size_t nt = in.trans.size();
  std::vector<std::size_t> bySymbol(nt);
  std::iota(bySymbol.begin(), bySymbol.end(), std::size_t{0});
  const auto symbolLess = [&](std::size_t x, std::size_t y) {
    if (auto c = util::compareUnder(cmpF, in.trans[x].symbol, in.trans[y].symbol); c != 0) return c < 0;
    return in.trans[x].args.size() < in.trans[y].args.size();
  };
  std::sort(bySymbol.begin(), bySymbol.end(), symbolLess);

  PlainTA a;
  a.states = qs.size();
  a.final.assign(qs.size(), 0);
  for (StateId q : in.finals) a.final[dense(q)] = 1;
  a.symbol.assign(nt, 0);
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < nt; ++i) {
    if (i > 0 && symbolLess(bySymbol[i - 1], bySymbol[i])) ++id;
    a.symbol[bySymbol[i]] = id;
  }
  std::vector<std::uint32_t> origin(nt);
  for (std::size_t t = 0; t < nt; ++t) {
    for (StateId q : in.trans[t].args) a.args.push_back(dense(q));
    a.argStart.push_back(static_cast<std::uint32_t>(a.args.size()));
    a.target.push_back(dense(in.trans[t].target));
    origin[t] = static_cast<std::uint32_t>(t);
  }
  a = reduce(std::move(a), origin);

  TA<F, StateId> out;
  for (std::size_t q = 0; q < a.states; ++q)
    if (a.final[q]) out.finals.push_back(static_cast<StateId>(q));
  out.trans.reserve(a.target.size());
  for (std::size_t t = 0; t < a.target.size(); ++t) {
    std::vector<StateId> args(a.args.begin() + a.argStart[t], a.args.begin() + a.argStart[t + 1]);
    out.trans.push_back({in.trans[origin[t]].symbol, std::move(args), static_cast<StateId>(a.target[t])});
  }
  return normalizeTA(std::move(out), cmpF);
}

}  // namespace tarn::ta
