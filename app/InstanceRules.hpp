// Candidates with a rule that adds no step. A rule l' -> r' that is an
// instance of another rule l -> r of its system (l' = lθ and r' = rθ for one
// substitution θ) has only steps of l -> r: C[l'σ] -> C[r'σ] is
// C[l(θσ)] -> C[r(θσ)], at the same position, for every substitution σ into
// the terms of the signature with its fresh constants. So its system has the
// root steps of the system without it, and with them the same steps below
// the root (root steps in a context that is not empty), steps and parallel
// steps (root steps at sets of disjoint positions), and so every relation and
// predicate the formula builds of these: inverses, closures, compositions,
// joins, meets, normal forms, the term predicates, Inf and Fin; equality does
// not depend on the rules. The formula sees a system through these relations
// alone, by its number. What else a decision depends on does not depend on a
// candidate's rules: the fresh constants on -l and the problem files, the
// system count on -n and the files, the signature on the sweep. So the
// candidate has the answer of the candidate with that rule left out of that
// system and the other systems as they are.
//
// That candidate is one the search met before, in the same sweep, when the
// system keeps the fewest rules (-r) without the rule and the sweep was
// enumerated from depth 0: it is a candidate of the depth of its deepest
// rule side, which is this depth or an earlier one. At an earlier depth it
// was a candidate there, as every system of that depth and every tuple of
// systems that holds one of that depth is. At this depth it comes first: the
// systems are listed by depth, then by size, and the tuples of several
// systems in the order of their systems' places, the first place slowest, so
// a tuple with an earlier system in one place and the others as they are is
// earlier. The search did not stop there, so that candidate was false (it was
// decided, or left out by a reduction whose candidate came earlier still),
// and this one is false too. A rule is compared only with the rules of its
// own system, as the formula tells systems apart; the fixed systems are no
// candidates and take no part. Two rules that are renamings of each other
// (x0 -> a and x1 -> a) are instances of each other: either may go, both
// smaller systems come earlier.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include <boost/container_hash/hash.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "Type.hpp"

namespace tarn::app {

// Whether rule is general under one substitution of the variables of both
// its sides: general.lhs θ = rule.lhs and general.rhs θ = rule.rhs.
bool isInstanceOf(const Rule& rule, const Rule& general);

// Which rules of a sweep's pool are instances of one another, by position:
// per position q how many positions p < q are known, front first, and the
// pairs among them where either rule is an instance of the other, which are
// few. A position is filled as far as a question reaches: the systems of one
// size are listed in lexicographic order of positions, so q is asked about p
// only after it was asked about every earlier position (or a larger system
// follows the smaller ones), and each pair is matched about once, when a
// system first holds it. Used by one thread.
class PoolInstances {
 public:
  // Whether of the rules at positions p < q one is an instance of the
  // other; rule(i) gives position i.
  template <class RuleAt>
  bool related(std::size_t p, std::size_t q, RuleAt&& rule) {
    if (known_.size() <= q) known_.resize(q + 1, 0);
    if (known_[q] <= p) {
      const Rule& later = rule(q);
      for (std::size_t i = known_[q]; i <= p; ++i) {
        const Rule& earlier = rule(i);
        if (isInstanceOf(later, earlier) || isInstanceOf(earlier, later)) related_.emplace(i, q);
      }
      known_[q] = p + 1;
    }
    return !related_.empty() && related_.contains({p, q});
  }
  // Whether a system of the rules at these positions, increasing, holds a
  // rule that is an instance of another of its rules.
  template <class RuleAt>
  bool holdsInstance(std::span<const std::size_t> positions, RuleAt&& rule) {
    for (std::size_t j = 1; j < positions.size(); ++j)
      for (std::size_t i = 0; i < j; ++i)
        if (related(positions[i], positions[j], rule)) return true;
    return false;
  }

 private:
  std::vector<std::size_t> known_;  // per position q: the positions below it are known
  boost::unordered_flat_set<std::pair<std::size_t, std::size_t>, boost::hash<std::pair<std::size_t, std::size_t>>>
      related_;
};

}  // namespace tarn::app
