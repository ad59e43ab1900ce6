// Local peaks settled by critical pairs, before any automaton: for rules
// whose left sides are linear and no variable and whose right sides are
// ground (the candidates without -l), every local peak joins exactly when
// every critical pair does, and a critical pair that does not join is a peak
// that refutes every property it is an instance of.
//
//   PeakParts peaks(parts);            the parts that say some local peak
//                                      t <-Y s ->X u does not join
//   PairRules rules(sig, fixed);       per decision: arities, fixed systems
//   PeakJoins joins(peaks, rules, candidates, bound);
//   decideClosedParts(..., &joins);    those parts settled where the pairs can
//
// The parts recognised are Differs parts whose body is x (<-Y o ->X) y and
// whose other is x (->*X o *<-Y) y, in any spelling of these relations
// (compositions, inverses, joins, both argument orders): WCR and LCOM. Either
// step of the peak may be many steps instead (CR, COM); then only a pair that
// does not join settles the part.
//
// Why it is exact. Terms range over T(Σ ∪ C), C the fresh constants in force.
// Take a peak t <-Y s ->X u with the Y step at p by l1 -> r1 and the X step at
// q by l2 -> r2. Parallel positions join in one step each. When q lies at or
// below a variable x of l1 (the X step inside x's subterm), u is s with that
// subterm rewritten, an instance of l1 still (l1 is linear), so u ->Y t in one
// step: r1 is ground and does not see x. The same with p below a variable of
// l2. Otherwise the steps overlap at a function position of l1 below p (or of
// l2 below q): s is an instance, in a context, of l1θ for the most general
// unifier θ, and (t, u) is an instance of a critical pair (r1, l1θ[r2]) (or of
// (l2θ[r1], r2)). One side of every critical pair is a ground right side and
// the other, o, is linear; rewriting is closed under contexts and
// substitutions, so a pair joins for every instance when o ->* v *<- r1 as
// open terms. Let ◇ be one fresh constant and o◇ the instance with every
// variable ◇. No left side holds ◇ nor is a variable, so a step of o◇ is at a
// function position of o, and o has the rule's left side there (linear: the
// variables below are any subterms): the steps of o◇ are those of o, with ◇
// for the variables, and the reducts of o◇ are the reducts of o instantiated.
// A common reduct v of o◇ and r1 has no ◇ (r1 and every right side are ◇-free),
// so it is the instance of a ground reduct of o: v itself. Hence
//   a pair joins for all instances  <=>  its ◇-instance joins,
// and the pairs are searched as ground terms over Σ ∪ {◇}. A common reduct
// found proves the pair, under any count of fresh constants (no instance is
// needed to prove); all pairs proven, every local peak joins and the part is
// false. Reduct sets of both sides found finite and disjoint: the ◇-instance
// is a peak of ground terms that does not join, and with a fresh constant in
// force (◇ is one of C) the part is true; its steps are single steps, so it
// is also a peak of the many-step forms. A search that meets its bound of
// reducts (or the budget that all pairs of a verdict share, or a term too
// large to keep) leaves the part to the automata, as does a rule whose left
// side is a variable or whose right side is not ground. The decision gives
// the pairs only rules of its class (PairRules).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaLanguage/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {

// A part that says some peak t <-left s ->right u has no t ->*right v *<-left u.
struct PeakPart {
  std::size_t part = 0;
  // Both steps single: the pairs settle the part either way; otherwise only
  // a pair that does not join does.
  bool local = false;
  // System numbers, ascending without repetitions.
  std::vector<Int> left, right;
  friend bool operator==(const PeakPart&, const PeakPart&) = default;
};

class PeakParts {
 public:
  explicit PeakParts(const ClosedParts& parts);
  const std::vector<PeakPart>& all() const { return peaks_; }
  // Part i's peak, or null.
  const PeakPart* find(std::size_t part) const;

 private:
  std::vector<PeakPart> peaks_;
  std::vector<std::uint32_t> at_;  // per part: its peak's position + 1, or 0
};

namespace pair_detail {
// A term in pre-order: symbol codes, kVar for a variable of a left side,
// kFresh for the fresh constant that stands for every variable of a pair.
using Code = std::int32_t;
inline constexpr Code kVar = -1, kFresh = -2;
using FlatTerm = std::vector<Code>;
struct FlatRule {
  FlatTerm lhs, rhs;
};
// The rules of one system; fits is false when one of them has a variable as
// its left side or in its right side, or a symbol without a rank (then rules
// may be incomplete).
struct FlatSystem {
  bool fits = true;
  std::vector<FlatRule> rules;
};
}  // namespace pair_detail

enum class PeakVerdict : std::uint8_t {
  Join,   // every local peak joins
  Apart,  // some critical pair's fresh instance does not join
  Open,   // neither shown within the bound, or a rule outside the class
};

using util::DecisionSymbol;
using util::UnitSort;

// The rules of a decision in the form the pairs use.
using RankedSystem = std::vector<util::Rule<DecisionSymbol, std::string>>;

// The pairs' view of a decision's systems. Every system given, fixed or to
// flat(), holds rules of the class that the decision checks before it ranks
// them (Util/RuleClass.hpp): linear and variable-separated, each symbol
// ranked in sig with its arity. The flat rules keep no variable names, so
// matching and unification read every variable of a left side as one of its
// own; a rule outside the class would be taken for another rule.
class PairRules {
 public:
  PairRules(const util::SortedSignature<DecisionSymbol, UnitSort>& sig, const std::vector<RankedSystem>& fixed);
  pair_detail::FlatSystem flat(const RankedSystem& s) const;
  const std::vector<pair_detail::FlatSystem>& fixed() const { return fixed_; }
  const std::vector<pair_detail::Code>& arities() const { return arities_; }

 private:
  std::vector<pair_detail::Code> arities_;  // by symbol rank
  std::vector<pair_detail::FlatSystem> fixed_;
};

// The shortcuts of one decision: the candidates (system 0 on), then the fixed
// systems. bound is the most reducts a join search reaches from each side of
// a pair before it gives up on the pair.
class PeakJoins final : public PartShortcuts {
 public:
  PeakJoins(const PeakParts& peaks, const PairRules& rules, const std::vector<RankedSystem>& candidates,
            std::size_t bound);
  std::optional<bool> value(std::size_t part, std::size_t freshConstants) const override;
  bool mayGive(std::size_t part, bool v) const override;
  PeakVerdict verdict(const std::vector<Int>& left, const std::vector<Int>& right) const;

 private:
  const pair_detail::FlatSystem& system(Int i) const;

  const PeakParts& peaks_;
  const PairRules& rules_;
  const std::vector<RankedSystem>& candidates_;
  std::size_t bound_;
  mutable std::vector<std::optional<pair_detail::FlatSystem>> flat_;
  mutable std::vector<std::tuple<std::vector<Int>, std::vector<Int>, PeakVerdict>> verdicts_;
};

}  // namespace tarn::formula
