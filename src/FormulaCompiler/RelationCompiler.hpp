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
// The instantiation over the decision's DecisionSymbol and UnitSort (with the
// natural orders and string variables) is declared here and built once, in
// the library; any other is built where it is used.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include "FormulaCompiler/Data.hpp"
#include "FormulaLanguage/Type.hpp"
#include "GTT/Compose.hpp"
#include "GTT/RootStep.hpp"
#include "GTT/Trancl.hpp"
#include "GTT/Transform.hpp"
#include "GTT/Type.hpp"
#include "RRn/Compose.hpp"
#include "RRn/Difference.hpp"
#include "RRn/GTT.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Project.hpp"
#include "RRn/Type.hpp"
#include "TA/Collapse.hpp"
#include "TA/NormalForm.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product.hpp"
#include "TA/ProductiveProduct.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber.hpp"
#include "TA/Subset.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/AddressSpace.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Set.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {

// The decision's symbols and sort, over which the instantiation below is made.
using util::DecisionSymbol;
using util::UnitSort;

// ---------------------------------------------------------------- shared helpers

// The stop for a reference to system index when there are count systems.
[[noreturn]] inline void trsIndexOutOfBounds(Int index, Int count) {
  util::fatal("TRS index " + std::to_string(index) + " out of bounds (0..<" + std::to_string(count) +
              ")\nCallStack (from HasCallStack):\n"
              "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
}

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
// once. Stops at the first reference outside the list of systems.
template <class F, class V>
std::vector<util::Rule<F, V>> selectTrs(const SystemList<std::vector<util::Rule<F, V>>>& systems,
                                        const std::vector<Trs>& refs) {
  const Int n = static_cast<Int>(systems.size());
  std::size_t total = 0;
  for (const Trs& t : refs) {
    if (t.index < 0 || t.index >= n) trsIndexOutOfBounds(t.index, n);
    total += systems[static_cast<std::size_t>(t.index)].size();
  }
  std::vector<util::Rule<F, V>> rules;
  rules.reserve(total);
  for (const Trs& t : refs)
    for (const auto& r : systems[static_cast<std::size_t>(t.index)])
      rules.push_back(t.isFwd() ? r : util::Rule<F, V>{r.rhs, r.lhs});
  util::sortUnique(rules);
  return rules;
}
template <class F, class V>
std::vector<util::Rule<F, V>> selectTrs(const std::vector<std::vector<util::Rule<F, V>>>& systems,
                                        const std::vector<Trs>& refs) {
  return selectTrs(SystemList<std::vector<util::Rule<F, V>>>(systems), refs);
}

// Reduces a relation with non-negative integer states: epsilon cycles
// collapsed, epsilon transitions removed (transitions sorted, duplicates
// dropped), then trimmed. Not renumbered afterwards. With epsilon
// transitions the order of the lists in r does not matter: finals are sorted
// after the collapse, transitions once, as the epsilon transitions go.
template <class F, class S>
Relation<F, S> minimizeRRn(Relation<F, S> r) {
  if (!r.ta.eps.empty()) {
    // As collapseEpsilonCycles, whose sorting of the transitions
    // removeEpsilons would repeat.
    r.ta = ta::collapseEpsilonClasses(std::move(r.ta));
    util::sortUnique(r.ta.finals);
    r.ta = ta::removeEpsilons(r.ta);
  } else {
    // Usually normalised just before, which the helper's linear check sees.
    util::sortUnique(r.ta.trans);
  }
  r.ta = ta::trimTA(std::move(r.ta));
  return r;
}

// [x, y] -> [y, x]; any other length is a failed match.
template <class F>
rrn::TupleSymbol<F> swapTracks(const rrn::TupleSymbol<F>& s) {
  if (s.size() != 2) util::fatal("src/Formula/Automata:146:44-60|lambda: Non-exhaustive patterns in lambda");
  return rrn::TupleSymbol<F>{s[1], s[0]};
}

// The composition of binary relations r and s through cylinders: r x terms
// and terms x s (terms: the unary relation of all terms) intersected,
// projected onto their outer tracks and finished as the compiler finishes a
// binary relation (normalised, then minimizeRRn). rrn::rrnCompose builds the
// same automaton as one product; this construction stays for the operands
// that it does not take and to compare the two
// (RelationCompiler::setCylinderComposition).
template <class F, class S>
Relation<F, S> composeByCylinders(const Relation<F, S>& r, const Relation<F, S>& terms, const Relation<F, S>& s) {
  const auto renumbered = [](const auto& x) { return Relation<F, S>{x.arity, x.signature, ta::renumberStates(x.ta)}; };
  const Relation<F, S> left = minimizeRRn(renumbered(rrn::prod(r, terms)));
  const Relation<F, S> right = minimizeRRn(renumbered(rrn::prod(terms, s)));
  const Relation<F, S> joined = minimizeRRn(renumbered(rrn::rrnIntersect(left, right)));
  Relation<F, S> out = rrn::project({0, 2}, joined);
  out.ta = ta::normalizeTA(ta::renumberStates(out.ta));
  return minimizeRRn(std::move(out));
}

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

  // Defined outside the class, so that a declared instantiation (see the end
  // of this header) is compiled once, in the library.
  GttPtr compileGTT(State& d, const GTT_rel& e) const;
  RelPtr compileRR1(State& d, const RR1_rel& e) const;
  RelPtr compileRR2(State& d, const RR2_rel& e) const;

  // The definition that a derived binary form is compiled through; e itself
  // for a primitive form.
  static RR2_rel definition(const RR2_rel& e) { return definitionOf(e); }

  // Whether the contexts' tables of every symbol of sig, in any mode, fit
  // the address space: otherwise a closure under contexts (every rewrite
  // step) over sig may stop the run at once, out of memory.
  static bool contextsFit(const Sig& sig) {
    using Lifted = rrn::LiftedState<rrn::PaddedPairState<StateId, StateId>>;
    const std::size_t flags = rrn::mostContextStates();
    return std::all_of(sig.begin(), sig.end(), [&](const auto& d) {
      return util::addressSpaceFits(rrn::contextRowBytes(flags, d.argSorts.size(), sizeof(Lifted)));
    });
  }

 private:
  // ------------------------------------------------ requests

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

  bool cached(const State& d, Kind kind, const detail::Node* n) const {
    switch (kind) {
      case Kind::Gtt: return d.gttCache.findNode(key_, n) != nullptr;
      case Kind::RR1: return d.rr1Cache.findNode(key_, n) != nullptr;
      case Kind::RR2: return d.rr2Cache.findNode(key_, n) != nullptr;
    }
    return false;
  }

  // The derived form of n (derivedForm): looked up in the derived forms, or
  // made and kept in made for as long as the run needs it.
  const detail::Node* derived(const detail::Node* n, std::vector<detail::Ref>* made) const {
    if (forms_ != nullptr)
      if (const detail::Node* f = forms_->of(n)) return f;
    detail::Ref f = derivedForm(n);
    const detail::Node* out = f.get();
    if (made != nullptr) made->push_back(std::move(f));
    return out;
  }

  static const detail::Node* kid(const detail::Node* n, std::size_t i) { return n->kids[i].get(); }

  bool oneSort() const {
    for (const auto& d : *sig_) {
      if (!util::equivalent(d.resultSort, sig_->front().resultSort)) return false;
      for (const S& a : d.argSorts)
        if (!util::equivalent(a, sig_->front().resultSort)) return false;
    }
    return true;
  }
  static const detail::Node* termsNode() {
    static const RR1_rel terms = R1Terms();
    return terms.node();
  }

  // The requests that the case of r makes, in the order it makes them.
  template <class Push>
  void operands(const Request& r, std::vector<detail::Ref>& made, Push&& push) const {
    const detail::Node* n = r.expr;
    switch (r.kind) {
      case Kind::Gtt: {
        using T = GTT_rel::Tag;
        switch (static_cast<T>(n->tag)) {
          case T::ARoot: return;
          case T::GInv:
          case T::ATrancl:
          case T::GTrancl: push(Kind::Gtt, kid(n, 0)); return;
          case T::AUnion:
          case T::AComp:
          case T::GComp:
            push(Kind::Gtt, kid(n, 0));
            push(Kind::Gtt, kid(n, 1));
            return;
          case T::GSteps: push(Kind::Gtt, derived(n, &made)); return;
        }
        return;
      }
      case Kind::RR1: {
        using T = RR1_rel::Tag;
        switch (static_cast<T>(n->tag)) {
          case T::R1Terms:
          case T::R1NF: return;
          case T::R1Inf:
          case T::R1Proj: push(Kind::RR2, kid(n, 0)); return;
          case T::R1Union:
          case T::R1Inter:
          case T::R1Diff:
            push(Kind::RR1, kid(n, 0));
            push(Kind::RR1, kid(n, 1));
            return;
          case T::R1Fin: push(Kind::RR1, derived(n, &made)); return;
        }
        return;
      }
      case Kind::RR2: {
        using T = RR2_rel::Tag;
        switch (static_cast<T>(n->tag)) {
          case T::R2GTT:
            push(Kind::RR1, termsNode());
            push(Kind::Gtt, kid(n, 0));
            return;
          case T::R2Diag: push(Kind::RR1, kid(n, 0)); return;
          case T::R2Prod:
            push(Kind::RR1, kid(n, 0));
            push(Kind::RR1, kid(n, 1));
            return;
          case T::R2Inv: push(Kind::RR2, kid(n, 0)); return;
          case T::R2Union:
            for (const detail::Node* x : unionOperands(n)) push(Kind::RR2, x);
            return;
          case T::R2Inter:
          case T::R2Diff:
            push(Kind::RR2, kid(n, 0));
            push(Kind::RR2, kid(n, 1));
            return;
          case T::R2Comp:
            push(Kind::RR2, kid(n, 0));
            push(Kind::RR1, termsNode());
            push(Kind::RR2, kid(n, 1));
            return;
          default: push(Kind::RR2, derived(n, &made)); return;
        }
      }
    }
  }

  // The operands that e's tree of R2Union nodes joins, left to right, each
  // once: a chain of n unions becomes one union of its operands, where n
  // stored unions, each one operand larger than the next, would cost the
  // square of the chain.
  static std::vector<const detail::Node*> unionOperands(const detail::Node* n) {
    using T = RR2_rel::Tag;
    const auto isUnion = [](const detail::Node* x) { return static_cast<T>(x->tag) == T::R2Union; };
    // The usual union of two other forms, without the walk.
    const detail::Node* r = kid(n, 0);
    const detail::Node* q = kid(n, 1);
    if (!isUnion(r) && !isUnion(q)) {
      if (r == q) return {r};
      return {r, q};
    }
    std::vector<const detail::Node*> out;
    boost::unordered_flat_set<const detail::Node*> seen;
    std::vector<const detail::Node*> pending{n};
    while (!pending.empty()) {
      const detail::Node* x = pending.back();
      pending.pop_back();
      if (!seen.insert(x).second) continue;
      if (isUnion(x)) {
        pending.push_back(kid(x, 1));
        pending.push_back(kid(x, 0));
      } else {
        out.push_back(x);
      }
    }
    return out;
  }

  void run(State& d, Request root) const {
    std::vector<Request> stack;
    stack.push_back(root);
    std::vector<Request> ops;
    std::vector<detail::Ref> made;  // derived forms made on the way
    while (!stack.empty()) {
      if (cached(d, stack.back().kind, stack.back().expr)) {
        stack.pop_back();
        continue;
      }
      if (!stack.back().expanded) {
        stack.back().expanded = true;
        ops.clear();
        operands(stack.back(), made, [&](Kind k, const detail::Node* x) { ops.push_back(Request{k, x}); });
        for (auto it = ops.rbegin(); it != ops.rend(); ++it)
          if (!cached(d, it->kind, it->expr)) stack.push_back(*it);
        continue;
      }
      const Request r = stack.back();
      stack.pop_back();
      build(d, r, made);
    }
  }

  // Runs the case of r, whose operands are all in the tables, and stores it.
  // The one handle of the node that a request takes is made here, for the
  // table's key.
  void build(State& d, const Request& r, std::vector<detail::Ref>& made) const {
    switch (r.kind) {
      case Kind::Gtt: {
        const GTT_rel e(r.expr->shared_from_this());
        d.gttCache.insert(key_, e, gttCase(d, e));
        return;
      }
      case Kind::RR1: {
        const RR1_rel e(r.expr->shared_from_this());
        d.rr1Cache.insert(key_, e, rr1Case(d, e));
        return;
      }
      case Kind::RR2: {
        const RR2_rel e(r.expr->shared_from_this());
        d.rr2Cache.insert(key_, e, rr2Case(d, e));
        return;
      }
    }
    (void)made;
  }

  // The stored value of an operand that the run has settled (compiled first
  // when it has not, which only a case outside a run meets).
  GttPtr gttOf(State& d, const detail::Node* n) const {
    if (const GttPtr* hit = d.gttCache.findNode(key_, n)) return *hit;
    run(d, Request{Kind::Gtt, n});
    return *d.gttCache.findNode(key_, n);
  }
  RelPtr rr1Of(State& d, const detail::Node* n) const {
    if (const RelPtr* hit = d.rr1Cache.findNode(key_, n)) return *hit;
    run(d, Request{Kind::RR1, n});
    return *d.rr1Cache.findNode(key_, n);
  }
  RelPtr rr2Of(State& d, const detail::Node* n) const {
    if (const RelPtr* hit = d.rr2Cache.findNode(key_, n)) return *hit;
    run(d, Request{Kind::RR2, n});
    return *d.rr2Cache.findNode(key_, n);
  }
  // The operand values of the cases, by the operand's position.
  GttPtr gttKid(State& d, const GTT_rel& e, std::size_t i) const { return gttOf(d, kid(e.node(), i)); }
  template <class E>
  RelPtr rr1Kid(State& d, const E& e, std::size_t i) const {
    return rr1Of(d, kid(e.node(), i));
  }
  template <class E>
  RelPtr rr2Kid(State& d, const E& e, std::size_t i) const {
    return rr2Of(d, kid(e.node(), i));
  }

  // ------------------------------------------------ finishing steps

  // Both sides normalised, then trimmed; not renumbered.
  GttPtr finishGTT(Gtt g) const {
    g.leftTA = ta::normalizeTA(std::move(g.leftTA));
    g.rightTA = ta::normalizeTA(std::move(g.rightTA));
    return std::make_shared<const Gtt>(gtt::trimGTT(g));
  }

  // Normalised, then reduced; with epsilon transitions the reduction sorts
  // what the normalisation would.
  Rel finishedRR2(Rel r) const {
    if (r.ta.eps.empty()) r.ta = ta::normalizeTA(std::move(r.ta));
    return minimizeRRn(std::move(r));
  }
  RelPtr finishRR2(Rel r) const { return std::make_shared<const Rel>(finishedRR2(std::move(r))); }

  RelPtr finishRR1(Rel r) const {
    if (r.ta.eps.empty()) r.ta = ta::normalizeTA(std::move(r.ta));
    r.ta = ta::renumberStates(r.ta);
    return std::make_shared<const Rel>(minimizeRRn(std::move(r)));
  }

  template <class Q>
  static Rel renumbered(const rrn::RRn<F, S, Q>& r) {
    Rel out;
    out.arity = r.arity;
    out.signature = r.signature;
    out.ta = ta::renumberStates(r.ta);
    return out;
  }

  std::vector<Rule> rules(const std::vector<Trs>& refs) const { return selectTrs(systems_, refs); }

  // ------------------------------------------------ transducers

  // The three cases are defined below the class: the declared instantiation
  // (see the end of this header) builds each in a file of its own, side by
  // side.
  GttPtr gttCase(State& d, const GTT_rel& e) const;

  // ------------------------------------------------ unary relations

  // Every well-sorted ground term: one state per sort, one transition per
  // declaration, every sort final.
  Rel allTerms() const {
    ta::TA<F, S> a;
    a.finals = util::signatureSorts(*sig_);
    a.trans.reserve(sig_->size());
    for (const auto& decl : *sig_) a.trans.push_back({decl.symbol, decl.argSorts, decl.resultSort});
    Rel out;
    out.arity = 1;
    out.signature = *sig_;
    out.ta =
        ta::mapTA([](const F& f) { return rrn::rr1Symbol(f); }, [](StateId q) { return q; }, ta::renumberStates(a));
    return out;
  }

  RelPtr rr1Case(State& d, const RR1_rel& e) const;

  // ------------------------------------------------ binary relations

  RelPtr rr2Case(State& d, const RR2_rel& e) const;

  // R2GTT g p e: the root pairs of g's transducer in contexts, restricted to
  // pairs of terms of the signature. A symbol of large arity makes the
  // contexts' tables too large to build, which stops the run at once
  // (contextsFit).
  RelPtr lifted(State& d, const RR2_rel& e) const {
    const RelPtr t1 = rr1Of(d, termsNode());
    const RelPtr t2 = t1;
    const GttPtr g = gttOf(d, kid(e.node(), 0));
    // Over one sort every pair that the contexts give is a pair of terms.
    if (usablePairs_ && languageOnly_ && oneSort())
      return finishRR2(rrn::usableGttInContexts(e.pos(), e.ext(), *sig_, *g));
    // The root pairs are released once their closure is built.
    const auto inContext = [&] {
      const auto root = usablePairs_ ? rrn::usableGttToRR2(*sig_, *g) : rrn::gttToRR2(*sig_, *g);
      static_assert(
          std::is_same_v<typename std::remove_const_t<decltype(root)>::State, rrn::PaddedPairState<StateId, StateId>>,
          "contextsFit measures these states");
      return usablePairs_ ? rrn::parallelOfRoot(e.pos(), e.ext(), root)
                          : rrn::parallel(e.pos(), e.ext(), root.arity, root.signature, root.ta);
    }();
    if (languageOnly_ && oneSort()) return finishRR2(renumbered(inContext));
    const auto pairs = rrn::prod(*t1, *t2);
    const auto both = rrn::rrnIntersect(pairs, inContext);
    return finishRR2(renumbered(both));
  }

  // The intersection of two stored relations, renumbered: with the usable
  // pairs, only the pairs of states that some tuple reaches (the finishing
  // step trims the rest).
  Rel intersection(const Rel& a, const Rel& b) const {
    if (!usablePairs_) return renumbered(rrn::rrnIntersect(a, b));
    return renumbered(
        rrn::rrnLiftBinary([](const auto& x, const auto& y) { return ta::productiveProductTA(x, y); }, a, b));
  }

  // R2Comp r s: the triples (x, y, z) with (x, y) in r and (y, z) in s,
  // without their middle track: one product over the middle track, finished
  // as it is built, or the cylinders, which give the same automaton.
  RelPtr composition(State& d, const RR2_rel& e) const {
    const RelPtr rr = rr2Kid(d, e, 0);
    const RelPtr t = rr1Of(d, termsNode());
    const RelPtr rs = rr2Kid(d, e, 1);
    if (!cylinders_ && rrn::rrnComposable(*rr, *t, *rs))
      return std::make_shared<const Rel>(rrn::rrnCompose(*rr, *t, *rs));
    return std::make_shared<const Rel>(composeByCylinders(*rr, *t, *rs));
  }

  const Sig* sig_;
  SigKey<F, S> key_;
  SystemList<System> systems_;
  const DerivedForms* forms_ = nullptr;
  bool languageOnly_ = false;
  bool cylinders_ = false;
  bool usablePairs_ = true;
};

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::compileGTT(State& d, const GTT_rel& e) const -> GttPtr {
  if (const GttPtr* hit = d.gttCache.find(key_, e)) return *hit;
  run(d, Request{Kind::Gtt, e.node()});
  return *d.gttCache.find(key_, e);
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::compileRR1(State& d, const RR1_rel& e) const -> RelPtr {
  if (const RelPtr* hit = d.rr1Cache.find(key_, e)) return *hit;
  run(d, Request{Kind::RR1, e.node()});
  return *d.rr1Cache.find(key_, e);
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::compileRR2(State& d, const RR2_rel& e) const -> RelPtr {
  if (const RelPtr* hit = d.rr2Cache.find(key_, e)) return *hit;
  run(d, Request{Kind::RR2, e.node()});
  return *d.rr2Cache.find(key_, e);
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::gttCase(State& d, const GTT_rel& e) const -> GttPtr {
  using T = GTT_rel::Tag;
  switch (e.tag()) {
    case T::ARoot: {
      return finishGTT(gtt::renumberGTT(gtt::rootStepGTT()(*sig_, rules(e.trs()))));
    }
    case T::GInv: {
      const GttPtr g = gttKid(d, e, 0);
      return finishGTT(Gtt{g->rightTA, g->leftTA});
    }
    case T::AUnion: {
      const GttPtr a = gttKid(d, e, 0);
      const GttPtr b = gttKid(d, e, 1);
      return finishGTT(gtt::renumberGTT(gtt::unionGTT(*a, *b)));
    }
    case T::ATrancl: {
      const GttPtr g = gttKid(d, e, 0);
      return finishGTT(gtt::renumberGTT(gtt::anchoredTranclGTT(gtt::splitInterfaceStates(*g))));
    }
    case T::GTrancl: {
      const GttPtr g = gttKid(d, e, 0);
      return finishGTT(gtt::tranclGTT(*g));
    }
    case T::AComp: {
      const GttPtr a = gttKid(d, e, 0);
      const GttPtr b = gttKid(d, e, 1);
      return finishGTT(
          gtt::renumberGTT(gtt::anchoredCompGTT(gtt::splitInterfaceStates(*a), gtt::splitInterfaceStates(*b))));
    }
    case T::GComp: {
      const GttPtr a = gttKid(d, e, 0);
      const GttPtr b = gttKid(d, e, 1);
      return finishGTT(gtt::renumberGTT(gtt::compGTT(*a, *b)));
    }
    case T::GSteps:
      // The definition's value is finished already, and finishing is
      // idempotent: the derived form shares it. (Its node is the one the run
      // found or made for this request's operand, alive in the run.)
      return gttOf(d, derived(e.node(), nullptr));
  }
  util::fatal("compileGTT: unknown form");
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::rr1Case(State& d, const RR1_rel& e) const -> RelPtr {
  using T = RR1_rel::Tag;
  switch (e.tag()) {
    case T::R1Terms: return finishRR1(allTerms());
    case T::R1NF: {
      const auto nf = ta::normalFormTA(*sig_, rules(e.trs()));
      Rel out;
      out.arity = 1;
      out.signature = *sig_;
      out.ta =
          ta::mapTA([](const F& f) { return rrn::rr1Symbol(f); }, [](StateId q) { return q; }, ta::renumberStates(nf));
      return finishRR1(std::move(out));
    }
    case T::R1Inf: {
      const RelPtr b = rr2Kid(d, e, 0);
      return finishRR1(renumbered(rrn::rrnInfinite(*b)));
    }
    case T::R1Proj: {
      const RelPtr b = rr2Kid(d, e, 0);
      return finishRR1(rrn::project({e.index()}, *b));
    }
    case T::R1Union: {
      const RelPtr a = rr1Kid(d, e, 0);
      const RelPtr b = rr1Kid(d, e, 1);
      return finishRR1(renumbered(rrn::rrnUnion(*a, *b)));
    }
    case T::R1Inter: {
      const RelPtr a = rr1Kid(d, e, 0);
      const RelPtr b = rr1Kid(d, e, 1);
      return finishRR1(intersection(*a, *b));
    }
    case T::R1Diff: {
      const RelPtr a = rr1Kid(d, e, 0);
      const RelPtr b = rr1Kid(d, e, 1);
      return finishRR1(rrn::rrnDifferenceNumbered(*a, *b));
    }
    case T::R1Fin: {
      // Finished once more: the renumbering closes the gaps that trimming left.
      const RelPtr fin = rr1Of(d, derived(e.node(), nullptr));
      return finishRR1(*fin);
    }
  }
  util::fatal("compileRR1: unknown form");
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::rr2Case(State& d, const RR2_rel& e) const -> RelPtr {
  using T = RR2_rel::Tag;
  switch (e.tag()) {
    case T::R2GTT: return lifted(d, e);
    case T::R2Diag: {
      const RelPtr a = rr1Kid(d, e, 0);
      Rel out;
      out.arity = 2;
      out.signature = a->signature;
      out.ta = ta::mapTA([](const rrn::TupleSymbol<F>& s) { return rrn::diagSymbol(s); }, [](StateId q) { return q; },
                         a->ta);
      return finishRR2(std::move(out));
    }
    case T::R2Prod: {
      const RelPtr a = rr1Kid(d, e, 0);
      const RelPtr b = rr1Kid(d, e, 1);
      return finishRR2(renumbered(rrn::prod(*a, *b)));
    }
    case T::R2Inv: {
      const RelPtr r = rr2Kid(d, e, 0);
      Rel out;
      out.arity = r->arity;
      out.signature = r->signature;
      out.ta =
          ta::mapTA([](const rrn::TupleSymbol<F>& s) { return swapTracks(s); }, [](StateId q) { return q; }, r->ta);
      return finishRR2(std::move(out));
    }
    case T::R2Union: {
      // For two operands the renumbered rrnUnion of them.
      std::vector<RelPtr> parts;
      for (const detail::Node* x : unionOperands(e.node())) parts.push_back(rr2Of(d, x));
      std::vector<const Rel*> all;
      all.reserve(parts.size());
      for (const RelPtr& p : parts) all.push_back(p.get());
      return finishRR2(rrn::rrnUnionRenumbered(all));
    }
    case T::R2Inter: {
      const RelPtr a = rr2Kid(d, e, 0);
      const RelPtr b = rr2Kid(d, e, 1);
      return finishRR2(intersection(*a, *b));
    }
    case T::R2Diff: {
      const RelPtr a = rr2Kid(d, e, 0);
      const RelPtr b = rr2Kid(d, e, 1);
      return finishRR2(rrn::rrnDifferenceNumbered(*a, *b));
    }
    case T::R2Comp: return composition(d, e);
    default:
      // A derived form. Every stored binary relation is a fixed point of the
      // finishing step, so the derived form shares its definition's value.
      return rr2Of(d, derived(e.node(), nullptr));
  }
}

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
// library (FormulaCompiler/instances.inc): the entries in RelationCompiler.cpp,
// the cases of transducers, unary and binary relations in
// RelationCompiler{GTT,RR1,RR2}-instances.cpp.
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
