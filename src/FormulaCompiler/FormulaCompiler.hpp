// The formula compiler: a formula becomes a relation automaton over the tuples
// of its free variables, one track per free variable in ascending order.
//
//   FormulaCompiler<F, S, V> fc(recordSizes, sig, supply, systems);
//   CompiledFormula<F, S> c = fc.compile(data, log, formula);
//   bool holds = !ta::isEmptyTA(c.relation->ta);
//
//   mkFormula(recordSizes, sig, supply, systems)
//                           formula -> M computation of the same result
//   universeRRn(sig, n)   all n-tuples of ground terms over sig
//   alignVars(ops)        operands extended and reordered onto the
//                                     union of their variables
//   nullaryTrue<F, S>(), nullaryFalse<F, S>()   the relations of FTrue, FFalse
//   addFreshConstants(sig, n, supply)   signature extension
//   addFreshConstantsChain(sig, counts, supply, ...)  nested extensions at once
//
// The decision of a closed formula by this compiler (decideNormalForm,
// decideClosedParts) is FormulaCompiler/ClosedPartsWalk.hpp.
//
// Every formula compiled for the first time under a signature gets the next
// step number (post-order: after its new subformulas), one ProofStep in the
// log and a formulaCache entry; a repeated formula costs one lookup. Atoms go
// to the relation compiler, which shares the state.
//
// FExtendSig compiles its body over the signature extended by fresh
// constants; the variables bound outside range over the signature around it,
// so the result keeps only tuples of outer terms and lives over the outer
// signature (a closed extension is a truth value). Every operand of a
// connective therefore lives over the signature in force at the connective.
//
// A conjunction [x, FNot g] is compiled as the difference of x and g; the
// step it logs for FNot g is stored with a null relation, and the complement
// is built only when a later use of that entry needs it (compileFormula does
// it then). Building it at once can cost exponentially in the size of g.
//
// The compiler holds references to the signature, the supply and the
// systems, which must outlive it; mkFormula's computations hold copies.
//
// The systems must be of the class of Util/RuleClass.hpp, every symbol
// declared by the signature with its arity. Nothing here checks that, since
// every decision would pay for it: a rule outside the class is compiled as
// another rule (g(x,x) -> a as g(x,y) -> a) and the answer is that of the
// other system. formula::Decision checks its systems once and then compiles
// with this compiler; a caller with systems of its own checks them
// (ruleClassViolation) or decides through a Decision.
//
// A compiler set to languages only (setLanguageOnly) serves a caller that
// reads nothing of its results but what they accept, as the decision does:
// it may then build other automata with the same languages. A conjunction
// keeps only the product pairs that some tuple reaches, the operands of a
// difference that is built, when large, are first merged by bisimulation
// (TA/Quotient.hpp), which keeps the subset construction of the second one
// small, and operands over the same variables are combined as they are
// stored, without the alignment's renumbering; nothing is logged (the steps
// are still numbered). Every answer stays; the automata, their sizes and
// their numbering differ. The option is off unless set: the automata are
// then the ones described above.
//
// The instantiation over the decision's DecisionSymbol and UnitSort (with the
// natural orders and string variables) is declared here and built once, in
// the library (FormulaCompiler-instances.cpp); the bodies are in
// FormulaCompiler-inl.hpp, which code over other types includes.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FormulaCompiler/Data.hpp"
#include "FormulaCompiler/RelationCompiler.hpp"
#include "FormulaLanguage/Type.hpp"
#include "RRn/Type.hpp"
#include "TA/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {

// The decision's symbols and sort, over which the instantiation below is made.
using util::DecisionSymbol;
using util::UnitSort;

// ---------------------------------------------------------------- nullary relations

// The relations of FTrue (the empty tuple) and FFalse (nothing), of arity 0
// over no signature. Built once (thread-safe initialisation of function-local
// statics) and shared.
template <class F, class S>
const RelationPtr<F, S>& nullaryTruePtr() {
  static const RelationPtr<F, S> r = [] {
    auto t = std::make_shared<Relation<F, S>>();
    t->arity = 0;
    t->ta.finals.push_back(0);
    t->ta.trans.push_back({rrn::TupleSymbol<F>{}, {}, 0});
    return RelationPtr<F, S>(std::move(t));
  }();
  return r;
}

