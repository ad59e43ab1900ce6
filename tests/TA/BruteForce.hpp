// Brute-force reference for automaton tests: all ground terms over a small
// ranked alphabet up to a height, and the states a term reaches, computed
// straight from the definition (a transition needs one argument state per
// argument; epsilon transitions carry a term from source to target).
//
//   groundTerms(alphabet, height)   every term of height <= height, by height
//   reachedStates(ta, t)            std::set of the states that accept t
//   accepts(ta, t)                  t is accepted in some final state
//   TermTable(alphabet, height)     the same terms with their argument indexes,
//   stateMasks(ta, table)           and, for automata over states 0..63, the
//   acceptedMask(ta, table)         reached states of every term as bit masks
//                                   (one pass, much faster than reachedStates)
//   randomTA(rng, alphabet, nStates, ...)   a small random automaton over
//                                   states 0 .. nStates-1
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Term.hpp"

namespace tarn::testing {

using GroundTerm = util::Term<std::string, std::string>;
using Alphabet = std::vector<std::pair<std::string, int>>;

// Terms of height 1 .. height (a constant has height 1).
inline std::vector<GroundTerm> groundTerms(const Alphabet& alphabet, int height) {
  std::vector<GroundTerm> all;
  for (int h = 1; h <= height; ++h) {
    std::vector<GroundTerm> next;
    for (const auto& [f, n] : alphabet) {
      // Every argument tuple over the terms of smaller height.
      std::vector<std::size_t> idx(n, 0);
      if (n > 0 && all.empty()) continue;
      for (;;) {
        std::vector<GroundTerm> args;
        for (int i = 0; i < n; ++i) args.push_back(all[idx[i]]);
        next.push_back(GroundTerm::Fun(f, std::move(args)));
        int i = 0;
        while (i < n && ++idx[i] == all.size()) idx[i++] = 0;
        if (i == n) break;
      }
    }
    // Keep only the terms first reached at height h.
    std::set<GroundTerm> seen(all.begin(), all.end());
    for (auto& t : next)
      if (seen.insert(t).second) all.push_back(std::move(t));
  }
  return all;
}

template <class Q>
std::set<Q> epsilonClosure(std::set<Q> qs, const std::vector<ta::EpsilonTransition<Q>>& eps) {
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& e : eps)
      if (qs.count(e.source) && qs.insert(e.target).second) grown = true;
  }
  return qs;
}

template <class Q>
std::set<Q> reachedStates(const ta::TA<std::string, Q>& a, const GroundTerm& t) {
  std::vector<std::set<Q>> argStates;
  for (const auto& s : t.args()) argStates.push_back(reachedStates(a, s));
  std::set<Q> out;
  for (const auto& tr : a.trans) {
    if (tr.symbol != t.symbol() || tr.args.size() != argStates.size()) continue;
    bool ok = true;
    for (std::size_t i = 0; ok && i < argStates.size(); ++i) ok = argStates[i].count(tr.args[i]) > 0;
    if (ok) out.insert(tr.target);
  }
  return epsilonClosure(std::move(out), a.eps);
}

template <class Q>
bool accepts(const ta::TA<std::string, Q>& a, const GroundTerm& t) {
  const auto qs = reachedStates(a, t);
  for (const auto& q : a.finals)
    if (qs.count(q)) return true;
  return false;
}

// All terms of height <= height with, for each, its symbol and the indexes of
// its arguments (always smaller than its own index).
struct TermTable {
  std::vector<GroundTerm> terms;
  std::vector<std::string> symbol;
  std::vector<std::vector<std::size_t>> args;

  TermTable(const Alphabet& alphabet, int height) : terms(groundTerms(alphabet, height)) {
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
inline ta::TA<std::string, ta::StateId> randomTA(std::mt19937& rng, const Alphabet& alphabet,
                                                 int nStates, int nTrans, int nEps) {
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
