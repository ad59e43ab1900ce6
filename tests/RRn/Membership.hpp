// Test helpers: a direct, independent reading of what a relation holds.
//
//   Runner(ta)           bottom-up runs of a plain tree automaton on terms
//   TupleRunner(r)       runs of a relation's automaton on the overlay of a
//                        tuple of terms; holds(tuple) is membership
//   termsUpTo(sig, d)    every ground term of height at most d over (name, arity)
//   tuplesOf(terms, n)   every n-tuple of them
//   sortedSig(sig)       a one-sort SortedSignature ("0") from (name, arity)
//
// Symbols are strings, terms are util::STerm. Runs are computed naively: every
// transition over the node's symbol with as many arguments as the node has
// children, then the epsilon closure.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "RRn/Type.hpp"
#include "TA/Type.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::rrn::testing {

using util::STerm;
using Arities = std::vector<std::pair<std::string, int>>;

inline STerm T(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }

inline std::size_t height(const STerm& t) {
  std::size_t h = 0;
  for (const auto& a : t.args()) h = std::max(h, height(a) + 1);
  return h;
}

inline std::string show(const STerm& t) {
  std::string out = t.symbol();
  if (t.args().empty()) return out;
  out += '(';
  for (std::size_t i = 0; i < t.args().size(); ++i) {
    if (i) out += ',';
    out += show(t.args()[i]);
  }
  out += ')';
  return out;
}

inline std::string show(const std::vector<STerm>& ts) {
  std::string out = "(";
  for (std::size_t i = 0; i < ts.size(); ++i) {
    if (i) out += ", ";
    out += show(ts[i]);
  }
  out += ')';
  return out;
}

inline util::SortedSignature<std::string, std::string> sortedSig(const Arities& sig) {
  util::SortedSignature<std::string, std::string> out;
  for (const auto& [f, n] : sig) out.push_back({f, std::vector<std::string>(static_cast<std::size_t>(n), "0"), "0"});
  return out;
}

// Every ground term of height at most d, shortest heights first.
inline std::vector<STerm> termsUpTo(const Arities& sig, std::size_t d) {
  std::vector<STerm> all;
  for (std::size_t h = 0; h <= d; ++h) {
    const std::vector<STerm> below = all;  // terms of height < h
    std::vector<STerm> next;
    for (const auto& [f, n] : sig) {
      if (n == 0) {
        if (h == 0) next.push_back(T(f));
        continue;
      }
      if (h == 0) continue;
      // All argument tuples over `below` with at least one argument of height h-1.
      std::vector<std::size_t> idx(static_cast<std::size_t>(n), 0);
      while (true) {
        std::vector<STerm> args;
        bool tall = false;
        for (auto i : idx) {
          args.push_back(below[i]);
          tall = tall || height(below[i]) + 1 == h;
        }
        if (tall) next.push_back(T(f, args));
        std::size_t k = idx.size();
        while (k > 0 && ++idx[k - 1] == below.size()) idx[--k] = 0;
        if (k == 0) break;
      }
    }
    all.insert(all.end(), next.begin(), next.end());
  }
  return all;
}

inline std::vector<std::vector<STerm>> tuplesOf(const std::vector<STerm>& terms, std::size_t n) {
  std::vector<std::vector<STerm>> out{{}};
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<std::vector<STerm>> next;
    for (const auto& t : out)
      for (const auto& u : terms) {
        auto v = t;
        v.push_back(u);
        next.push_back(std::move(v));
      }
    out = std::move(next);
  }
  return out;
}

// Runs over any symbol type Sym; `symbolAt` gives a node's symbol and
// `children` its child nodes.
template <class Sym, class Q>
class RunnerBase {
 public:
  explicit RunnerBase(const ta::TA<Sym, Q>& a) : a_(a) {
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
    std::vector<Q> work(out.begin(), out.end());
    while (!work.empty()) {
      Q q = work.back();
      work.pop_back();
      auto e = epsSucc_.find(q);
      if (e == epsSucc_.end()) continue;
      for (const auto& p : e->second)
        if (out.insert(p).second) work.push_back(p);
    }
    return out;
  }

  bool anyFinal(const std::set<Q>& qs) const {
    for (const auto& q : a_.finals)
      if (qs.count(q)) return true;
    return false;
  }

 private:
  ta::TA<Sym, Q> a_;  // a copy: runners outlive temporaries
  std::map<Sym, std::vector<std::size_t>> bySymbol_;
  std::map<Q, std::vector<Q>> epsSucc_;
};

template <class Q>
class Runner : public RunnerBase<std::string, Q> {
 public:
  using RunnerBase<std::string, Q>::RunnerBase;
  std::set<Q> run(const STerm& t) const {
    std::vector<std::set<Q>> kids;
    for (const auto& a : t.args()) kids.push_back(run(a));
    return this->step(t.symbol(), kids);
  }
  bool accepts(const STerm& t) const { return this->anyFinal(run(t)); }
};

template <class S, class Q>
class TupleRunner : public RunnerBase<TupleSymbol<std::string>, Q> {
 public:
  explicit TupleRunner(const RRn<std::string, S, Q>& r) : RunnerBase<TupleSymbol<std::string>, Q>(r.ta) {}

  // Null entries pad tracks without a node here.
  std::set<Q> run(const std::vector<const STerm*>& node) const {
    TupleSymbol<std::string> sym;
    std::size_t width = 0;
    for (const auto* t : node) {
      sym.push_back(t ? std::optional<std::string>(t->symbol()) : std::nullopt);
      if (t) width = std::max(width, t->args().size());
    }
    std::vector<std::set<Q>> kids;
    for (std::size_t i = 0; i < width; ++i) {
      std::vector<const STerm*> child;
      for (const auto* t : node) child.push_back(t && i < t->args().size() ? &t->args()[i] : nullptr);
      kids.push_back(run(child));
    }
    return this->step(sym, kids);
  }

  bool holds(const std::vector<STerm>& tuple) const {
    std::vector<const STerm*> root;
    for (const auto& t : tuple) root.push_back(&t);
    return this->anyFinal(run(root));
  }
};

template <class S, class Q>
bool holds(const RRn<std::string, S, Q>& r, const std::vector<STerm>& tuple) {
  return TupleRunner<S, Q>(r).holds(tuple);
}

}  // namespace tarn::rrn::testing