template <class F, class S>
const RelationPtr<F, S>& nullaryFalsePtr() {
  static const RelationPtr<F, S> r = std::make_shared<const Relation<F, S>>();
  return r;
}

template <class F, class S>
const Relation<F, S>& nullaryTrue() {
  return *nullaryTruePtr<F, S>();
}
template <class F, class S>
const Relation<F, S>& nullaryFalse() {
  return *nullaryFalsePtr<F, S>();
}

// ---------------------------------------------------------------- universal relations

// All n-tuples of ground terms over sig, minimised; nullaryTrue for n <= 0.
// For n = 1 the states are the sorts, numbered in ascending sort order, and
// the transitions are sig's declarations in its order.
template <class F, class S>
Relation<F, S> universeRRn(const util::SortedSignature<F, S>& sig, Int n);

// ---------------------------------------------------------------- alignment

// Operands are (relation, variables) pairs, as in CompiledFormula. Every
// operand extended by the universal relation on the variables it lacks and
// its tracks put in the ascending order of the union of all variables, over
// the union of the operands' signatures; trimmed and renumbered (minimised
// where the product left epsilon transitions), their transition lists not
// sorted. The second member is the union of the variables.
template <class F, class S>
std::pair<std::vector<Relation<F, S>>, VarSet> alignVars(const std::vector<CompiledFormula<F, S>>& ops);

// ---------------------------------------------------------------- fresh constants

// One sequence of fresh constants of one sort: its i-th constant, for i from 0
// up to length - 1 (unending in practice).
template <class F, class S>
struct ConstantSequence {
  std::function<util::SymbolDecl<F, S>(Int)> at;
  Int length = std::numeric_limits<Int>::max();
};

// One sequence per sort, in the order in which extensions take them.
template <class F, class S>
using ConstantSupply = std::vector<ConstantSequence<F, S>>;

// The signature of nested extensions by counts[0] (outermost), counts[1], ...:
// at each level, n constants of every sequence that are not declared in the
// signature of that level (the skipped ones not counted), grouped by sequence
// in supply order, in front of that signature. The constants a level takes
// are the first undeclared ones of each sequence, so every later level can go
// on from where the earlier ones stopped. Nothing is added for n <= 0.
template <class F, class S>
util::SortedSignature<F, S> addFreshConstantsChain(const util::SortedSignature<F, S>& sig,
                                                   const std::vector<Int>& counts, const ConstantSupply<F, S>& supply);

// n constants of every sequence that are not declared in sig (the skipped ones
// not counted), grouped by sequence in supply order, followed by sig. Nothing
// is added for n <= 0.
template <class F, class S>
util::SortedSignature<F, S> addFreshConstants(const util::SortedSignature<F, S>& sig, Int n,
                                              const ConstantSupply<F, S>& supply) {
  if (n <= 0) return sig;
  return addFreshConstantsChain(sig, std::vector<Int>{n}, supply);
}

// ---------------------------------------------------------------- the compiler

// The stop of a formula given to the compiler with a negative variable.
inline constexpr const char* kNegativeVarText =
    "formula compiler: a variable index is negative: no quantifier binds it";

template <class F, class S, class V>
class FormulaCompiler {
 public:
  using Sig = Signature<F, S>;
  using Rel = Relation<F, S>;
  using RelPtr = RelationPtr<F, S>;
  using System = std::vector<util::Rule<F, V>>;
  using State = Data<F, S>;
  using Result = CompiledFormula<F, S>;

  // The result of one node before numbering: a shared relation that is
  // already in reduced canonical form, or one still to be normalised and
  // reduced.
  struct NodeResult {
    Inference inference;
    RelPtr finished;
    Rel raw;
    VarSet vars;
  };

  FormulaCompiler(bool recordSizes, const Sig& sig, const ConstantSupply<F, S>& supply, SystemList<System> systems)
      : recordSizes_(recordSizes), sig_(&sig), supply_(&supply), systems_(systems) {}

