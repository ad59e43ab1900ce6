// The bodies of FormulaCompiler/FormulaCompiler.hpp.
#pragma once

#include "FormulaCompiler/FormulaCompiler.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "FormulaCompiler/Passes.hpp"
#include "RRn/Difference.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Project.hpp"
#include "TA/Normalize.hpp"
#include "TA/Product.hpp"
#include "TA/ProductiveProduct.hpp"
#include "TA/Quotient.hpp"
#include "TA/Reachability.hpp"
#include "TA/Renumber.hpp"
#include "TA/Subset.hpp"
#include "TA/Union.hpp"
#include "Util/Error.hpp"
#include "Util/Set.hpp"

namespace tarn::formula {

// Builds the relation of all n-tuples of well-sorted terms over sig; negation subtracts from it,
// and alignVars pads with it. Arity 1 is built directly. A larger n multiplies the universe of n -
// 1 by the unary one, so n = 3 takes two products, each renumbered and minimised before the next.
// For n <= 0 it is the nullary relation that holds.
template <class F, class S>
Relation<F, S> universeRRn(const util::SortedSignature<F, S>& sig, Int n) {
  if (n <= 0) return nullaryTrue<F, S>();
  if (n == 1) {
    // States are the sorts, numbered in ascending sort order.
    const std::vector<S> sorts = util::signatureSorts(sig);
    // The binary search gives a sort's position, which is also its state, so the list must be
    // ascending and hold each sort that a declaration mentions.
    const auto number = [&](const S& s) -> StateId {
      return std::lower_bound(sorts.begin(), sorts.end(), s) - sorts.begin();
    };
    Relation<F, S> u;
    u.arity = 1;
    u.signature = sig;
    u.ta.finals.reserve(sorts.size());
    for (std::size_t i = 0; i < sorts.size(); ++i) u.ta.finals.push_back(static_cast<StateId>(i));
    u.ta.trans.reserve(sig.size());
    // One transition per symbol, from the states of its argument sorts to that of its result. With
    // sorts A, B as states 0, 1, a symbol f : A B -> B gives f(0, 1) -> 1. As each state is final,
    // a well-sorted term of any sort is accepted.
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

// Brings the operands to one variable set and one signature, so that track i means the same
// variable in each result. An operand lacking c of the variables is multiplied by the universe of
// arity c, which leaves those variables unconstrained, and its tracks are then permuted into
// ascending variable order. Results keep the order of ops.
template <class F, class S>
std::pair<std::vector<Relation<F, S>>, VarSet> alignVars(const std::vector<CompiledFormula<F, S>>& ops) {
  VarSet all;
  util::SortedSignature<F, S> sigma;
  for (const auto& op : ops) {
    all.insert(op.vars.begin(), op.vars.end());
    sigma.insert(sigma.end(), op.relation->signature.begin(), op.relation->signature.end());
  }
  // Fillers range over the joint signature, not the operand's own, so a missing variable may also
  // take terms built from the other operands' symbols.
  sigma = util::nubSorted(std::move(sigma));

  // Fillers by number of missing variables, each built when first needed.
  std::vector<std::optional<Relation<F, S>>> fillers;
  std::vector<Relation<F, S>> out;
  out.reserve(ops.size());
  std::vector<Int> missing, tracks;
  for (const auto& op : ops) {
    const VarSet& own = op.vars;
    missing.clear();
    // The set is walked in ascending order, which leaves missing sorted for the binary search
    // below.
    for (Int x : all)
      if (!own.contains(x)) missing.push_back(x);
    const std::size_t c = missing.size();
    if (fillers.size() <= c) fillers.resize(c + 1);
    if (!fillers[c]) fillers[c] = universeRRn(sigma, static_cast<Int>(c));

    // Own tracks first, then the fillers' (the j-th for the j-th missing
    // variable); the projection puts every variable at its place in the union.
    tracks.clear();
    const Int width = static_cast<Int>(own.size());
    // With all = {0, 1, 2} and own = {1}, missing is {0, 2} and width is 1. Variable 0 takes track
    // 1 + 0, variable 1 its own track 0, and variable 2 track 1 + 1, so tracks is {1, 0, 2}.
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

// Extends sig by the constants of several nested extensions at once, counts running from the
// outermost inwards; a count of 0 or less adds nothing. The result lists the innermost level's
// constants first and sig unchanged at the end. restrictToOuter relies on this layout: the
// constants added are exactly the leading entries.
template <class F, class S>
util::SortedSignature<F, S> addFreshConstantsChain(const util::SortedSignature<F, S>& sig,
                                                   const std::vector<Int>& counts, const ConstantSupply<F, S>& supply) {
  using Decl = util::SymbolDecl<F, S>;
  std::set<Decl> declared(sig.begin(), sig.end());
  // The position in each sequence carries over from level to level, so an inner level takes
  // constants beyond those of the outer ones.
  std::vector<Int> next(supply.size(), 0);
  std::vector<std::vector<Decl>> groups;  // one per level that adds constants
  for (const Int n : counts) {
    if (n <= 0) continue;
    std::vector<Decl> group;
    for (std::size_t k = 0; k < supply.size(); ++k) {
      const auto& seq = supply[k];
      Int taken = 0;
      Int& i = next[k];
      // Declarations already present are skipped without being counted. With counts {2, 1}, a
      // sequence c0, c1, c2, c3 and c0 already in sig, the first level takes c1 and c2, the second
      // c3, and the result begins c3, c1, c2. A sequence that runs out gives fewer than n.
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

// Entry point: rejects variables with a negative index, then makes the key for the outer signature
// once, for use by the whole compilation.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::compile(State& d, Log& log, const Formula& f) const -> Result {
  if (hasNegativeVar(f)) util::fatal(kNegativeVarText);
  const SigKey<F, S> key(*sig_);
  return compileFormula(d, log, key, f);
}

// Returns a result whose relation is present. A cache entry alone is not enough: difference files
// negations with a step number but a null relation, and settle fills these in. The second lookup
// relies on settle leaving a complete entry for f.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::compileFormula(State& d, Log& log, const SigKey<F, S>& key, const Formula& f) const
    -> Result {
  if (const Result* hit = d.formulaCache.find(key, f); hit && hit->relation) return *hit;
  settle(d, log, key, f);
  return *d.formulaCache.find(key, f);
}

// Compiles one node, reaching its operands through compileFormula. The result carries either a
// finished relation, shared as it is, or a raw one that the caller still has to reduce. Which
// operands are asked for here must agree with operandsOf; otherwise they are not cached beforehand
// and the recursion deepens with the formula.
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
      // Both places name one variable, so the two tracks are identified and a unary relation on
      // that variable remains.
      if (x == y) {
        const RelPtr r = rc.compileRR2(d, f.r());
        return {IRR2(f.r(), x, y), nullptr, rrn::subst({0, 0}, *r), VarSet{x}};
      }
      // Tracks follow ascending variable order. For x = 3, y = 1 track 0 belongs to variable 1, so
      // the inverse relation is compiled, while the inference still names the relation as written.
      const RelPtr r = rc.compileRR2(d, x > y ? R2Inv(f.r()) : f.r());
      return {IRR2(f.r(), x, y), r, {}, VarSet{x, y}};
    }
    case T::FAnd: {
      const auto fs = f.list();
      if (fs.empty()) return truth(true);
      // Only a negation in second place takes this route, which subtracts its body instead of
      // building a complement first.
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
    // The outer negation is compiled as this node itself, so the step is recorded under the
    // universal formula; the existential inside is cached as a formula of its own.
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
      // The body is compiled as a node, not through the cache: only its operands get entries under
      // the extended signature, and the result is filed under f and the outer one.
      return restrictToOuter(compileNode(d, log, inner, g), *key.sig, extended);
    }
    case T::FRestrict: break;
  }
  util::fatal(
      "mkFormula: expected formula without restrictions (FRestrict)\n"
      "CallStack (from HasCallStack):\n"
      "  error, called at src/Formula/Automata:245:24 in tarnlib-1.1-inplace:Formula.Automata");
}
// Decides whether x and not g has no solution by testing that x is included in g, so no difference
// automaton is built. When only languages matter and both have the same variables, their tracks
// already correspond and alignment is skipped.
template <class F, class S, class V>
bool FormulaCompiler<F, S, V>::differenceIsEmpty(State& d, Log& log, const SigKey<F, S>& key, const Formula& x,
                                                 const Formula& g) const {
  const Result rx = compileFormula(d, log, key, x);
  const Result rg = compileFormula(d, log, key, g);
  if (languageOnly_ && rx.vars == rg.vars) return ta::isSubsetTA(rx.relation->ta, rg.relation->ta);
  const auto [aligned, vars] = align(std::vector<Result>{rx, rg});
  return ta::isSubsetTA(aligned[0].ta, aligned[1].ta);
}

// Makes a relation compiler for one signature and passes on the current settings. It is made anew
// per call; the state d handed to its compile calls is what lasts between them.
template <class F, class S, class V>
RelationCompiler<F, S, V> FormulaCompiler<F, S, V>::relations(const Sig& sig) const {
  RelationCompiler<F, S, V> rc(sig, systems_);
  rc.setDerivedForms(forms_);
  rc.setLanguageOnly(languageOnly_);
  rc.setUsablePairs(usablePairs_);
  return rc;
}

// Fills the cache for root in postorder with a stack of its own, so that the nesting depth of the
// formula does not become call depth. A task is met twice: first it pushes the operands that lack
// a relation, then, with these done, it is compiled and finds them in the cache.
template <class F, class S, class V>
void FormulaCompiler<F, S, V>::settle(State& d, Log& log, const SigKey<F, S>& rootKey, const Formula& root) const {
  // Deques, because appending leaves references to earlier elements valid: tasks hold pointers to
  // keys, and keys to signatures.
  std::deque<Sig> sigs;  // extended signatures met on the way; keys point into them
  std::deque<SigKey<F, S>> keys;
  std::vector<Task> stack;
  stack.push_back({&rootKey, root, false});
  std::vector<Operand> ops;
  while (!stack.empty()) {
    // A copy, since pushing operands below may move the stack's elements.
    const Task t = stack.back();
    const Result* hit = d.formulaCache.find(*t.key, t.f);
    if (hit && hit->relation) {
      stack.pop_back();
      continue;
    }
    if (!t.expanded) {
      stack.back().expanded = true;
      ops.clear();
      // An entry without a relation is a negation that difference filed, so its body is the one
      // operand needed.
      if (hit)
        ops.emplace_back(t.key, t.f.body());
      else
        operandsOf(t.key, t.f, ops, sigs, keys);
      // Pushed in reverse, so the first operand is on top and compiled first; step numbers then
      // run through the operands from left to right.
      for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        const Result* h = d.formulaCache.find(*it->first, it->second);
        if (!h || !h->relation) stack.push_back({it->first, std::move(it->second), false});
      }
      continue;
    }
    stack.pop_back();
    if (hit) {
      // The entry keeps its step number, and just the complement is computed.
      force(d, log, *t.key, t.f, *hit);
    } else {
      Result r = lookupOrCompile(d, log, *t.key, t.f, recordSizes_);
      if (!r.relation) force(d, log, *t.key, t.f, r);
    }
  }
}

// Lists the formulas that compileNode will ask for, each with the signature it is compiled under.
// The cases mirror those of compileNode and have to change with them; leaves add nothing.
template <class F, class S, class V>
void FormulaCompiler<F, S, V>::operandsOf(const SigKey<F, S>* key, Formula f, std::vector<Operand>& ops,
                                          std::deque<Sig>& sigs, std::deque<SigKey<F, S>>& keys) const {
  using T = Formula::Tag;
  if (f.tag() == T::FExtendSig) {
    std::vector<Int> counts;
    while (f.tag() == T::FExtendSig) {
      counts.push_back(f.count());
      f = f.body();
    }
    // The same extension that compileNode computes, so the operands are filed under the signature
    // it will look them up with.
    sigs.push_back(addFreshConstantsChain(*key->sig, counts, *supply_));
    keys.emplace_back(sigs.back());
    key = &keys.back();
  }
  switch (f.tag()) {
    case T::FAnd: {
      const auto fs = f.list();
      if (fs.size() == 2 && fs[1].tag() == T::FNot) {
        ops.emplace_back(key, fs[0]);
        // The body and not the negation is listed, so the complement is not built merely for the
        // sake of the difference.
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

// Returns the entry for f, or compiles the node, records its step and files it. An entry found may
// still lack its relation, which settle then completes.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::lookupOrCompile(State& d, Log& log, const SigKey<F, S>& key, const Formula& f,
                                               bool sizes) const -> Result {
  if (const Result* hit = d.formulaCache.find(key, f)) return *hit;
  NodeResult n = compileNode(d, log, key, f);
  // Read after the node is compiled, as its operands may have taken numbers meanwhile; a step thus
  // comes after those it cites. A language-only compiler writes no log but counts steps all the
  // same.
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

// Gives a relation to a negation that has only a step. Step and variables stay as filed, nothing
// is logged and no number is used, since the step was recorded when difference met it.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::force(State& d, Log& log, const SigKey<F, S>& key, const Formula& f, Result entry) const
    -> Result {
  NodeResult n = negation(d, log, key, f.body());
  entry.relation = reduce(std::move(n.raw));
  return d.formulaCache.insert(key, f, std::move(entry));
}

// A normalised list without epsilon transitions is sorted already, so only
// the trimming is left to do.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::reduce(Rel r) const -> RelPtr {
  r.ta = ta::normalizeTA(std::move(r.ta));
  if (r.ta.eps.empty()) {
    r.ta = ta::trimTA(std::move(r.ta));
    return std::make_shared<const Rel>(std::move(r));
  }
  return std::make_shared<const Rel>(minimizeRRn(std::move(r)));
}

template <class F, class S, class V>
Info FormulaCompiler<F, S, V>::sizeOf(const ta::TA<rrn::TupleSymbol<F>, StateId>& a) {
  auto qs = ta::states(a);
  // The states are listed with repetitions, so duplicates go before counting.
  util::sortUnique(qs);
  return Size(static_cast<Int>(qs.size()), static_cast<Int>(a.trans.size()), static_cast<Int>(a.eps.size()));
}

template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::truth(bool value) -> NodeResult {
  if (value) return {IAnd({}), nullaryTruePtr<F, S>(), {}, {}};
  return {IOr({}), nullaryFalsePtr<F, S>(), {}, {}};
}

template <class F, class S, class V>
template <class List>
auto FormulaCompiler<F, S, V>::operands(State& d, Log& log, const SigKey<F, S>& key, const List& fs,
                                        std::vector<Int>& steps) const -> std::vector<Result> {
  std::vector<Result> out;
  out.reserve(fs.size());
  for (const Formula& g : fs) {
    out.push_back(compileFormula(d, log, key, g));
    steps.push_back(out.back().step);
  }
  return out;
}

// Skips the padding and projection of alignVars when only languages matter and all operands have
// the same variables. Their automata are then kept as they are, and only the signatures are
// widened to the joint one.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::align(const std::vector<Result>& ops) const -> std::pair<std::vector<Rel>, VarSet> {
  if (!languageOnly_ || ops.empty() ||
      !std::all_of(ops.begin(), ops.end(), [&](const Result& r) { return r.vars == ops.front().vars; }))
    return alignVars(ops);
  Sig sigma;
  for (const Result& op : ops) sigma.insert(sigma.end(), op.relation->signature.begin(), op.relation->signature.end());
  sigma = util::nubSorted(std::move(sigma));
  std::vector<Rel> out;
  out.reserve(ops.size());
  for (const Result& op : ops) {
    out.push_back(Rel{op.relation->arity, sigma, op.relation->ta});
  }
  return {std::move(out), ops.front().vars};
}

// Folds the aligned operands from the left, so a, b, c gives (a op b) op c. States are renumbered
// after each step to return to plain numbers. The list must not be empty, as the first operand
// starts the fold; compileNode answers empty connectives before.
template <class F, class S, class V>
template <class List, class Op>
auto FormulaCompiler<F, S, V>::combine(State& d, Log& log, const SigKey<F, S>& key, const List& fs, Op op,
                                       Inference (*inference)(std::vector<Int>)) const -> NodeResult {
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

template <class F, class S, class V>
template <class List>
auto FormulaCompiler<F, S, V>::conjunction(State& d, Log& log, const SigKey<F, S>& key, const List& fs) const
    -> NodeResult {
  if (languageOnly_)
    return combine(
        d, log, key, fs,
        [&](const Rel& a, const Rel& b) {
          return rrn::rrnLiftBinary([&](const auto& x, const auto& y) { return ta::productiveProductTA(x, y); }, a, b);
        },
        IAnd);
  return combine(
      d, log, key, fs, [&](const Rel& a, const Rel& b) { return rrn::rrnIntersect(a, b); }, IAnd);
}

// Built in one step: folding would copy the growing union once per operand.
// A language-only compiler merges a large union by bisimulation: nested
// disjunctions (chains of implications) would otherwise store ever larger
// copies of their operands, one per level.
template <class F, class S, class V>
template <class List>
auto FormulaCompiler<F, S, V>::disjunction(State& d, Log& log, const SigKey<F, S>& key, const List& fs) const
    -> NodeResult {
  std::vector<Int> steps;
  const std::vector<Result> ops = operands(d, log, key, fs, steps);
  auto [aligned, vars] = alignVars(ops);
  if (aligned.size() == 1) return {IOr(std::move(steps)), nullptr, std::move(aligned[0]), std::move(vars)};
  // These point into aligned, which has to stay unchanged until the union is built.
  std::vector<const Rel*> parts;
  parts.reserve(aligned.size());
  for (const Rel& a : aligned) parts.push_back(&a);
  return {IOr(std::move(steps)), nullptr, merged(rrn::rrnUnionRenumbered(parts)), std::move(vars)};
}

// Brings a body compiled over the extended signature back to the outer one. Variables bound inside
// have already ranged over the fresh constants; those still free must not, so transitions that
// read a fresh constant on some track are removed.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::restrictToOuter(NodeResult n, const Sig& outer, const Sig& extended) const
    -> NodeResult {
  const std::size_t fresh = extended.size() - outer.size();
  // A finished relation is shared and constant, so it is copied before being changed; the result
  // goes back as raw and is reduced again by the caller.
  Rel r = n.finished ? *n.finished : std::move(n.raw);
  n.finished = nullptr;
  // Needed even if no transition goes: negation takes its universe from the relation's own
  // signature, and the extended one would let the fresh constants back in.
  r.signature = outer;
  if (fresh > 0 && r.arity > 0) {
    const auto isFresh = [&](const F& x) {
      for (std::size_t i = 0; i < fresh; ++i)
        if (util::equivalent(x, extended[i].symbol)) return true;
      return false;
    };
    // A track may be blank in a tuple symbol where its term has no position, hence the test of e
    // before its symbol is compared.
    std::erase_if(r.ta.trans, [&](const auto& t) {
      return std::any_of(t.symbol.begin(), t.symbol.end(), [&](const auto& e) { return e && isFresh(*e); });
    });
  }
  n.raw = std::move(r);
  return n;
}

template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::merged(Rel r) const -> Rel {
  if (languageOnly_ && r.ta.trans.size() >= kMergeFrom) r.ta = ta::bisimulationQuotient(r.ta);
  return r;
}

// Subtracts b from a. If either reaches kMergeFrom transitions, both go through merged, which
// changes only those that are large enough themselves.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::minus(const Rel& a, const Rel& b) const -> Rel {
  if (languageOnly_ && (a.ta.trans.size() >= kMergeFrom || b.ta.trans.size() >= kMergeFrom))
    return rrn::rrnDifferenceNumbered(merged(a), merged(b));
  return rrn::rrnDifferenceNumbered(a, b);
}

// Takes the complement within all tuples of the operand's arity over its signature. For a closed
// operand the arity is 0 and the universe is the true nullary relation, so this flips the truth
// value.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::negation(State& d, Log& log, const SigKey<F, S>& key, const Formula& g) const
    -> NodeResult {
  const Result a = compileFormula(d, log, key, g);
  const Rel u = universeRRn(a.relation->signature, a.relation->arity);
  return {INot(a.step), nullptr, minus(u, *a.relation), a.vars};
}

// Compiles x and not g as x minus g. The conjunction's inference must still cite a step for the
// negation, so one is numbered and filed without a relation. If nothing was cached and x ends at
// step 4 and g at 5, the negation becomes 6 and the conjunction 7.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::difference(State& d, Log& log, const SigKey<F, S>& key, const Formula& x,
                                          const Formula& notG) const -> NodeResult {
  const Result rx = compileFormula(d, log, key, x);
  const Result rg = compileFormula(d, log, key, notG.body());
  Int kn;
  if (const Result* hit = d.formulaCache.find(key, notG)) {
    kn = hit->step;
  } else {
    kn = d.nextStep;
    if (!languageOnly_) log.push_back(ProofStep{kn, INot(rg.step), notG, {}});
    d.nextStep = kn + 1;
    // The null relation marks work put off: it is computed through force if the negation is later
    // asked for by itself.
    d.formulaCache.insert(key, notG, Result{kn, nullptr, rg.vars});
  }
  auto [aligned, vars] = align(std::vector<Result>{rx, rg});
  if (aligned.size() != 2) util::fatal("src/Formula/Automata:216:13-43: Non-exhaustive patterns in ([r1', r2'], vs)");
  return {IAnd({rx.step, kn}), nullptr, minus(aligned[0], aligned[1]), std::move(vars)};
}

// Removes variable 0, which this quantifier binds, and lowers the other indices by one. With
// variables {0, 2, 3} the result has {1, 2} and keeps tracks 1 and 2 of the operand.
template <class F, class S, class V>
auto FormulaCompiler<F, S, V>::exists(State& d, Log& log, const SigKey<F, S>& key, const Formula& g) const
    -> NodeResult {
  const Result a = compileFormula(d, log, key, g);
  VarSet vars;
  for (Int v : a.vars)
    if (v != 0) vars.insert(vars.end(), v - 1);
  // The body does not mention the bound variable, so its relation is shared unchanged and only the
  // indices shift.
  if (a.vars.empty() || *a.vars.begin() != 0) return {IExists(a.step), a.relation, {}, std::move(vars)};
  // Ascending order puts variable 0 on track 0, so keeping the tracks from 1 on drops just that
  // one. If it was the sole variable, no track remains and the result is nullary.
  std::vector<Int> tracks;
  for (Int i = 1; i < a.relation->arity; ++i) tracks.push_back(i);
  return {IExists(a.step), nullptr, rrn::project(tracks, *a.relation), std::move(vars)};
}

}  // namespace tarn::formula
