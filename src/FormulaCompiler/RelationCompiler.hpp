// The relation compiler: transducer expressions (GTT_rel) become ground tree
// transducers, unary and binary relation expressions (RR1_rel, RR2_rel)
// become relation automata of arity 1 and 2, all with integer states whose
// numbering may have gaps.
//
//   RelationCompiler<F, S, V> rc(sig, systems);
//   RelationPtr<F, S> r = rc.compileRR2(data, R2Steps({Fwd(0)}));
//   RelationPtr<F, S> a = rc.compileRR1(data, R1NF({Fwd(0)}));
//   TransducerPtr<F>  g = rc.compileGTT(data, GSteps({Fwd(0)}));
//
// One object is one compile context: the orders on sorts, symbols and rule
// variables, the signature in force and the rewrite systems (numbered from
// 0). It holds references to the signature and the systems, which must
// outlive it, and nothing else: it is cheap to make one per atom, and it
// serves all three compile functions. The systems are taken as given, of the
// class of Util/RuleClass.hpp (FormulaCompiler/FormulaCompiler.hpp says
// why). The state is the decision's Data; every request looks (signature,
// expression) up in the table of its kind first, and on a miss compiles,
// finishes, stores and returns the value. Only gttCache, rr1Cache and
// rr2Cache grow; formulaCache and nextStep are never touched, and nothing is
// logged.
//
// The derived binary forms (R2Eq, R2Reflc, R2Step, ..., R2Join) are compiled
// through their defining expressions (R2StepsNF over backward references only
// through the inverse of R2StepsNF over the same systems forward); GSteps ts through GTrancl (ARoot ts);
// R1Fin r through R1Diff R1Terms (R1Inf r). Both the derived form and its
// definition get an entry.
//
// Also here: selectTrs (the rules of a list of system references, sorted,
// without duplicates; "TRS index i out of bounds (0..<n)" for a bad index),
// minimizeRRn (epsilon cycles collapsed, epsilon transitions removed,
// trimmed; not renumbered), swapTracks and composeByCylinders (the
// composition through three-track cylinders that rrn::rrnCompose replaces).
//
// The M-valued forms compileRR1Step / compileRR2Step / compileGTTStep wrap a
// context for code that composes computations; they copy the signature and
// the systems.
//
// This header declares; the bodies are in FormulaCompiler/RelationCompiler-inl.hpp,
// which only the units that build an instantiation include. The
// instantiation over the decision's DecisionSymbol and UnitSort (with the
// natural orders and string variables) is declared here and built once, in
// the library; any other is built where it is used, from the bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "FormulaCompiler/Data.hpp"
#include "FormulaLanguage/Type.hpp"
#include "GTT/Type.hpp"
#include "RRn/Type.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {

// The decision's symbols and sort, over which the instantiation below is made.
using util::DecisionSymbol;
using util::UnitSort;

// ---------------------------------------------------------------- shared helpers

// The stop for a reference to system index when there are count systems.
[[noreturn]] void trsIndexOutOfBounds(Int index, Int count);

// The systems that references number from 0: those of one list, then those
// of a second one (a decision's fixed systems, say), held where they are, so
// that a compilation copies neither. Both lists must outlive it.
template <class System>
class SystemList {
 public:
  SystemList(const std::vector<System>& systems) : first_(&systems) {}  // NOLINT: implicit, a list is itself
  SystemList(const std::vector<System>& first, const std::vector<System>& then) : first_(&first), then_(&then) {}
  SystemList(const std::vector<System>&&) = delete;

  std::size_t size() const { return first_->size() + (then_ ? then_->size() : 0); }
  const System& operator[](std::size_t i) const {
    return i < first_->size() ? (*first_)[i] : (*then_)[i - first_->size()];
  }

 private:
  const std::vector<System>* first_;
  const std::vector<System>* then_ = nullptr;
};

// The rules that refs select: Fwd i the rules of system i, Bwd i the same rules
// reversed; all of them ascending (lhs, then rhs; Var before Fun) and each
// once. Stops at the first reference outside the list of systems, every
// reference being checked before any rule is taken.
template <class F, class V>
std::vector<util::Rule<F, V>> selectTrs(const SystemList<std::vector<util::Rule<F, V>>>& systems,
                                        const std::vector<Trs>& refs);