  const Sig& signature() const { return *sig_; }

  void setLanguageOnly(bool on) { languageOnly_ = on; }
  bool languageOnly() const { return languageOnly_; }

  // Read by decideNormalForm: closed parts decided one at a time
  // (ClosedParts), and every relation in one spelling (canonicalRelations).
  void setClosedParts(bool on) { closedParts_ = on; }
  bool closedParts() const { return closedParts_; }
  void setSharedRelations(bool on) { sharedRelations_ = on; }
  bool sharedRelations() const { return sharedRelations_; }
  // With shared relations: joins built as compositions of transducers
  // (joinsAsTransducers) instead of compositions of relations.
  void setJoinsAsTransducers(bool on) { joinsAsTransducers_ = on; }
  bool joinsAsTransducers() const { return joinsAsTransducers_; }
  // Derived forms for the relation compiler (RelationCompiler.hpp) to look up
  // instead of making; null for none. They must outlive the compiler.
  void setDerivedForms(const DerivedForms* forms) { forms_ = forms; }
  // For the relation compiler (RelationCompiler::setUsablePairs); on unless set.
  void setUsablePairs(bool on) { usablePairs_ = on; }

  // The top formula under the compiler's signature. Its free variables are
  // the tracks; a negative index, which stands for none, stops
  // (kNegativeVarText).
  Result compile(State& d, Log& log, const Formula& f) const;

