// Formula transformations: restriction elimination, negation normal form,
// free variables and the system references of a formula.
//
//   elimRestrict(f)                 every FRestrict removed, references renumbered
//                                   as at the top (reindexFormula(identityIndices(), f))
//   reindexFormula(L, f), reindexRR2(L, r), ...  the same under re-indexing list L
//   restrictIndices(L, qs)          the list a restriction qs gives its body
//   toNNF(keepLists, f)             negations pushed down to the atoms; with
//                                   keepLists false lists are flattened, sorted,
//                                   deduplicated and collapsed
//   freeVars(f), renameFreeVars(fn, f), freeVarBound(f)
//   hasNegativeVar(f), isClosed(f)  a variable that no quantifier binds
//   trsRefs(f), trsRefsRR2(r), ...  the references as written, restrictions
//                                   resolved through their own lists
//   writtenSize(f, limit)           nodes of f written out as a tree, capped
//   freshConstantDemand(f)          most fresh constants a part of f is
//                                   decided with
//   canonicalRelations(f)           every relation atom in one spelling per
//                                   relation, so that equal relations meet
//   joinsAsTransducers(f)           joins spelt as R2Join
//
// All walks memoise per node, so formulas with shared subterms (chains of
// equivalences) cost their number of distinct nodes, not their tree size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/container/flat_set.hpp>

#include "FormulaLanguage/Type.hpp"

namespace tarn::formula {

// ---------------------------------------------------------------- restriction elimination

// A list of system numbers looked up by position: the identity list 0, 1, 2,
// ..., a finite list, or a restriction over another list. Entries are looked
// up only when asked for; a negative position, or one beyond the end of a
// finite list, is a fatal stop.
class ReindexList {
 public:
  // The identity list.
  ReindexList() = default;
  // A finite list.
  explicit ReindexList(std::vector<Int> entries);
  ReindexList(const ReindexList&) = default;
  ReindexList(ReindexList&&) = default;
  ReindexList& operator=(const ReindexList&) = default;
  ReindexList& operator=(ReindexList&&) = default;
  // Unlinks long chains of restrictions one frame at a time.
  ~ReindexList();

  // The system number at position j.
  Int at(Int j) const;

 private:
  friend ReindexList restrictIndices(const ReindexList& outer, std::vector<Int> qs);
  struct Frame {
    std::vector<Int> qs;
    mutable std::shared_ptr<const Frame> outer;
  };
  std::shared_ptr<const Frame> top_;                // innermost restriction
  std::shared_ptr<const std::vector<Int>> finite_;  // null: identity
};

const ReindexList& identityIndices();
// Position j < |qs| holds outer.at(qs[j]); every other position j holds outer.at(j).
ReindexList restrictIndices(const ReindexList& outer, std::vector<Int> qs);

Trs reindexTrs(const ReindexList& l, Trs t);
GTT_rel reindexGTT(const ReindexList& l, const GTT_rel& g);
RR1_rel reindexRR1(const ReindexList& l, const RR1_rel& a);
RR2_rel reindexRR2(const ReindexList& l, const RR2_rel& r);
// The result holds no FRestrict at any depth.
Formula reindexFormula(const ReindexList& l, const Formula& f);
Formula elimRestrict(const Formula& f);

// ---------------------------------------------------------------- negation normal form

Formula toNNF(bool keepLists, const Formula& f);
inline Formula toNNFSimplified(const Formula& f) { return toNNF(false, f); }
inline Formula toNNFKeepLists(const Formula& f) { return toNNF(true, f); }

// One level: FAnd operands spliced in (unchanged), FTrue operands dropped.
std::vector<Formula> flattenAnd(const std::vector<Formula>& xs);
// One level: FOr operands spliced in (unchanged), FFalse operands dropped.
std::vector<Formula> flattenOr(const std::vector<Formula>& xs);
// The list steps of toNNF over already normalised operands.
Formula nnfAnd(bool keepLists, const std::vector<Formula>& xs);
Formula nnfOr(bool keepLists, const std::vector<Formula>& xs);

// ---------------------------------------------------------------- free variables

using VarSet = boost::container::flat_set<Int>;

// Free variables, numbered as at the root. A negative index is not among
// them: no quantifier binds it, and no track of a compiled formula stands for it.
VarSet freeVars(const Formula& f);
// True when some atom holds a negative variable index.
bool hasNegativeVar(const Formula& f);
// True when a quantifier around it binds every variable: no free variable and
// no negative index.
bool isClosed(const Formula& f);
// Every free variable v becomes fn(v); bound occurrences are left alone.
Formula renameFreeVars(const std::function<Int(Int)>& fn, const Formula& f);
// One more than the largest free variable; 0 without free variables.
Int freeVarBound(const Formula& f);

// ---------------------------------------------------------------- system references

std::vector<Trs> trsRefsGTT(const GTT_rel& g);
std::vector<Trs> trsRefsRR1(const RR1_rel& a);
std::vector<Trs> trsRefsRR2(const RR2_rel& r);
std::vector<Trs> trsRefs(const Formula& f);

// ---------------------------------------------------------------- size

// The number of nodes of f written out as a tree (a shared subterm counted at
// every place it stands), relation expressions included, or limit + 1 when
// that is more than limit. Costs the number of distinct nodes.
Int writtenSize(const Formula& f, Int limit);

// The most fresh constants that any part of f is decided with: over every
// path from f down through its subformulas, the sum of the positive counts
// of the extensions (FExtendSig) on it, those of property keywords included;
// an extension by n <= 0 adds nothing. The sum stops at the largest Int.
// Costs the number of distinct nodes.
Int freshConstantDemand(const Formula& f);
// ---------------------------------------------------------------- one spelling per relation

// The formula with every relation atom spelt so that one relation, written in
// several ways, is one expression: backward references become the inverse of
// the forward relation (an inverse of a step relation is that relation over
// the reversed rules, "*<-" is "(->*)⁻"), inverses move to the operands of
// unions, intersections and differences or out of them and out of
// compositions towards one of the two spellings that inverting gives (the
// smaller in the structural order), double inverses cancel, symmetric
// relations (=, join, meet, diagonals) drop theirs, reference lists are sorted
// without repetitions, and an atom x R y with x above y becomes y R⁻ x. Every
// atom keeps its set of tuples: the language of each compiled relation stays.
Formula canonicalRelations(const Formula& f);
// The formula with every composition x ->* z *<- y of one reference list
// (R2Comp (R2StepsEq ts) (R2Inv (R2StepsEq ts)), as canonicalRelations spells
// joins) written as the join R2Join ts, which is compiled as a composition of
// transducers: the same tuples, built another way.
Formula joinsAsTransducers(const Formula& f);

}  // namespace tarn::formula
