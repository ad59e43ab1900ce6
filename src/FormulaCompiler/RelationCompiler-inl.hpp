// The bodies of FormulaCompiler/RelationCompiler.hpp.
#pragma once

#include "FormulaCompiler/RelationCompiler.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "GTT/Compose.hpp"
#include "GTT/RootStep.hpp"
#include "GTT/Trancl.hpp"
#include "GTT/Transform.hpp"
#include "RRn/Compose.hpp"
#include "RRn/Difference.hpp"
#include "RRn/GTT.hpp"
#include "RRn/Internal.hpp"
#include "RRn/Lift.hpp"
#include "RRn/Parallel.hpp"
#include "RRn/Project.hpp"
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
#include "Util/Error.hpp"
#include "Util/Set.hpp"

namespace tarn::formula {

// ---------------------------------------------------------------- shared helpers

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

template <class F>
rrn::TupleSymbol<F> swapTracks(const rrn::TupleSymbol<F>& s) {
  if (s.size() != 2) util::fatal("src/Formula/Automata:146:44-60|lambda: Non-exhaustive patterns in lambda");
  return rrn::TupleSymbol<F>{s[1], s[0]};
}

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

// ---------------------------------------------------------------- the entries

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
bool RelationCompiler<F, S, V>::contextsFit(const Sig& sig) {
  using Lifted = rrn::LiftedState<rrn::PaddedPairState<StateId, StateId>>;
  const std::size_t flags = rrn::mostContextStates();
  return std::all_of(sig.begin(), sig.end(), [&](const auto& d) {
    return util::addressSpaceFits(rrn::contextRowBytes(flags, d.argSorts.size(), sizeof(Lifted)));
  });
}

// ---------------------------------------------------------------- requests

template <class F, class S, class V>
bool RelationCompiler<F, S, V>::cached(const State& d, Kind kind, const detail::Node* n) const {
  switch (kind) {
    case Kind::Gtt: return d.gttCache.findNode(key_, n) != nullptr;
    case Kind::RR1: return d.rr1Cache.findNode(key_, n) != nullptr;
    case Kind::RR2: return d.rr2Cache.findNode(key_, n) != nullptr;
  }
  return false;
}

// The derived form of n (derivedForm): looked up in the derived forms, or
// made and kept in made for as long as the run needs it.
template <class F, class S, class V>
const detail::Node* RelationCompiler<F, S, V>::derived(const detail::Node* n, std::vector<detail::Ref>* made) const {
  if (forms_ != nullptr)
    if (const detail::Node* f = forms_->of(n)) return f;
  detail::Ref f = derivedForm(n);
  const detail::Node* out = f.get();
  if (made != nullptr) made->push_back(std::move(f));
  return out;
}

template <class F, class S, class V>
const detail::Node* RelationCompiler<F, S, V>::kid(const detail::Node* n, std::size_t i) {
  return n->kids[i].get();
}

template <class F, class S, class V>
bool RelationCompiler<F, S, V>::oneSort() const {
  for (const auto& d : *sig_) {
    if (!util::equivalent(d.resultSort, sig_->front().resultSort)) return false;
    for (const S& a : d.argSorts)
      if (!util::equivalent(a, sig_->front().resultSort)) return false;
  }
  return true;
}

template <class F, class S, class V>
const detail::Node* RelationCompiler<F, S, V>::termsNode() {
  static const RR1_rel terms = R1Terms();
  return terms.node();
}

// The requests that the case of r makes, in the order it makes them.
template <class F, class S, class V>
template <class Push>
void RelationCompiler<F, S, V>::operands(const Request& r, std::vector<detail::Ref>& made, Push&& push) const {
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
template <class F, class S, class V>
std::vector<const detail::Node*> RelationCompiler<F, S, V>::unionOperands(const detail::Node* n) {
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

template <class F, class S, class V>
void RelationCompiler<F, S, V>::run(State& d, Request root) const {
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
template <class F, class S, class V>
void RelationCompiler<F, S, V>::build(State& d, const Request& r, std::vector<detail::Ref>& made) const {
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

// ---------------------------------------------------------------- operand values

// The stored value of an operand that the run has settled (compiled first
// when it has not, which only a case outside a run meets).
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::gttOf(State& d, const detail::Node* n) const -> GttPtr {
  if (const GttPtr* hit = d.gttCache.findNode(key_, n)) return *hit;
  run(d, Request{Kind::Gtt, n});
  return *d.gttCache.findNode(key_, n);
}
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::rr1Of(State& d, const detail::Node* n) const -> RelPtr {
  if (const RelPtr* hit = d.rr1Cache.findNode(key_, n)) return *hit;
  run(d, Request{Kind::RR1, n});
  return *d.rr1Cache.findNode(key_, n);
}
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::rr2Of(State& d, const detail::Node* n) const -> RelPtr {
  if (const RelPtr* hit = d.rr2Cache.findNode(key_, n)) return *hit;
  run(d, Request{Kind::RR2, n});
  return *d.rr2Cache.findNode(key_, n);
}

// The operand values of the cases, by the operand's position.
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::gttKid(State& d, const GTT_rel& e, std::size_t i) const -> GttPtr {
  return gttOf(d, kid(e.node(), i));
}
template <class F, class S, class V>
template <class E>
auto RelationCompiler<F, S, V>::rr1Kid(State& d, const E& e, std::size_t i) const -> RelPtr {
  return rr1Of(d, kid(e.node(), i));
}
template <class F, class S, class V>
template <class E>
auto RelationCompiler<F, S, V>::rr2Kid(State& d, const E& e, std::size_t i) const -> RelPtr {
  return rr2Of(d, kid(e.node(), i));
}

// ---------------------------------------------------------------- finishing steps

// Both sides normalised, then trimmed; not renumbered.
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::finishGTT(Gtt g) const -> GttPtr {
  g.leftTA = ta::normalizeTA(std::move(g.leftTA));
  g.rightTA = ta::normalizeTA(std::move(g.rightTA));
  return std::make_shared<const Gtt>(gtt::trimGTT(g));
}

// Normalised, then reduced; with epsilon transitions the reduction sorts
// what the normalisation would.
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::finishedRR2(Rel r) const -> Rel {
  if (r.ta.eps.empty()) r.ta = ta::normalizeTA(std::move(r.ta));
  return minimizeRRn(std::move(r));
}
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::finishRR2(Rel r) const -> RelPtr {
  return std::make_shared<const Rel>(finishedRR2(std::move(r)));
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::finishRR1(Rel r) const -> RelPtr {
  if (r.ta.eps.empty()) r.ta = ta::normalizeTA(std::move(r.ta));
  r.ta = ta::renumberStates(r.ta);
  return std::make_shared<const Rel>(minimizeRRn(std::move(r)));
}

template <class F, class S, class V>
template <class Q>
auto RelationCompiler<F, S, V>::renumbered(const rrn::RRn<F, S, Q>& r) -> Rel {
  Rel out;
  out.arity = r.arity;
  out.signature = r.signature;
  out.ta = ta::renumberStates(r.ta);
  return out;
}

template <class F, class S, class V>
auto RelationCompiler<F, S, V>::rules(const std::vector<Trs>& refs) const -> std::vector<Rule> {
  return selectTrs(systems_, refs);
}

// ---------------------------------------------------------------- transducers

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

// ---------------------------------------------------------------- unary relations

// Every well-sorted ground term: one state per sort, one transition per
// declaration, every sort final.
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::allTerms() const -> Rel {
  ta::TA<F, S> a;
  a.finals = util::signatureSorts(*sig_);
  a.trans.reserve(sig_->size());
  for (const auto& decl : *sig_) a.trans.push_back({decl.symbol, decl.argSorts, decl.resultSort});
  Rel out;
  out.arity = 1;
  out.signature = *sig_;
  out.ta = ta::mapTA([](const F& f) { return rrn::rr1Symbol(f); }, [](StateId q) { return q; }, ta::renumberStates(a));
  return out;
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

// ---------------------------------------------------------------- binary relations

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

// R2GTT g p e: the root pairs of g's transducer in contexts, restricted to
// pairs of terms of the signature. A symbol of large arity makes the
// contexts' tables too large to build, which stops the run at once
// (contextsFit).
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::lifted(State& d, const RR2_rel& e) const -> RelPtr {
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
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::intersection(const Rel& a, const Rel& b) const -> Rel {
  if (!usablePairs_) return renumbered(rrn::rrnIntersect(a, b));
  return renumbered(
      rrn::rrnLiftBinary([](const auto& x, const auto& y) { return ta::productiveProductTA(x, y); }, a, b));
}

// R2Comp r s: the triples (x, y, z) with (x, y) in r and (y, z) in s,
// without their middle track: one product over the middle track, finished
// as it is built, or the cylinders, which give the same automaton.
template <class F, class S, class V>
auto RelationCompiler<F, S, V>::composition(State& d, const RR2_rel& e) const -> RelPtr {
  const RelPtr rr = rr2Kid(d, e, 0);
  const RelPtr t = rr1Of(d, termsNode());
  const RelPtr rs = rr2Kid(d, e, 1);
  if (!cylinders_ && rrn::rrnComposable(*rr, *t, *rs))
    return std::make_shared<const Rel>(rrn::rrnCompose(*rr, *t, *rs));
  return std::make_shared<const Rel>(composeByCylinders(*rr, *t, *rs));
}

}  // namespace tarn::formula