  // f under the signature of key, which must be the compiler's or one of its
  // extensions and outlive d: the entry of d's memo table, compiled (with its
  // new subformulas, numbered and logged as the leading comment says) when
  // missing or deferred. f must have no negative variable and no FRestrict
  // (which stops).
  Result compileFormula(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const;
  // The case of f's tag, its subformulas through compileFormula; not numbered,
  // logged or stored itself.
  NodeResult compileNode(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const;

  // FAnd [x, FNot g] accepts nothing: every tuple of x is one of g. Decided by
  // the inclusion of their automata, without building the difference. A
  // language-only compiler compares operands over the same variables as they
  // are stored, and merges no operand: the inclusion stops at the first
  // counterexample, and its exploration of the pairs costs less than merging
  // would save. x and g are compiled (in this order) as by compileFormula.
  bool differenceIsEmpty(State& d, Log& log, const SigKey<F, S>& key, const Formula& x, const Formula& g) const;

 private:
  RelationCompiler<F, S, V> relations(const Sig& sig) const;

  // Formulas nest as deeply as the parser allows, so compileFormula works
  // with an explicit stack: the subformulas a node's case compiles (in the
  // order and under the signatures it compiles them) are settled first, left
  // to right, and a deferred entry's operand before it is forced; the case
  // then finds them all in the memo table. Steps are numbered as by plain
  // recursion.
  struct Task {
    const SigKey<F, S>* key;
    Formula f;
    bool expanded;
  };
  using Operand = std::pair<const SigKey<F, S>*, Formula>;

  void settle(State& d, Log& log, const SigKey<F, S>& rootKey, const Formula& root) const;
  // The subformulas that the case of f compiles through compileFormula.
  void operandsOf(const SigKey<F, S>* key, Formula f, std::vector<Operand>& ops, std::deque<Sig>& sigs,
                  std::deque<SigKey<F, S>>& keys) const;
  // The memo step: a hit yields the stored entry (possibly deferred); a miss
  // compiles the node, numbers, reduces, logs and stores it.
  Result lookupOrCompile(State& d, Log& log, const SigKey<F, S>& key, const Formula& f, bool sizes) const;
  // Builds the relation of a deferred entry for FNot g and stores it in place.
  Result force(State& d, Log& log, const SigKey<F, S>& key, const Formula& f, Result entry) const;
  // Normalised, then reduced.
  RelPtr reduce(Rel r) const;
  static Info sizeOf(const ta::TA<rrn::TupleSymbol<F>, StateId>& a);
  static NodeResult truth(bool value);

  // The operands compiled in order, their steps appended to steps.
  template <class List>
  std::vector<Result> operands(State& d, Log& log, const SigKey<F, S>& key, const List& fs,
                               std::vector<Int>& steps) const;
  // The operands aligned onto the union of their variables (alignVars). A
  // language-only compiler takes operands that all have the same variables
  // as they are stored, over the union of their signatures: the alignment
  // would only renumber them.
  std::pair<std::vector<Rel>, VarSet> align(const std::vector<Result>& ops) const;
  // The operands aligned onto the union of their variables and folded from the
  // left with op, each intermediate result renumbered under its state order.
  template <class List, class Op>
  NodeResult combine(State& d, Log& log, const SigKey<F, S>& key, const List& fs, Op op,
                     Inference (*inference)(std::vector<Int>)) const;
  template <class List>
  NodeResult conjunction(State& d, Log& log, const SigKey<F, S>& key, const List& fs) const;
  // The automaton of combine with rrnUnion, built in one step.
  template <class List>
  NodeResult disjunction(State& d, Log& log, const SigKey<F, S>& key, const List& fs) const;
  // The free variables of an extension's body are bound outside it and range
  // over the outer signature: every track loses the fresh constants (the
  // leading entries of the extended signature), and the result lives over the
  // outer signature like every other operand there. A closed body is a truth
  // value and keeps its automaton.
  NodeResult restrictToOuter(NodeResult n, const Sig& outer, const Sig& extended) const;

  // From this many transitions on, a language-only compiler merges the
  // operands of a difference by bisimulation; below it, merging costs more
  // than it saves.
  static constexpr std::size_t kMergeFrom = 64;

  // r merged by bisimulation, when the compiler is language-only and r large.
  Rel merged(Rel r) const;
  // a minus b, renumbered by (state, macro state).
  Rel minus(const Rel& a, const Rel& b) const;
  NodeResult negation(State& d, Log& log, const SigKey<F, S>& key, const Formula& g) const;
  // FAnd [x, FNot g]: x minus g; the step of FNot g is logged without sizes
  // and its relation deferred.
  NodeResult difference(State& d, Log& log, const SigKey<F, S>& key, const Formula& x, const Formula& notG) const;
  NodeResult exists(State& d, Log& log, const SigKey<F, S>& key, const Formula& g) const;

  bool recordSizes_;
  bool languageOnly_ = false;
  bool closedParts_ = false;
  bool sharedRelations_ = false;
  bool joinsAsTransducers_ = false;
  const DerivedForms* forms_ = nullptr;
  bool usablePairs_ = true;
  const Sig* sig_;
  const ConstantSupply<F, S>* supply_;
  SystemList<System> systems_;
};

// ---------------------------------------------------------------- as computations

// (recordSizes, signature, supply, systems) -> (formula -> M computation
// of its CompiledFormula under that signature). The arguments are copied.
// Here rather than among the bodies: its result type is deduced, and it calls
// only the compiler's entries.
template <class F, class S, class V>
auto mkFormula(bool recordSizes, Signature<F, S> sig, ConstantSupply<F, S> supply,
               std::vector<std::vector<util::Rule<F, V>>> systems) {
  struct Owned {
    Signature<F, S> sig;
    ConstantSupply<F, S> supply;
    std::vector<std::vector<util::Rule<F, V>>> systems;
    FormulaCompiler<F, S, V> compiler;
    Owned(Signature<F, S> s, ConstantSupply<F, S> c, std::vector<std::vector<util::Rule<F, V>>> y, bool sizes)
        : sig(std::move(s)), supply(std::move(c)), systems(std::move(y)), compiler(sizes, sig, supply, systems) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
  };
  auto owned = std::make_shared<const Owned>(std::move(sig), std::move(supply), std::move(systems), recordSizes);
  return [owned](Formula f) {
    return M<F, S, CompiledFormula<F, S>>(
        [owned, f = std::move(f)](const Env&, Data<F, S>& d, Log& log) { return owned->compiler.compile(d, log, f); });
  };
}

// ---------------------------------------------------------------- the shipped instantiation

// The compiler over the decision's symbols and sorts is built once, in the
// library (FormulaCompiler/instances.inc, FormulaCompiler-instances.cpp).
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_FORMULA_COMPILER
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