template <class F, class V>
std::vector<util::Rule<F, V>> selectTrs(const std::vector<std::vector<util::Rule<F, V>>>& systems,
                                        const std::vector<Trs>& refs);

// Reduces a relation with non-negative integer states: epsilon cycles
// collapsed, epsilon transitions removed (transitions sorted, duplicates
// dropped), then trimmed. Not renumbered afterwards. With epsilon
// transitions the order of the lists in r does not matter: finals are sorted
// after the collapse, transitions once, as the epsilon transitions go.
// Without them the transitions are sorted and kept once.
template <class F, class S>
Relation<F, S> minimizeRRn(Relation<F, S> r);

// [x, y] -> [y, x]; any other length is a failed match (a fatal stop).
template <class F>
rrn::TupleSymbol<F> swapTracks(const rrn::TupleSymbol<F>& s);

// The composition of binary relations r and s through cylinders: r x terms
// and terms x s (terms: the unary relation of all terms) intersected,
// projected onto their outer tracks and finished as the compiler finishes a
// binary relation (normalised, then minimizeRRn). rrn::rrnCompose builds the
// same automaton as one product; this construction stays for the operands
// that it does not take and to compare the two
// (RelationCompiler::setCylinderComposition).
template <class F, class S>
Relation<F, S> composeByCylinders(const Relation<F, S>& r, const Relation<F, S>& terms, const Relation<F, S>& s);

// ---------------------------------------------------------------- derived forms

// The definition that a derived binary form is compiled through; e itself
// for a primitive form.
RR2_rel definitionOf(const RR2_rel& e);
// What the compiler builds for an expression through another one: the
// definition of a derived binary form, GTrancl (ARoot ts) for GSteps ts,
// R1Diff R1Terms (R1Inf r) for R1Fin r; null for every other expression.
detail::Ref derivedForm(const detail::Node* n);

// The derived forms of every expression below a formula's atoms, and of
// theirs, made once and kept: a compiler given them (derivedForms) finds each
// here instead of making it, so that no decision makes an expression node
// (which takes a lock of the intern table) or counts a reference to one, and
// threads that decide one formula at once write nothing that they share.
class DerivedForms {
 public:
  DerivedForms() = default;
  explicit DerivedForms(const Formula& f);
  // The derived form of n (derivedForm), or null when it has none or n was
  // not met below the formula.
  const detail::Node* of(const detail::Node* n) const {
    auto it = forms_.find(n);
    return it == forms_.end() ? nullptr : it->second.get();
  }
  std::size_t size() const { return forms_.size(); }

 private:
  // The nodes below the formula live as long as the formula; each derived
  // form lives here.
  boost::unordered_flat_map<const detail::Node*, detail::Ref> forms_;
};

// ---------------------------------------------------------------- the compiler

template <class F, class S, class V>
class RelationCompiler {
 public:
  using Sig = Signature<F, S>;
  using Rule = util::Rule<F, V>;
  using System = std::vector<Rule>;
  using Rel = Relation<F, S>;
  using RelPtr = RelationPtr<F, S>;
  using Gtt = Transducer<F>;
  using GttPtr = TransducerPtr<F>;
  using State = Data<F, S>;

  RelationCompiler(const Sig& sig, SystemList<System> systems) : sig_(&sig), key_(sig), systems_(systems) {}

  // Derived forms to look up before making one; null for none. They must
  // outlive the compiler.
  void setDerivedForms(const DerivedForms* forms) { forms_ = forms; }
  // For a caller that reads only the languages of the results (as the
  // formula compiler's setLanguageOnly): over a signature of one sort, a
  // transducer's pairs in contexts are not intersected with the pairs of
  // terms, which they all are. Off unless set.
  void setLanguageOnly(bool on) { languageOnly_ = on; }
  // Compositions through cylinders (composeByCylinders), the construction
  // that one product over the middle track replaces, kept to compare the
  // two: the same automata. Off unless set.
  void setCylinderComposition(bool on) { cylinders_ = on; }
  // Products built only over the pairs of states that an accepting run can
  // use: the pair automata of transducers, their root pairs merged
  // (rrn::usableGttToRR2) and taken as the contexts' hole
  // (rrn::parallelOfRoot), and the intersections (ta::productiveProductTA).
  // Off, the whole products (rrn::gttToRR2, rrn::parallel, ta::productTA),
  // which the finishing step trims to the same languages. On unless set.
  void setUsablePairs(bool on) { usablePairs_ = on; }

