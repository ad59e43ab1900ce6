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

#include <boost/container/small_vector.hpp>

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

  // Every ground instance of t is an instance of p. The pairs of arguments
  // still to compare wait in a stack of their own, left to right.
  bool isInstance(const Pattern& t, const Pattern& p) const {
    boost::container::small_vector<std::pair<const Pattern*, const Pattern*>, 16> stack{{&t, &p}};
    while (!stack.empty()) {
      const auto [x, y] = stack.back();
      stack.pop_back();
      if (y->isVar()) {
        if (!sortEq(patternSort(*x), y->var())) return false;
        continue;
      }
      if (x->isVar() || !symEq(x->symbol(), y->symbol())) return false;
      for (std::size_t i = std::min(x->args().size(), y->args().size()); i-- > 0;)
        stack.push_back({&x->args()[i], &y->args()[i]});
    }
    return true;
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

  // The most general common instance of a and b, if any. The pairs whose
  // arguments are being met wait in a stack of their own.
  std::optional<Pattern> patternMeet(const Pattern& a, const Pattern& b) const {
    struct Open {
      const Pattern* a;
      const Pattern* b;
      std::vector<Pattern> args;
    };
    boost::container::small_vector<Open, 8> open;
    std::optional<Pattern> done;
    // Sets done to the meet of x and y where one is a variable, or opens
    // them; false when they have no meet at the root.
    const auto enter = [&](const Pattern& x, const Pattern& y) {
      if (y.isVar()) {
        if (!sortEq(patternSort(x), y.var())) return false;
        done = x;
      } else if (x.isVar()) {
        if (!sortEq(x.var(), patternSort(y))) return false;
        done = y;
      } else {
        if (!symEq(x.symbol(), y.symbol())) return false;
        open.push_back(Open{&x, &y, {}});
        open.back().args.reserve(std::min(x.args().size(), y.args().size()));
      }
      return true;
    };
    if (!enter(a, b)) return std::nullopt;
    for (;;) {
      if (done) {
        if (open.empty()) return done;
        open.back().args.push_back(std::move(*done));
        done.reset();
      }
      Open& o = open.back();
      const std::size_t i = o.args.size();
      if (i == std::min(o.a->args().size(), o.b->args().size())) {
        done = Pattern::Fun(o.a->symbol(), std::move(o.args));
        open.pop_back();
      } else if (!enter(o.a->args()[i], o.b->args()[i])) {
        return std::nullopt;
      }
    }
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

  // t's pattern, t of sort *sort where it is a variable. The nodes whose
  // arguments are being built wait in a stack of their own.
  template <class V>
  Pattern sortedPatternAt(const util::Term<F, V>& t, const S* sort) const {
    struct Open {
      const util::Term<F, V>* term;
      const std::vector<S>* sorts;
      std::vector<Pattern> args;  // the first ones, up to the number of sorts
    };
    boost::container::small_vector<Open, 8> open;
    std::optional<Pattern> done;
    const auto enter = [&](const util::Term<F, V>& u, const S* at) {
      if (u.isVar()) {
        done = Pattern::Var(*at);
        return;
      }
      auto it = byArity_.find(Key{u.symbol(), u.args().size()});
      if (it == byArity_.end()) missingKey();
      open.push_back(Open{&u, &it->second.first, {}});
      open.back().args.reserve(std::min(it->second.first.size(), u.args().size()));
    };
    enter(t, sort);
    for (;;) {
      if (done) {
        if (open.empty()) return std::move(*done);
        open.back().args.push_back(std::move(*done));
        done.reset();
      }
      Open& o = open.back();
      const std::size_t i = o.args.size();
      if (i == std::min(o.sorts->size(), o.term->args().size())) {
        done = Pattern::Fun(o.term->symbol(), std::move(o.args));
        open.pop_back();
      } else {
        enter(o.term->args()[i], &(*o.sorts)[i]);
      }
    }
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
