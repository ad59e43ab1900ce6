// The bodies of TA/NormalForm.hpp.
#pragma once

#include "TA/NormalForm.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tarn::ta {

template <class F, class S>
class NormalFormPatterns {
 public:
  using Pattern = SortedTerm<F, S>;
  using Decl = std::pair<std::vector<S>, S>;

  template <class V>
  NormalFormPatterns(const util::SortedSignature<F, S>& sig, const std::vector<util::Rule<F, V>>& rules) {
    sorts_ = util::signatureSorts(sig);
    for (const auto& d : sig)
      byArity_.insert_or_assign(Key{d.symbol, d.argSorts.size()}, Decl{d.argSorts, d.resultSort});
    for (auto& [f, decl] : util::signatureEntries(sig)) bySymbol_.insert_or_assign(f, decl);
    for (const auto& r : rules) {
      if (r.lhs.isFun()) {
        lhs_.push_back(sortedPattern(r.lhs));
      } else if (r.rhs.isFun()) {
        auto it = bySymbol_.find(r.rhs.symbol());
        if (it == bySymbol_.end()) missingKey();
        lhs_.push_back(Pattern::Var(it->second.second));
      } else {
        for (const S& s : sorts_) lhs_.push_back(Pattern::Var(s));
      }
    }
  }

  const std::vector<S>& sorts() const { return sorts_; }
  const std::vector<Pattern>& lhsPatterns() const { return lhs_; }

  // The sorted pattern of a term: variables become Var of their position's
  // sort, arguments paired with the declared argument sorts from the left.
  template <class V>
  Pattern sortedPattern(const util::Term<F, V>& t) const {
    if (t.isVar()) util::fatal("sortedPattern: variable without a position sort");
    return sortedPatternAt(t, nullptr);
  }

  S patternSort(const Pattern& p) const {
    if (p.isVar()) return p.var();
    return resultSort(p.symbol(), p.args().size());
  }

  S resultSort(const F& f, std::size_t arity) const {
    auto it = byArity_.find(Key{f, arity});
    if (it == byArity_.end())
      util::fatal(
          "Function symbol not in signature\n"
          "CallStack (from HasCallStack):\n"
          "  error, called at src/TA/NormalForm:113:24 in tarnlib-1.1-inplace:TA.NormalForm");
    return it->second.second;
  }

  // Every ground instance of t is an instance of p.
  bool isInstance(const Pattern& t, const Pattern& p) const {
    if (p.isVar()) return sortEq(patternSort(t), p.var());
    if (t.isVar() || !symEq(t.symbol(), p.symbol())) return false;
    return argsInstances(t.args(), p.args());
  }

  // The same for the term f(args) given by its root and argument patterns.
  bool isInstanceApp(const F& f, const std::vector<const Pattern*>& args, const S& sort, const Pattern& p) const {
    if (p.isVar()) return sortEq(sort, p.var());
    if (!symEq(f, p.symbol())) return false;
    const std::size_t n = std::min(args.size(), p.args().size());
    for (std::size_t i = 0; i < n; ++i)
      if (!isInstance(*args[i], p.args()[i])) return false;
    return true;
  }

  bool isRedexPattern(const Pattern& t) const {
    for (const Pattern& l : lhs_)
      if (isInstance(t, l)) return true;
    return false;
  }

  bool isRedexApp(const F& f, const std::vector<const Pattern*>& args, const S& sort) const {
    for (const Pattern& l : lhs_)
      if (isInstanceApp(f, args, sort, l)) return true;
    return false;
  }