  const Sig& signature() const { return *sig_; }

  // The value of e over the signature in force, from d's table of its kind
  // when it is there; otherwise e and every operand below it that the table
  // lacks are compiled, finished and stored, operands first (left to right),
  // and e's entry is returned. A derived form and its definition share one
  // value. The values are finished: a transducer with both sides normalised
  // and trimmed; a binary relation normalised, with no epsilon transitions
  // and trimmed; a unary relation renumbered before it is reduced (no gaps
  // but those that trimming leaves). A reference to a system outside the
  // list stops the run ("TRS index i out of bounds (0..<n)"), as does a
  // symbol of large arity whose contexts do not fit (contextsFit).
  GttPtr compileGTT(State& d, const GTT_rel& e) const;
  RelPtr compileRR1(State& d, const RR1_rel& e) const;
  RelPtr compileRR2(State& d, const RR2_rel& e) const;

  // The definition that a derived binary form is compiled through; e itself
  // for a primitive form.
  static RR2_rel definition(const RR2_rel& e) { return definitionOf(e); }

  // Whether the contexts' tables of every symbol of sig, in any mode, fit
  // the address space: otherwise a closure under contexts (every rewrite
  // step) over sig may stop the run at once, out of memory.
  static bool contextsFit(const Sig& sig);

 private:
  // Expressions nest as deeply as the parser allows, so requests are worked
  // off with an explicit stack: a request's operands (every request its case
  // makes) are compiled first, left to right; the case then finds them all in
  // the tables.
  enum class Kind : std::uint8_t { Gtt, RR1, RR2 };
  // An expression by its node: the nodes are kept alive by the expression a
  // compile function was given (its operands), by the derived forms, or by
  // the nodes a run makes, so that no request counts a reference.
  struct Request {
    Kind kind = Kind::RR2;
    const detail::Node* expr = nullptr;
    bool expanded = false;
  };

  // The requests and the run.
  bool cached(const State& d, Kind kind, const detail::Node* n) const;
  const detail::Node* derived(const detail::Node* n, std::vector<detail::Ref>* made) const;
  static const detail::Node* kid(const detail::Node* n, std::size_t i);
  bool oneSort() const;
  static const detail::Node* termsNode();
  template <class Push>
  void operands(const Request& r, std::vector<detail::Ref>& made, Push&& push) const;
  static std::vector<const detail::Node*> unionOperands(const detail::Node* n);
  void run(State& d, Request root) const;
  void build(State& d, const Request& r, std::vector<detail::Ref>& made) const;

  // The stored values of operands.
  GttPtr gttOf(State& d, const detail::Node* n) const;
  RelPtr rr1Of(State& d, const detail::Node* n) const;
  RelPtr rr2Of(State& d, const detail::Node* n) const;
  GttPtr gttKid(State& d, const GTT_rel& e, std::size_t i) const;
  template <class E>
  RelPtr rr1Kid(State& d, const E& e, std::size_t i) const;
  template <class E>
  RelPtr rr2Kid(State& d, const E& e, std::size_t i) const;

  // The finishing steps.
  GttPtr finishGTT(Gtt g) const;
  Rel finishedRR2(Rel r) const;
  RelPtr finishRR2(Rel r) const;
  RelPtr finishRR1(Rel r) const;
  template <class Q>
  static Rel renumbered(const rrn::RRn<F, S, Q>& r);
  std::vector<Rule> rules(const std::vector<Trs>& refs) const;

