// Test helper: rewrite relations of small systems computed directly on terms,
// over a finite universe of terms (every ground term up to a height).
//
// Rule variables are wildcards, each occurrence on its own, as the transducer
// constructions read them: an occurrence on the right-hand side is not tied to
// one on the left, so f(f(x)) -> f(x) relates f(f(s)) to f(t) for all s, t.
// For left-linear right-ground rules this is ordinary rewriting.
// Closures are computed inside the universe, which is exact for systems whose
// steps never increase the height of a term.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RRn/Membership.hpp"
#include "Support/GroundTerms.hpp"
#include "Util/Term.hpp"

namespace tarn::formula::testing {

using rrn::testing::STerm;
using System = std::vector<util::SRule>;

inline STerm V(const std::string& x) { return STerm::Var(x); }
inline STerm C(const std::string& f, std::vector<STerm> args = {}) { return STerm::Fun(f, std::move(args)); }
inline util::SRule R(STerm l, STerm r) { return util::SRule{std::move(l), std::move(r)}; }

using ::tarn::support::matches;

inline bool sameRoot(const STerm& s, const STerm& t) {
  return s.symbol() == t.symbol() && s.args().size() == t.args().size();
}

class Oracle {
 public:
  using Pair = std::pair<STerm, STerm>;
  using Rel = std::set<Pair>;

  Oracle(System rules, std::vector<STerm> universe) : rules_(std::move(rules)), u_(std::move(universe)) {}

  const std::vector<STerm>& universe() const { return u_; }

  bool rootStep(const STerm& s, const STerm& t) const {
    for (const auto& r : rules_)
      if (matches(r.lhs, s) && matches(r.rhs, t)) return true;
    return false;
  }
  bool nonRootStep(const STerm& s, const STerm& t) const {
    if (!sameRoot(s, t)) return false;
    for (std::size_t i = 0; i < s.args().size(); ++i) {
      bool othersEqual = true;
      for (std::size_t j = 0; j < s.args().size(); ++j)
        if (j != i && !(s.args()[j] == t.args()[j])) othersEqual = false;
      if (othersEqual && step(s.args()[i], t.args()[i])) return true;
    }
    return false;
  }
  bool step(const STerm& s, const STerm& t) const { return rootStep(s, t) || nonRootStep(s, t); }
  bool parStep(const STerm& s, const STerm& t) const {
    if (s == t || rootStep(s, t)) return true;
    if (!sameRoot(s, t)) return false;
    for (std::size_t i = 0; i < s.args().size(); ++i)
      if (!parStep(s.args()[i], t.args()[i])) return false;
    return true;
  }
  bool normalForm(const STerm& s) const {
    for (const auto& r : rules_)
      if (matches(r.lhs, s)) return false;
    for (const auto& a : s.args())
      if (!normalForm(a)) return false;
    return true;
  }

  // The pairs of the universe related by one step of `base`, closed
  // transitively (reflexive too when asked).
  Rel closure(const std::function<bool(const STerm&, const STerm&)>& base, bool reflexive) const {
    std::map<STerm, std::set<STerm>> succ;
    for (const auto& s : u_)
      for (const auto& t : u_)
        if (base(s, t)) succ[s].insert(t);
    Rel out;
    for (const auto& s : u_) {
      std::set<STerm> seen;
      std::vector<STerm> work;
      if (reflexive) {
        seen.insert(s);
        out.insert({s, s});
      }
      for (const auto& t : succ[s])
        if (seen.insert(t).second) work.push_back(t), out.insert({s, t});
      while (!work.empty()) {
        STerm x = work.back();
        work.pop_back();
        for (const auto& t : succ[x])
          if (seen.insert(t).second) work.push_back(t), out.insert({s, t});
      }
    }
    return out;
  }

  Rel pairs(const std::function<bool(const STerm&, const STerm&)>& p) const {
    Rel out;
    for (const auto& s : u_)
      for (const auto& t : u_)
        if (p(s, t)) out.insert({s, t});
    return out;
  }

 private:
  System rules_;
  std::vector<STerm> u_;
};

}  // namespace tarn::formula::testing