  // The most general common instance of a and b, if any.
  std::optional<Pattern> patternMeet(const Pattern& a, const Pattern& b) const {
    if (b.isVar()) {
      if (sortEq(patternSort(a), b.var())) return a;
      return std::nullopt;
    }
    if (a.isVar()) {
      if (sortEq(a.var(), patternSort(b))) return b;
      return std::nullopt;
    }
    if (!symEq(a.symbol(), b.symbol())) return std::nullopt;
    const std::size_t n = std::min(a.args().size(), b.args().size());
    std::vector<Pattern> args;
    args.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto m = patternMeet(a.args()[i], b.args()[i]);
      if (!m) return std::nullopt;
      args.push_back(std::move(*m));
    }
    return Pattern::Fun(a.symbol(), std::move(args));
  }

  // Var s for every sort, then the closure under non-redex meets of the
  // non-redex function-rooted proper subterms of the left-hand sides; all
  // ascending in the pattern order.
  std::vector<Pattern> normalFormStates() const {
    std::set<Pattern> subterms;
    std::vector<const Pattern*> stack;
    for (const Pattern& l : lhs_) {
      stack.clear();
      for (auto it = l.args().rbegin(); it != l.args().rend(); ++it) stack.push_back(&*it);
      while (!stack.empty()) {
        const Pattern* p = stack.back();
        stack.pop_back();
        if (p->isVar()) continue;
        subterms.insert(*p);
        for (auto it = p->args().rbegin(); it != p->args().rend(); ++it) stack.push_back(&*it);
      }
    }
    std::vector<Pattern> start;
    for (const Pattern& p : subterms)
      if (!isRedexPattern(p)) start.push_back(p);
    const auto closed = util::saturate(start, [&](const Pattern& p, const auto& visited) {
      std::vector<Pattern> out;
      for (const Pattern& x : visited)
        if (auto m = patternMeet(p, x); m && !isRedexPattern(*m)) out.push_back(std::move(*m));
      return out;
    });
    std::vector<Pattern> out;
    out.reserve(sorts_.size() + closed.size());
    for (const S& s : sorts_) out.push_back(Pattern::Var(s));
    out.insert(out.end(), closed.begin(), closed.end());
    return out;
  }

 private:
  struct Key {
    F symbol;
    std::size_t arity;
    friend bool operator<(const Key& a, const Key& b) {
      if (auto c = util::weakCompare(a.symbol, b.symbol); c != 0) return c < 0;
      return a.arity < b.arity;
    }
  };

  [[noreturn]] static void missingKey() { util::fatal("normalFormTA: symbol not declared in the signature"); }

  static bool symEq(const F& a, const F& b) { return util::equivalent(a, b); }
  static bool sortEq(const S& a, const S& b) { return util::equivalent(a, b); }

  bool argsInstances(const std::vector<Pattern>& ts, const std::vector<Pattern>& ps) const {
    const std::size_t n = std::min(ts.size(), ps.size());
    for (std::size_t i = 0; i < n; ++i)
      if (!isInstance(ts[i], ps[i])) return false;
    return true;
  }

  template <class V>
  Pattern sortedPatternAt(const util::Term<F, V>& t, const S* sort) const {
    if (t.isVar()) return Pattern::Var(*sort);
    auto it = byArity_.find(Key{t.symbol(), t.args().size()});
    if (it == byArity_.end()) missingKey();
    const std::vector<S>& argSorts = it->second.first;
    const std::size_t n = std::min(argSorts.size(), t.args().size());
    std::vector<Pattern> args;
    args.reserve(n);
    for (std::size_t i = 0; i < n; ++i) args.push_back(sortedPatternAt(t.args()[i], &argSorts[i]));
    return Pattern::Fun(t.symbol(), std::move(args));
  }

  std::vector<S> sorts_;
  std::map<Key, Decl> byArity_;
  std::map<F, Decl, std::less<>> bySymbol_;
  std::vector<Pattern> lhs_;
};

template <class F, class S, class V>
TA<F, SortedTerm<F, S>> normalFormTA(const util::SortedSignature<F, S>& sig,
                                     const std::vector<util::Rule<F, V>>& rules) {
  using Pattern = SortedTerm<F, S>;
  const NormalFormPatterns<F, S> nf(sig, rules);
  TA<F, Pattern> out;
  out.finals = nf.normalFormStates();
  const std::vector<Pattern>& states = out.finals;
  const std::size_t k = states.size();

  std::vector<S> stateSort;
  stateSort.reserve(k);
  for (const Pattern& q : states) stateSort.push_back(nf.patternSort(q));
  // instanceOf[y * k + x]: state y is an instance of state x.
  std::vector<char> instanceOf(k * k);
  for (std::size_t y = 0; y < k; ++y)
    for (std::size_t x = 0; x < k; ++x) instanceOf[y * k + x] = nf.isInstance(states[y], states[x]);
  const auto sortEq = [](const S& a, const S& b) { return util::equivalent(a, b); };

  // Per declaration, only the tuples whose states have the declared argument
  // sorts are formed, position by position in tuple order.
  std::vector<std::vector<std::size_t>> fit;
  std::vector<std::size_t> idx;
  std::vector<const Pattern*> args;
  for (const auto& d : sig) {
    const std::size_t n = d.argSorts.size();
    fit.assign(n, {});
    bool none = false;
    for (std::size_t i = 0; i < n && !none; ++i) {
      for (std::size_t q = 0; q < k; ++q)
        if (sortEq(d.argSorts[i], stateSort[q])) fit[i].push_back(q);
      none = fit[i].empty();
    }
    if (none) continue;
    const S sort = nf.resultSort(d.symbol, n);
    idx.assign(n, 0);
    args.assign(n, nullptr);
    for (;;) {
      for (std::size_t i = 0; i < n; ++i) args[i] = &states[fit[i][idx[i]]];
      if (!nf.isRedexApp(d.symbol, args, sort)) {
        std::size_t best = k;
        for (std::size_t x = 0; x < k; ++x) {
          if (!nf.isInstanceApp(d.symbol, args, sort, states[x])) continue;
          if (best == k || instanceOf[x * k + best]) best = x;
        }
        // Var of the term's sort is always a candidate.
        if (best == k) util::fatal("normalFormTA: no state for a transition");
        std::vector<Pattern> qs;
        qs.reserve(n);
        for (const Pattern* a : args) qs.push_back(*a);
        out.trans.push_back(Transition<F, Pattern>{d.symbol, std::move(qs), states[best]});
      }
      std::size_t i = n;
      while (i > 0 && ++idx[i - 1] == fit[i - 1].size()) idx[--i] = 0;
      if (i == 0) break;
    }
  }
  return out;
}

}  // namespace tarn::ta