  // The cases, one per kind of expression (the declared instantiation builds
  // each in a unit of its own, side by side), and their parts.
  GttPtr gttCase(State& d, const GTT_rel& e) const;
  Rel allTerms() const;
  RelPtr rr1Case(State& d, const RR1_rel& e) const;
  RelPtr rr2Case(State& d, const RR2_rel& e) const;
  RelPtr lifted(State& d, const RR2_rel& e) const;
  Rel intersection(const Rel& a, const Rel& b) const;
  RelPtr composition(State& d, const RR2_rel& e) const;

  const Sig* sig_;
  SigKey<F, S> key_;
  SystemList<System> systems_;
  const DerivedForms* forms_ = nullptr;
  bool languageOnly_ = false;
  bool cylinders_ = false;
  bool usablePairs_ = true;
};

template <class F, class S, class V>
RelationCompiler<F, S, V> relationCompiler(const Signature<F, S>& sig,
                                           const std::vector<std::vector<util::Rule<F, V>>>& systems) {
  return RelationCompiler<F, S, V>(sig, systems);
}

// ---------------------------------------------------------------- computations

namespace relation_detail {

template <class F, class S, class V>
struct OwnedContext {
  Signature<F, S> sig;
  std::vector<std::vector<util::Rule<F, V>>> systems;
  RelationCompiler<F, S, V> compiler;

  OwnedContext(Signature<F, S> s, std::vector<std::vector<util::Rule<F, V>>> sys)
      : sig(std::move(s)), systems(std::move(sys)), compiler(sig, systems) {}
  OwnedContext(const OwnedContext&) = delete;
  OwnedContext& operator=(const OwnedContext&) = delete;
};

template <class E, class Result, class F, class S, class V, class Call>
auto stepFunction(Signature<F, S> sig, std::vector<std::vector<util::Rule<F, V>>> systems, Call call) {
  auto ctx = std::make_shared<const OwnedContext<F, S, V>>(std::move(sig), std::move(systems));
  return [ctx, call](E e) {
    return M<F, S, Result>(
        [ctx, call, e = std::move(e)](const Env&, Data<F, S>& d, Log&) { return call(ctx->compiler, d, e); });
  };
}

}  // namespace relation_detail

// (orders, signature, systems) -> (expression -> M computation of its value).
template <class F, class S, class V>
auto compileRR1Step(Signature<F, S> sig, std::vector<std::vector<util::Rule<F, V>>> systems) {
  return relation_detail::stepFunction<RR1_rel, RelationPtr<F, S>>(
      std::move(sig), std::move(systems),
      [](const auto& c, Data<F, S>& d, const RR1_rel& e) { return c.compileRR1(d, e); });
}

template <class F, class S, class V>
auto compileRR2Step(Signature<F, S> sig, std::vector<std::vector<util::Rule<F, V>>> systems) {
  return relation_detail::stepFunction<RR2_rel, RelationPtr<F, S>>(
      std::move(sig), std::move(systems),
      [](const auto& c, Data<F, S>& d, const RR2_rel& e) { return c.compileRR2(d, e); });
}

template <class F, class S, class V>
auto compileGTTStep(Signature<F, S> sig, std::vector<std::vector<util::Rule<F, V>>> systems) {
  return relation_detail::stepFunction<GTT_rel, TransducerPtr<F>>(
      std::move(sig), std::move(systems),
      [](const auto& c, Data<F, S>& d, const GTT_rel& e) { return c.compileGTT(d, e); });
}

// ---------------------------------------------------------------- the shipped instantiation

// The compiler over the decision's symbols and sorts is built once, in the
// library (FormulaCompiler/instances.inc): the cases of transducers, unary
// and binary relations in RelationCompiler{GTT,RR1,RR2}-instances.cpp, the
// entries and helpers with the unary case.
using DecisionRelationCompiler = RelationCompiler<DecisionSymbol, UnitSort, std::string>;
#define TARN_INSTANCE(...) extern template __VA_ARGS__;
#define TARN_F DecisionSymbol
#define TARN_S UnitSort
#define TARN_RELATION_ENTRIES
#define TARN_RELATION_GTT
#define TARN_RELATION_RR1
#define TARN_RELATION_RR2
#include "FormulaCompiler/instances.inc"

}  // namespace tarn::formula
