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
//   decideNormalForm(fc, supply, decisionForm(f))      the decision of a closed
//                                                       formula f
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
// the library; any other is built where it is used.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FormulaCompiler/ClosedParts.hpp"
#include "FormulaCompiler/Data.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaCompiler/RelationCompiler.hpp"
#include "FormulaLanguage/Type.hpp"
#include "RRn/Difference.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Project.hpp"
#include "RRn/Type.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product.hpp"
#include "TA/ProductiveProduct.hpp"
#include "TA/Quotient.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber.hpp"
#include "TA/Subset.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/DecisionSymbol.hpp"
#include "Util/Error.hpp"
#include "Util/Set.hpp"
#include "Util/Signature.hpp"
#include "Util/Term.hpp"

namespace tarn::formula {

// The decision's symbols and sort, over which the instantiation below is made.
using util::DecisionSymbol;
using util::UnitSort;

// ---------------------------------------------------------------- nullary relations

// Built once (thread-safe initialisation of function-local statics) and shared.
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

template <class F, class S>
Relation<F, S> universeRRn(const util::SortedSignature<F, S>& sig, Int n) {
  if (n <= 0) return nullaryTrue<F, S>();
  if (n == 1) {
    // States are the sorts, numbered in ascending sort order.
    const std::vector<S> sorts = util::signatureSorts(sig);
    const auto number = [&](const S& s) -> StateId {
      return std::lower_bound(sorts.begin(), sorts.end(), s) - sorts.begin();
    };
    Relation<F, S> u;
    u.arity = 1;
    u.signature = sig;
    u.ta.finals.reserve(sorts.size());
    for (std::size_t i = 0; i < sorts.size(); ++i) u.ta.finals.push_back(static_cast<StateId>(i));
    u.ta.trans.reserve(sig.size());
    for (const auto& d : sig) {
      std::vector<StateId> args;
      args.reserve(d.argSorts.size());
      for (const S& s : d.argSorts) args.push_back(number(s));
      u.ta.trans.push_back({rrn::rr1Symbol(d.symbol), std::move(args), number(d.resultSort)});
    }
    return u;
  }
  const Relation<F, S> u1 = universeRRn(sig, n - 1);
  const Relation<F, S> u2 = universeRRn(sig, 1);
  auto p = rrn::prod(u1, u2);
  Relation<F, S> out{p.arity, std::move(p.signature), ta::renumberStates(p.ta)};
  return minimizeRRn(std::move(out));
}

// ---------------------------------------------------------------- alignment

// Operands are (relation, variables) pairs, as in CompiledFormula.
template <class F, class S>
std::pair<std::vector<Relation<F, S>>, VarSet> alignVars(const std::vector<CompiledFormula<F, S>>& ops) {
  VarSet all;
  util::SortedSignature<F, S> sigma;
  for (const auto& op : ops) {
    all.insert(op.vars.begin(), op.vars.end());
    sigma.insert(sigma.end(), op.relation->signature.begin(), op.relation->signature.end());
  }
  sigma = util::nubSorted(std::move(sigma));

  // Fillers by number of missing variables, each built when first needed.
  std::vector<std::optional<Relation<F, S>>> fillers;
  std::vector<Relation<F, S>> out;
  out.reserve(ops.size());
  std::vector<Int> missing, tracks;
  for (const auto& op : ops) {
    const VarSet& own = op.vars;
    missing.clear();
    for (Int x : all)
      if (!own.contains(x)) missing.push_back(x);
    const std::size_t c = missing.size();
    if (fillers.size() <= c) fillers.resize(c + 1);
    if (!fillers[c]) fillers[c] = universeRRn(sigma, static_cast<Int>(c));

    // Own tracks first, then the fillers' (the j-th for the j-th missing
    // variable); the projection puts every variable at its place in the union.
    tracks.clear();
    const Int width = static_cast<Int>(own.size());
    for (Int x : all) {
      const auto m = std::lower_bound(missing.begin(), missing.end(), x);
      if (m != missing.end() && *m == x)
        tracks.push_back(width + (m - missing.begin()));
      else
        tracks.push_back(static_cast<Int>(own.index_of(own.find(x))));
    }
    auto p = rrn::project(tracks, rrn::prod(*op.relation, *fillers[c]));
    Relation<F, S> q{p.arity, std::move(p.signature), ta::renumberStates(p.ta)};
    // Without epsilon transitions the reduction only sorts and trims. The
    // sort is skipped: every user renumbers by state sets and normalises in
    // the end, so the list order here is never seen.
    if (q.ta.eps.empty())
      q.ta = ta::trimTA(std::move(q.ta));
    else
      q = minimizeRRn(std::move(q));
    q.ta = ta::renumberStates(q.ta);
    out.push_back(std::move(q));
  }
  return {std::move(out), std::move(all)};
}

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
                                                   const std::vector<Int>& counts, const ConstantSupply<F, S>& supply) {
  using Decl = util::SymbolDecl<F, S>;
  std::set<Decl> declared(sig.begin(), sig.end());
  std::vector<Int> next(supply.size(), 0);
  std::vector<std::vector<Decl>> groups;  // one per level that adds constants
  for (const Int n : counts) {
    if (n <= 0) continue;
    std::vector<Decl> group;
    for (std::size_t k = 0; k < supply.size(); ++k) {
      const auto& seq = supply[k];
      Int taken = 0;
      Int& i = next[k];
      for (; i < seq.length && taken < n; ++i) {
        Decl d = seq.at(i);
        if (declared.contains(d)) continue;
        group.push_back(std::move(d));
        ++taken;
      }
    }
    declared.insert(group.begin(), group.end());
    groups.push_back(std::move(group));
  }
  util::SortedSignature<F, S> out;
  for (auto g = groups.rbegin(); g != groups.rend(); ++g)
    for (auto& d : *g) out.push_back(std::move(d));
  out.insert(out.end(), sig.begin(), sig.end());
  return out;
}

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
  // the tracks; a negative index, which stands for none, stops.
  Result compile(State& d, Log& log, const Formula& f) const {
    if (hasNegativeVar(f)) util::fatal(kNegativeVarText);
    const SigKey<F, S> key(*sig_);
    return compileFormula(d, log, key, f);
  }

  // Defined outside the class, so that a declared instantiation (see the end
  // of this header) is compiled once, in the library.
  Result compileFormula(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const;
  NodeResult compileNode(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const;

  // FAnd [x, FNot g] accepts nothing: every tuple of x is one of g. Decided by
  // the inclusion of their automata, without building the difference. A
  // language-only compiler compares operands over the same variables as they
  // are stored, and merges no operand: the inclusion stops at the first
  // counterexample, and its exploration of the pairs costs less than merging
  // would save.
  bool differenceIsEmpty(State& d, Log& log, const SigKey<F, S>& key, const Formula& x, const Formula& g) const {
    const Result rx = compileFormula(d, log, key, x);
    const Result rg = compileFormula(d, log, key, g);
    if (languageOnly_ && rx.vars == rg.vars) return ta::isSubsetTA(rx.relation->ta, rg.relation->ta);
    const auto [aligned, vars] = align(std::vector<Result>{rx, rg});
    return ta::isSubsetTA(aligned[0].ta, aligned[1].ta);
  }

 private:
  RelationCompiler<F, S, V> relations(const Sig& sig) const {
    RelationCompiler<F, S, V> rc(sig, systems_);
    rc.setDerivedForms(forms_);
    rc.setLanguageOnly(languageOnly_);
    rc.setUsablePairs(usablePairs_);
    return rc;
  }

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

  void settle(State& d, Log& log, const SigKey<F, S>& rootKey, const Formula& root) const {
    std::deque<Sig> sigs;  // extended signatures met on the way; keys point into them
    std::deque<SigKey<F, S>> keys;
    std::vector<Task> stack;
    stack.push_back({&rootKey, root, false});
    std::vector<Operand> ops;
    while (!stack.empty()) {
      const Task t = stack.back();
      const Result* hit = d.formulaCache.find(*t.key, t.f);
      if (hit && hit->relation) {
        stack.pop_back();
        continue;
      }
      if (!t.expanded) {
        stack.back().expanded = true;
        ops.clear();
        if (hit)
          ops.emplace_back(t.key, t.f.body());
        else
          operandsOf(t.key, t.f, ops, sigs, keys);
        for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
          const Result* h = d.formulaCache.find(*it->first, it->second);
          if (!h || !h->relation) stack.push_back({it->first, std::move(it->second), false});
        }
        continue;
      }
      stack.pop_back();
      if (hit) {
        force(d, log, *t.key, t.f, *hit);
      } else {
        Result r = lookupOrCompile(d, log, *t.key, t.f, recordSizes_);
        if (!r.relation) force(d, log, *t.key, t.f, r);
      }
    }
  }

  // The subformulas that the case of f compiles through compileFormula.
  void operandsOf(const SigKey<F, S>* key, Formula f, std::vector<Operand>& ops, std::deque<Sig>& sigs,
                  std::deque<SigKey<F, S>>& keys) const {
    using T = Formula::Tag;
    if (f.tag() == T::FExtendSig) {
      std::vector<Int> counts;
      while (f.tag() == T::FExtendSig) {
        counts.push_back(f.count());
        f = f.body();
      }
      sigs.push_back(addFreshConstantsChain(*key->sig, counts, *supply_));
      keys.emplace_back(sigs.back());
      key = &keys.back();
    }
    switch (f.tag()) {
      case T::FAnd: {
        const auto fs = f.list();
        if (fs.size() == 2 && fs[1].tag() == T::FNot) {
          ops.emplace_back(key, fs[0]);
          ops.emplace_back(key, fs[1].body());
          return;
        }
        for (const Formula& g : fs) ops.emplace_back(key, g);
        return;
      }
      case T::FOr:
        for (const Formula& g : f.list()) ops.emplace_back(key, g);
        return;
      case T::FNot:
      case T::FExists: ops.emplace_back(key, f.body()); return;
      case T::FForall: ops.emplace_back(key, FExists(FNot(f.body()))); return;
      default: return;
    }
  }

  // The memo step: a hit yields the stored entry (possibly deferred); a miss
  // compiles the node, numbers, reduces, logs and stores it.
  Result lookupOrCompile(State& d, Log& log, const SigKey<F, S>& key, const Formula& f, bool sizes) const {
    if (const Result* hit = d.formulaCache.find(key, f)) return *hit;
    NodeResult n = compileNode(d, log, key, f);
    const Int k = d.nextStep;
    RelPtr rel = n.finished ? std::move(n.finished) : reduce(std::move(n.raw));
    if (!languageOnly_) {
      std::vector<Info> info;
      if (sizes) info.push_back(sizeOf(rel->ta));
      log.push_back(ProofStep{k, std::move(n.inference), f, std::move(info)});
    }
    d.nextStep = k + 1;
    return d.formulaCache.insert(key, f, Result{k, std::move(rel), std::move(n.vars)});
  }

  // Builds the relation of a deferred entry for FNot g and stores it in place.
  Result force(State& d, Log& log, const SigKey<F, S>& key, const Formula& f, Result entry) const {
    NodeResult n = negation(d, log, key, f.body());
    entry.relation = reduce(std::move(n.raw));
    return d.formulaCache.insert(key, f, std::move(entry));
  }

  // Normalised, then reduced; a normalised list without epsilon transitions
  // is sorted already, so only the trimming is left to do.
  RelPtr reduce(Rel r) const {
    r.ta = ta::normalizeTA(std::move(r.ta));
    if (r.ta.eps.empty()) {
      r.ta = ta::trimTA(std::move(r.ta));
      return std::make_shared<const Rel>(std::move(r));
    }
    return std::make_shared<const Rel>(minimizeRRn(std::move(r)));
  }

  static Info sizeOf(const ta::TA<rrn::TupleSymbol<F>, StateId>& a) {
    auto qs = ta::states(a);
    util::sortUnique(qs);
    return Size(static_cast<Int>(qs.size()), static_cast<Int>(a.trans.size()), static_cast<Int>(a.eps.size()));
  }

  static NodeResult truth(bool value) {
    if (value) return {IAnd({}), nullaryTruePtr<F, S>(), {}, {}};
    return {IOr({}), nullaryFalsePtr<F, S>(), {}, {}};
  }

  template <class List>
  std::vector<Result> operands(State& d, Log& log, const SigKey<F, S>& key, const List& fs,
                               std::vector<Int>& steps) const {
    std::vector<Result> out;
    out.reserve(fs.size());
    for (const Formula& g : fs) {
      out.push_back(compileFormula(d, log, key, g));
      steps.push_back(out.back().step);
    }
    return out;
  }

  // The operands aligned onto the union of their variables (alignVars). A
  // language-only compiler takes operands that all have the same variables
  // as they are stored, over the union of their signatures: the alignment
  // would only renumber them.
  std::pair<std::vector<Rel>, VarSet> align(const std::vector<Result>& ops) const {
    if (!languageOnly_ || ops.empty() ||
        !std::all_of(ops.begin(), ops.end(), [&](const Result& r) { return r.vars == ops.front().vars; }))
      return alignVars(ops);
    Sig sigma;
    for (const Result& op : ops)
      sigma.insert(sigma.end(), op.relation->signature.begin(), op.relation->signature.end());
    sigma = util::nubSorted(std::move(sigma));
    std::vector<Rel> out;
    out.reserve(ops.size());
    for (const Result& op : ops) {
      out.push_back(Rel{op.relation->arity, sigma, op.relation->ta});
    }
    return {std::move(out), ops.front().vars};
  }

  // The operands aligned onto the union of their variables and folded from the
  // left with op, each intermediate result renumbered under its state order.
  template <class List, class Op>
  NodeResult combine(State& d, Log& log, const SigKey<F, S>& key, const List& fs, Op op,
                     Inference (*inference)(std::vector<Int>)) const {
    std::vector<Int> steps;
    const std::vector<Result> ops = operands(d, log, key, fs, steps);
    auto [aligned, vars] = align(ops);
    Rel acc = std::move(aligned[0]);
    for (std::size_t i = 1; i < aligned.size(); ++i) {
      auto r = op(acc, aligned[i]);
      acc = Rel{r.arity, std::move(r.signature), ta::renumberStates(r.ta)};
    }
    return {inference(std::move(steps)), nullptr, std::move(acc), std::move(vars)};
  }

  template <class List>
  NodeResult conjunction(State& d, Log& log, const SigKey<F, S>& key, const List& fs) const {
    if (languageOnly_)
      return combine(
          d, log, key, fs,
          [&](const Rel& a, const Rel& b) {
            return rrn::rrnLiftBinary([&](const auto& x, const auto& y) { return ta::productiveProductTA(x, y); }, a,
                                      b);
          },
          IAnd);
    return combine(
        d, log, key, fs, [&](const Rel& a, const Rel& b) { return rrn::rrnIntersect(a, b); }, IAnd);
  }

  // The automaton of combine with rrnUnion, built in one step: folding would
  // copy the growing union once per operand. A language-only compiler merges
  // a large union by bisimulation: nested disjunctions (chains of
  // implications) would otherwise store ever larger copies of their operands,
  // one per level.
  template <class List>
  NodeResult disjunction(State& d, Log& log, const SigKey<F, S>& key, const List& fs) const {
    std::vector<Int> steps;
    const std::vector<Result> ops = operands(d, log, key, fs, steps);
    auto [aligned, vars] = alignVars(ops);
    if (aligned.size() == 1) return {IOr(std::move(steps)), nullptr, std::move(aligned[0]), std::move(vars)};
    std::vector<const Rel*> parts;
    parts.reserve(aligned.size());
    for (const Rel& a : aligned) parts.push_back(&a);
    return {IOr(std::move(steps)), nullptr, merged(rrn::rrnUnionRenumbered(parts)), std::move(vars)};
  }

  // The free variables of an extension's body are bound outside it and range
  // over the outer signature: every track loses the fresh constants (the
  // leading entries of the extended signature), and the result lives over the
  // outer signature like every other operand there. A closed body is a truth
  // value and keeps its automaton.
  NodeResult restrictToOuter(NodeResult n, const Sig& outer, const Sig& extended) const {
    const std::size_t fresh = extended.size() - outer.size();
    Rel r = n.finished ? *n.finished : std::move(n.raw);
    n.finished = nullptr;
    r.signature = outer;
    if (fresh > 0 && r.arity > 0) {
      const auto isFresh = [&](const F& x) {
        for (std::size_t i = 0; i < fresh; ++i)
          if (util::equivalent(x, extended[i].symbol)) return true;
        return false;
      };
      std::erase_if(r.ta.trans, [&](const auto& t) {
        return std::any_of(t.symbol.begin(), t.symbol.end(), [&](const auto& e) { return e && isFresh(*e); });
      });
    }
    n.raw = std::move(r);
    return n;
  }

  // From this many transitions on, a language-only compiler merges the
  // operands of a difference by bisimulation; below it, merging costs more
  // than it saves.
  static constexpr std::size_t kMergeFrom = 64;

  // r merged by bisimulation, when the compiler is language-only and r large.
  Rel merged(Rel r) const {
    if (languageOnly_ && r.ta.trans.size() >= kMergeFrom) r.ta = ta::bisimulationQuotient(r.ta);
    return r;
  }

  // a minus b, renumbered by (state, macro state).
  Rel minus(const Rel& a, const Rel& b) const {
    if (languageOnly_ && (a.ta.trans.size() >= kMergeFrom || b.ta.trans.size() >= kMergeFrom))
      return rrn::rrnDifferenceNumbered(merged(a), merged(b));
    return rrn::rrnDifferenceNumbered(a, b);
  }

  NodeResult negation(State& d, Log& log, const SigKey<F, S>& key, const Formula& g) const {
    const Result a = compileFormula(d, log, key, g);
    const Rel u = universeRRn(a.relation->signature, a.relation->arity);
    return {INot(a.step), nullptr, minus(u, *a.relation), a.vars};
  }

  // FAnd [x, FNot g]: x minus g; the step of FNot g is logged without sizes
  // and its relation deferred.
  NodeResult difference(State& d, Log& log, const SigKey<F, S>& key, const Formula& x, const Formula& notG) const {
    const Result rx = compileFormula(d, log, key, x);
    const Result rg = compileFormula(d, log, key, notG.body());
    Int kn;
    if (const Result* hit = d.formulaCache.find(key, notG)) {
      kn = hit->step;
    } else {
      kn = d.nextStep;
      if (!languageOnly_) log.push_back(ProofStep{kn, INot(rg.step), notG, {}});
      d.nextStep = kn + 1;
      d.formulaCache.insert(key, notG, Result{kn, nullptr, rg.vars});
    }
    auto [aligned, vars] = align(std::vector<Result>{rx, rg});
    if (aligned.size() != 2) util::fatal("src/Formula/Automata:216:13-43: Non-exhaustive patterns in ([r1', r2'], vs)");
    return {IAnd({rx.step, kn}), nullptr, minus(aligned[0], aligned[1]), std::move(vars)};
  }

  NodeResult exists(State& d, Log& log, const SigKey<F, S>& key, const Formula& g) const {
    const Result a = compileFormula(d, log, key, g);
    VarSet vars;
    for (Int v : a.vars)
      if (v != 0) vars.insert(vars.end(), v - 1);
    if (a.vars.empty() || *a.vars.begin() != 0) return {IExists(a.step), a.relation, {}, std::move(vars)};
    std::vector<Int> tracks;
    for (Int i = 1; i < a.relation->arity; ++i) tracks.push_back(i);
    return {IExists(a.step), nullptr, rrn::project(tracks, *a.relation), std::move(vars)};
  }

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

template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::compileFormula(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const
    -> Result {
  if (const Result* hit = d.formulaCache.find(key, f); hit && hit->relation) return *hit;
  settle(d, log, key, f);
  return *d.formulaCache.find(key, f);
}

template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::compileNode(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const
    -> NodeResult {
  using T = Formula::Tag;
  switch (f.tag()) {
    case T::FRR1: {
      const auto rc = relations(*key.sig);
      return {IRR1(f.a(), f.x()), rc.compileRR1(d, f.a()), {}, VarSet{f.x()}};
    }
    case T::FRR2: {
      const Int x = f.x(), y = f.y();
      const auto rc = relations(*key.sig);
      if (x == y) {
        const RelPtr r = rc.compileRR2(d, f.r());
        return {IRR2(f.r(), x, y), nullptr, rrn::subst({0, 0}, *r), VarSet{x}};
      }
      const RelPtr r = rc.compileRR2(d, x > y ? R2Inv(f.r()) : f.r());
      return {IRR2(f.r(), x, y), r, {}, VarSet{x, y}};
    }
    case T::FAnd: {
      const auto fs = f.list();
      if (fs.empty()) return truth(true);
      if (fs.size() == 2 && fs[1].tag() == T::FNot) return difference(d, log, key, fs[0], fs[1]);
      return conjunction(d, log, key, fs);
    }
    case T::FOr: {
      const auto fs = f.list();
      if (fs.empty()) return truth(false);
      return disjunction(d, log, key, fs);
    }
    case T::FNot: return negation(d, log, key, f.body());
    case T::FExists: return exists(d, log, key, f.body());
    case T::FForall: return compileNode(d, log, key, FNot(FExists(FNot(f.body()))));
    case T::FTrue: return truth(true);
    case T::FFalse: return truth(false);
    case T::FExtendSig: {
      // A chain of extensions is one extension by all of their constants.
      Formula g = f;
      std::vector<Int> counts;
      while (g.tag() == T::FExtendSig) {
        counts.push_back(g.count());
        g = g.body();
      }
      const Sig extended = addFreshConstantsChain(*key.sig, counts, *supply_);
      const SigKey<F, S> inner(extended);
      return restrictToOuter(compileNode(d, log, inner, g), *key.sig, extended);
    }
    case T::FRestrict: break;
  }
  util::fatal(
      "mkFormula: expected formula without restrictions (FRestrict)\n"
      "CallStack (from HasCallStack):\n"
      "  error, called at src/Formula/Automata:245:24 in tarnlib-1.1-inplace:Formula.Automata");
}

// ---------------------------------------------------------------- as computations

// (recordSizes, signature, supply, systems) -> (formula -> M computation
// of its CompiledFormula under that signature). The arguments are copied.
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

// ---------------------------------------------------------------- the decision

// The decision of a closed formula f for the compiler's systems over its
// signature: decideNormalForm(compiler, supply, decisionForm(f)).
//
// With the compiler's closedParts set, a closed formula is decided part by
// part (ClosedParts), all parts in one compiler state, so that a relation
// that several parts use is built once; decideClosedParts does it for parts
// taken apart already. With sharedRelations set, the relations are first
// brought to one spelling each (canonicalRelations). Both keep every answer.
// Without them:
//
// Leading negations of the normal form invert the answer, a leading signature
// extension is entered by extending the signature the rest is compiled under
// (the formula is closed, so nothing outside it is widened), and the
// existential quantifiers below them are stripped: their variables become the
// free variables of the body, which holds when its automaton accepts some
// tuple; a body FAnd [x, FNot g] holds when x is not included in g, which is
// decided without building the difference. A fresh compiler state is used for
// every call.
//
// A part whose value the shortcuts know (Differs parts, asked with the number
// of fresh constants in force) takes that value and is not compiled. With an
// order, the operands of an And or Or part that the shortcuts may settle
// (through negations and extensions) are asked before any operand is
// compiled, and the order is learned from the operands that compiled some
// part only. A caller gives shortcuts only over a signature whose contexts
// can be built (RelationCompiler::contextsFit): otherwise the stop that
// compiling reaches at once must be reached whatever they know.
template <class F, class S, class V>
bool decideClosedParts(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply,
                       const ClosedParts& parts, OperandOrder* order = nullptr,
                       const PartShortcuts* shortcuts = nullptr) {
  using K = ClosedPart::Kind;
  using Clock = std::chrono::steady_clock;
  auto data = emptyData<F, S>();
  Log log;
  // The signatures in force, each once; keys point into them.
  std::deque<Signature<F, S>> sigs;
  std::deque<SigKey<F, S>> keys;
  sigs.push_back(compiler.signature());
  keys.emplace_back(sigs.back());
  const auto extended = [&](std::size_t sig, const std::vector<Int>& counts) {
    Signature<F, S> s = addFreshConstantsChain(sigs[sig], counts, supply);
    for (std::size_t k = 0; k < sigs.size(); ++k)
      if (sigs[k] == s) return k;
    sigs.push_back(std::move(s));
    keys.emplace_back(sigs.back());
    return sigs.size() - 1;
  };
  // A part that recurs is settled once per signature. The walk keeps its
  // pending parts on a heap stack: parts may nest as deeply as they recur.
  boost::unordered_flat_map<std::pair<std::size_t, std::size_t>, bool> settled;
  // The parts compiled so far.
  std::uint64_t compiled = 0;
  struct Frame {
    std::size_t part, sig, next;
    // And, Or: the positions of the operands in the order tried (empty: as
    // written), and when the one being tried was started, with the count of
    // parts compiled then.
    std::vector<std::size_t> order = {};
    Clock::time_point started = {};
    std::uint64_t compiledBefore = 0;
  };
  const auto operandAt = [](const Frame& fr, const ClosedPart& p) {
    return p.operands[fr.order.empty() ? fr.next : fr.order[fr.next]];
  };
  const auto operandCount = [](const Frame& fr, const ClosedPart& p) {
    return fr.order.empty() ? p.operands.size() : fr.order.size();
  };
  // The value that the shortcuts give part under signature sig, through its
  // negations and extensions, where they may give it the value settling;
  // nullopt when they may not, or do not know it.
  const auto known = [&](std::size_t operand, std::size_t sig, bool settling) -> std::optional<bool> {
    bool negated = false;
    std::size_t part = operand;
    for (; parts.part(part).kind != K::Differs; part = parts.part(part).operands[0]) {
      if (parts.part(part).kind == K::Not)
        negated = !negated;
      else if (parts.part(part).kind != K::Extend)
        return std::nullopt;
    }
    if (!shortcuts->mayGive(part, settling != negated)) return std::nullopt;
    for (std::size_t q = operand; q != part; q = parts.part(q).operands[0])
      if (parts.part(q).kind == K::Extend) sig = extended(sig, parts.part(q).counts);
    const std::optional<bool> v = shortcuts->value(part, keys[sig].sig->size() - sigs.front().size());
    if (!v) return std::nullopt;
    return *v != negated;
  };
  std::vector<Frame> stack;
  stack.push_back({parts.root(), 0, 0});
  std::optional<bool> done;  // the value of the part on top, once known
  while (true) {
    if (done) {
      const std::size_t part = stack.back().part, sig = stack.back().sig;
      stack.pop_back();
      settled.emplace(std::pair(part, sig), *done);
      if (stack.empty()) return *done;
      const bool v = *done;
      done.reset();
      Frame& fr = stack.back();
      const ClosedPart& p = parts.part(fr.part);
      switch (p.kind) {
        case K::Not: done = !v; break;
        case K::And:
        case K::Or: {
          const bool settles = v == (p.kind == K::Or);
          // An operand that compiled nothing (the shortcuts knew it, or it was
          // settled before) is not measured: a shortcut's time and settles
          // taken for an automaton's would put an operand that is costly to
          // compile in front wherever the shortcut does not know it.
          if (!fr.order.empty() && compiled != fr.compiledBefore) {
            const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - fr.started);
            order->record(fr.part, fr.order[fr.next], static_cast<std::uint64_t>(nanos.count()), settles);
          }
          if (settles || ++fr.next == operandCount(fr, p)) done = v;
          break;
        }
        default: done = v; break;  // Extend
      }
      if (!done) {
        if (!fr.order.empty()) {
          fr.started = Clock::now();
          fr.compiledBefore = compiled;
        }
        const std::size_t next = operandAt(fr, p);
        stack.push_back({next, fr.sig, 0});
      }
      continue;
    }
    Frame& fr = stack.back();
    if (auto it = settled.find(std::pair(fr.part, fr.sig)); it != settled.end()) {
      done = it->second;
      continue;
    }
    const ClosedPart& p = parts.part(fr.part);
    const SigKey<F, S>& key = keys[fr.sig];
    switch (p.kind) {
      case K::Truth: done = p.value; break;
      case K::Inhabited:
        done = std::any_of(key.sig->begin(), key.sig->end(), [](const auto& d) { return d.argSorts.empty(); });
        break;
      case K::Holds:
        ++compiled;
        done = !ta::isEmptyTA(compiler.compileFormula(data, log, key, p.body).relation->ta);
        break;
      case K::Differs: {
        // Every extension adds fresh constants only.
        const std::optional<bool> known =
            shortcuts ? shortcuts->value(fr.part, key.sig->size() - sigs.front().size()) : std::nullopt;
        if (!known) ++compiled;
        done = known.has_value() ? *known : !compiler.differenceIsEmpty(data, log, key, p.body, p.other);
        break;
      }
      case K::Not:
      case K::And:
      case K::Or: {
        if (p.operands.empty()) {
          done = p.kind == K::And;
          break;
        }
        if (order && p.kind != K::Not && p.operands.size() > 1) {
          order->order(fr.part, fr.order);
          if (shortcuts) {
            // The operands that the shortcuts may settle cost no automaton
            // where they do: they are asked first, one that settles the part
            // settles it, and those known otherwise are left out.
            const bool settling = p.kind == K::Or;
            std::size_t kept = 0;
            for (const std::size_t position : fr.order) {
              const std::optional<bool> v = known(p.operands[position], fr.sig, settling);
              if (!v) {
                fr.order[kept++] = position;
              } else if (*v == settling) {
                done = settling;
                break;
              }
            }
            if (!done && kept == 0) done = !settling;
            if (done) break;
            fr.order.resize(kept);
          }
          fr.started = Clock::now();
          fr.compiledBefore = compiled;
        }
        const std::size_t first = operandAt(fr, p);
        stack.push_back({first, fr.sig, 0});  // invalidates fr
        break;
      }
      case K::Extend: {
        const std::size_t s = extended(fr.sig, p.counts);
        stack.push_back({p.operands[0], s, 0});  // invalidates fr
        break;
      }
    }
  }
}

template <class F, class S, class V>
bool decideNormalForm(const FormulaCompiler<F, S, V>& compiler, const ConstantSupply<F, S>& supply, Formula f) {
  if (!isClosed(f)) util::fatal("decision: the formula is not closed");
  if (compiler.sharedRelations()) {
    f = canonicalRelations(f);
    if (compiler.joinsAsTransducers()) f = joinsAsTransducers(f);
  }
  if (compiler.closedParts()) return decideClosedParts(compiler, supply, ClosedParts(f), nullptr);
  bool negated = false;
  std::vector<Int> counts;
  while (true) {
    if (f.tag() == Formula::Tag::FNot) {
      negated = !negated;
    } else if (f.tag() == Formula::Tag::FExtendSig) {
      counts.push_back(f.count());
    } else {
      break;
    }
    f = f.body();
  }
  while (f.tag() == Formula::Tag::FExists) f = f.body();
  auto data = emptyData<F, S>();
  Log log;
  const Signature<F, S> sig = addFreshConstantsChain(compiler.signature(), counts, supply);
  const SigKey<F, S> key(sig);
  if (f.tag() == Formula::Tag::FAnd) {
    const auto fs = f.list();
    if (fs.size() == 2 && fs[1].tag() == Formula::Tag::FNot)
      return compiler.differenceIsEmpty(data, log, key, fs[0], fs[1].body()) == negated;
  }
  const auto compiled = compiler.compileFormula(data, log, key, f);
  return ta::isEmptyTA(compiled.relation->ta) == negated;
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
