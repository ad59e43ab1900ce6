// The states of a tree automaton that a ground term reaches, read straight
// from the definition: a transition applies at a node when its symbol is the
// node's and each of its argument states is reached by the matching child;
// epsilon transitions then carry the node from source to target.
//
//   Runs<Sym, Q>(a)        one bottom-up step over any symbol type: step(f, kids)
//                          from the state sets of the children; anyFinal(qs);
//                          for string symbols run(t) and accepts(t) on a term
//   reachedStates(a, t)    std::set of the states that t reaches (string symbols)
//   accepts(a, t)          t reaches some final state
//   epsilonClosure(qs, eps)  qs and every state epsilon transitions lead to
#pragma once

#include <concepts>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Term.hpp"

namespace tarn::support {

namespace detail {

template <class Q>
void closeUnder(const std::map<Q, std::vector<Q>>& succ, std::set<Q>& qs) {
  std::vector<Q> work(qs.begin(), qs.end());
  while (!work.empty()) {
    Q q = work.back();
    work.pop_back();
    auto e = succ.find(q);
    if (e == succ.end()) continue;
    for (const auto& p : e->second)
      if (qs.insert(p).second) work.push_back(p);
  }
}

}  // namespace detail

template <class Q>
std::set<Q> epsilonClosure(std::set<Q> qs, const std::vector<ta::EpsilonTransition<Q>>& eps) {
  std::map<Q, std::vector<Q>> succ;
  for (const auto& e : eps) succ[e.source].push_back(e.target);
  detail::closeUnder(succ, qs);
  return qs;
}

template <class Sym, class Q>
class Runs {
 public:
  explicit Runs(const ta::TA<Sym, Q>& a) : a_(a) {
    for (std::size_t i = 0; i < a.trans.size(); ++i) bySymbol_[a.trans[i].symbol].push_back(i);
    for (const auto& e : a.eps) epsSucc_[e.source].push_back(e.target);
  }

  std::set<Q> step(const Sym& sym, const std::vector<std::set<Q>>& kids) const {
    std::set<Q> out;
    auto it = bySymbol_.find(sym);
    if (it != bySymbol_.end()) {
      for (auto i : it->second) {
        const auto& t = a_.trans[i];
        if (t.args.size() != kids.size()) continue;
        bool ok = true;
        for (std::size_t j = 0; j < kids.size() && ok; ++j) ok = kids[j].count(t.args[j]) > 0;
        if (ok) out.insert(t.target);
      }
    }
    detail::closeUnder(epsSucc_, out);
    return out;
  }

  bool anyFinal(const std::set<Q>& qs) const {
    for (const auto& q : a_.finals)
      if (qs.count(q)) return true;
    return false;
  }

  std::set<Q> run(const util::STerm& t) const requires std::same_as<Sym, std::string> {
    std::vector<std::set<Q>> kids;
    for (const auto& a : t.args()) kids.push_back(run(a));
    return step(t.symbol(), kids);
  }
  bool accepts(const util::STerm& t) const requires std::same_as<Sym, std::string> { return anyFinal(run(t)); }

 private:
  ta::TA<Sym, Q> a_;  // a copy: runs outlive temporaries
  std::map<Sym, std::vector<std::size_t>> bySymbol_;
  std::map<Q, std::vector<Q>> epsSucc_;
};

template <class Q>
std::set<Q> reachedStates(const ta::TA<std::string, Q>& a, const util::STerm& t) {
  return Runs<std::string, Q>(a).run(t);
}

template <class Q>
bool accepts(const ta::TA<std::string, Q>& a, const util::STerm& t) {
  return Runs<std::string, Q>(a).accepts(t);
}

}  // namespace tarn::support
