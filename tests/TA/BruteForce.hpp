// Brute-force reference for automaton tests: the ground terms of a small
// ranked alphabet up to a height and the states each reaches (both from
// tests/Support), and for automata over states 0..63 the same on a whole table
// of terms at once.
//
//   TermTable(alphabet, height)     the terms of height <= height (a constant
//                                   has height 0) with their argument indexes,
//   stateMasks(ta, table)           and the reached states of every term as
//   acceptedMask(ta, table)         bit masks (one pass, much faster than
//                                   reachedStates per term)
//   randomTA(rng, alphabet, nStates, ...)   a small random automaton over
//                                   states 0 .. nStates-1
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Support/GroundTerms.hpp"
#include "Support/Runs.hpp"
#include "TA/Type.hpp"
#include "Util/Term.hpp"

namespace tarn::testing {

using support::accepts;
using support::epsilonClosure;
using support::reachedStates;
using support::termsUpTo;
using GroundTerm = util::STerm;
using Alphabet = support::Arities;

// All terms of height <= height with, for each, its symbol and the indexes of
// its arguments (always smaller than its own index).
struct TermTable {
  std::vector<GroundTerm> terms;
  std::vector<std::string> symbol;
  std::vector<std::vector<std::size_t>> args;

  TermTable(const Alphabet& alphabet, std::size_t height) : terms(termsUpTo(alphabet, height)) {
    std::map<GroundTerm, std::size_t> index;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      index.emplace(terms[i], i);
      symbol.push_back(terms[i].symbol());
      std::vector<std::size_t> as;
      for (const auto& a : terms[i].args()) as.push_back(index.at(a));
      args.push_back(std::move(as));
    }
  }
};

inline std::vector<std::uint64_t> stateMasks(const ta::TA<std::string, ta::StateId>& a, const TermTable& table) {
  const auto bit = [](ta::StateId q) { return std::uint64_t{1} << q; };
  std::vector<std::uint64_t> masks(table.terms.size(), 0);
  for (std::size_t i = 0; i < masks.size(); ++i) {
    std::uint64_t m = 0;
    for (const auto& tr : a.trans) {
      if (tr.symbol != table.symbol[i] || tr.args.size() != table.args[i].size()) continue;
      bool ok = true;
      for (std::size_t j = 0; ok && j < tr.args.size(); ++j) ok = (masks[table.args[i][j]] & bit(tr.args[j])) != 0;
      if (ok) m |= bit(tr.target);
    }
    for (bool grown = true; grown;) {
      grown = false;
      for (const auto& e : a.eps)
        if ((m & bit(e.source)) && !(m & bit(e.target))) {
          m |= bit(e.target);
          grown = true;
        }
    }
    masks[i] = m;
  }
  return masks;
}

inline std::vector<bool> acceptedMask(const ta::TA<std::string, ta::StateId>& a, const TermTable& table) {
  std::uint64_t finals = 0;
  for (auto q : a.finals) finals |= std::uint64_t{1} << q;
  std::vector<bool> out;
  for (auto m : stateMasks(a, table)) out.push_back((m & finals) != 0);
  return out;
}

// nTrans transitions with random symbols and states, nEps epsilon transitions
// and up to two finals, all over states 0 .. nStates-1.
inline ta::TA<std::string, ta::StateId> randomTA(std::mt19937& rng, const Alphabet& alphabet, int nStates, int nTrans,
                                                 int nEps) {
  std::uniform_int_distribution<int> state(0, nStates - 1);
  std::uniform_int_distribution<std::size_t> sym(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> count(0, 2);
  ta::TA<std::string, ta::StateId> a;
  for (int i = count(rng); i > 0; --i) a.finals.push_back(state(rng));
  for (int i = 0; i < nTrans; ++i) {
    const auto& [f, n] = alphabet[sym(rng)];
    std::vector<ta::StateId> args;
    for (int j = 0; j < n; ++j) args.push_back(state(rng));
    a.trans.push_back({f, std::move(args), state(rng)});
  }
  for (int i = 0; i < nEps; ++i) a.eps.push_back({state(rng), state(rng)});
  return a;
}

}  // namespace tarn::testing
