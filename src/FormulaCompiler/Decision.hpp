// The decision of a closed formula for rewrite systems over a signature of
// named symbols with arities, as the program makes it: one sort, an unbounded
// supply of fresh constants for the signature extensions, and the automata
// compiled once, in the library, for the symbols and the sort of
// Util/DecisionSymbol.hpp.
//
//   using namespace tarn;
//   const formula::Formula cr = ...;                // closed, e.g. parsed "CR"
//   const formula::Decision decision(cr, {{"a", 0}, {"f", 1}});
//   const formula::DecisionSystem r = {util::SRule{util::STerm::Fun("f", {util::STerm::Var("x")}),
//                                                  util::STerm::Fun("a")}};
//   bool holds = decision.decide({r});              // system 0 is r
//
// A decision is made for one formula and one signature (names in the order
// given, arities from 0); every decide() compiles from a fresh state, and one
// decision may be asked from several threads at once. The systems of a call
// are numbered from 0 in the order given; the fixed systems of the decision
// follow them. A formula decided over many signatures is brought into its
// decision form once by a DecisionFormula, from which each Decision is made:
// normalForm() is the form it compiles, checkSystemCount(n) stops as decide()
// does for a formula that names a system beyond n systems, and its
// DecisionSettings switch the shortcuts off, which keeps every answer.
//
// It decides systems of the class of Util/RuleClass.hpp: every rule linear
// and variable-separated, every symbol in the signature and used there with
// its arity (a negative arity counts as 0). Any other rule stops, before
// anything is compiled, with util::FatalError "decision: system I: rule R
// REASON" ("fixed system I" for the I-th fixed system, counted from 0), the
// reason as the problem files' check gives it; a signature that gives a name
// two arities stops with "decision: the signature gives symbol F two
// arities, M and N", one that gives an arity above util::kMaxArity (as
// problem files may not) with "decision: arity N of symbol F exceeds the
// supported maximum of 65535", a formula with a variable that no quantifier
// binds (a free one, or a negative index) with "decision: the formula is not
// closed", and a null system of a call with
// "decision: system I is a null pointer". How many fresh constants the
// property keywords take is fixed when the formula is parsed: systems with a
// rule that has a variable on its right side, or is a variable on its left,
// take the counts of util::freshConstantCountLV, as the program does.
//
// Rules may be of any depth: every walk over the systems' terms, from the
// check to the automata, keeps its pending work in a stack of its own, so a
// deep rule costs memory (std::bad_alloc when it runs out), never call stack.
//
// Inside, symbols are DecisionSymbols and the sort is UnitSort; what a
// DecisionFormula prepares is read through FormulaCompiler/DecisionInternal.hpp,
// which callers need not include.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Util/RankedSignature.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {

namespace decision_detail {
struct Prepared;  // FormulaCompiler/DecisionInternal.hpp
}  // namespace decision_detail

// Restrictions removed, existential normal form with the signature
// extensions kept in place: the form that the decision compiles.
Formula decisionForm(const Formula& f);

// How decisions are made. Every setting keeps every answer; each is on unless
// switched off, which tests do to show that.
struct DecisionSettings {
  // Closed operands of connectives decided one at a time, each stopping the
  // connective when it settles it (FormulaCompiler/ClosedParts.hpp).
  bool closedParts = true;
  // Every relation in one spelling, so that one relation written in several
  // ways is built once per decision (canonicalRelations, FormulaCompiler/Passes.hpp).
  bool sharedRelations = true;
  // The expressions that the relation compiler derives from the formula's,
  // made once for all decisions (DerivedForms, FormulaCompiler/RelationCompiler.hpp):
  // threads that decide at once then share no write.
  bool derivedForms = true;
  // With closed parts: the operands of a connective tried in the order that
  // the decisions of the formula so far measure as the quickest to settle it
  // (OperandOrder, FormulaCompiler/ClosedParts.hpp); otherwise as written.
  bool learnedOrder = true;
  // With shared relations, how the joins x ->* z *<- y are built: as
  // compositions of relations, as compositions of transducers
  // (joinsAsTransducers, FormulaCompiler/Passes.hpp), or the way that the first
  // decisions of the formula, made both ways, measure as the quicker.
  enum class Joins : std::uint8_t { Measured, Compositions, Transducers };
  Joins joins = Joins::Measured;
  // With closed parts: the parts that say some local peak does not join (WCR,
  // LCOM; CR and COM where one does not) settled first by the critical pairs
  // of the rules, where these are left-linear with ground right sides
  // (FormulaCompiler/CriticalPairs.hpp); the automata decide the rest.
  bool criticalPairs = true;
  // The most reducts that the join search of one critical pair reaches from
  // each side before it leaves the part to the automata.
  std::uint32_t pairReducts = 64;
  // The pair automata of transducers and the intersections of relations
  // built only over the pairs of states that an accepting run can use
  // (RelationCompiler::setUsablePairs); otherwise whole, and trimmed after.
  bool usablePairs = true;
};

// A closed formula in decision form, computed once, with what the settings
// prepare from it: its relations in one spelling, its closed parts. With
// joins measured, it holds two compiled forms, the joins built each way, and
// chooses between them. Copies share what was prepared, the learned order
// and the choice included.
class DecisionFormula {
 public:
  // Stops with "decision: the formula is not closed" for a formula with a
  // variable that no quantifier binds.
  explicit DecisionFormula(const Formula& closed, DecisionSettings settings = {});
  const Formula& normalForm() const { return normal_; }
  const DecisionSettings& settings() const { return settings_; }
  // Stops with "TRS index i out of bounds (0..<count)" when the formula names
  // a system outside count systems, naming the reference that a compilation
  // of the whole normal form meets first (operands left to right, lists in
  // their order), whatever parts a decision settles.
  void checkSystemCount(std::size_t count) const;

  // What the decision compiles, for its own units
  // (FormulaCompiler/DecisionInternal.hpp).
  const decision_detail::Prepared& prepared() const { return *prepared_; }

 private:
  Formula normal_;
  DecisionSettings settings_;
  std::shared_ptr<const decision_detail::Prepared> prepared_;
};

// (name, arity) pairs in the order of the signature.
using DecisionSignature = util::RankedSignature;
// Rules over named symbols and named variables.
using DecisionSystem = std::vector<util::SRule>;

class Decision {
 public:
  // The fixed systems are checked and translated here, once.
  Decision(const DecisionFormula& formula, const DecisionSignature& signature,
           const std::vector<DecisionSystem>& fixed = {});
  Decision(const Formula& closed, const DecisionSignature& signature, const std::vector<DecisionSystem>& fixed = {},
           DecisionSettings settings = {})
      : Decision(DecisionFormula(closed, settings), signature, fixed) {}

  // True when the formula holds for the systems, followed by the fixed ones.
  // Stops when the formula names a system beyond them, then when a rule of
  // the systems is outside the class.
  bool decide(const std::vector<DecisionSystem>& systems) const;
  // The same for systems held elsewhere.
  bool decide(const std::vector<const DecisionSystem*>& systems) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace tarn::formula
