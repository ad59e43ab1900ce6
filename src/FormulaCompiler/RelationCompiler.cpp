// The relation compiler's parts that no symbol type shapes: the stop for a
// bad system reference and the derived forms. Its instantiation over the
// decision's symbols is built in RelationCompiler{GTT,RR1,RR2}-instances.cpp.
#include "FormulaCompiler/RelationCompiler.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>

#include "Util/Error.hpp"

namespace tarn::formula {

// Rewrites derived relation expressions one level at a time into simpler ones, and gathers the
// results for a whole formula. definitionOf unfolds a binary form, derivedForm extends that to the
// transducer and unary kinds and answers null where there is nothing to unfold, and DerivedForms
// applies it until no new node turns up. A definition may itself hold derived forms, so one call
// does not reach primitives.
void trsIndexOutOfBounds(Int index, Int count) {
  util::fatal("TRS index " + std::to_string(index) + " out of bounds (0..<" + std::to_string(count) +
              ")\nCallStack (from HasCallStack):\n"
              "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
}

RR2_rel definitionOf(const RR2_rel& e) {
  using T = RR2_rel::Tag;
  switch (e.tag()) {
    case T::R2Eq: return R2Diag(R1Terms());
    case T::R2Reflc: return R2Union(e.r(), R2Eq());
    case T::R2Step: return R2GTT(ARoot(e.trs()), PAny, ESingle);
    case T::R2StepEq: return R2Reflc(R2Step(e.trs()));
    // The strict extent demands at least one rewritten position, so a term is not related to
    // itself by zero steps; the next case admits none and thereby gains the identity.
    case T::R2Steps: return R2GTT(GSteps(e.trs()), PAny, EStrictParallel);
    case T::R2StepsEq: return R2GTT(GSteps(e.trs()), PAny, EParallel);
    case T::R2StepsNF: {
      // A list of backward references ("!<-", "<-!") reads as the inverse of
      // reduction to normal form, not as reduction by the reversed rules.
      const std::vector<Trs>& ts = e.trs();
      // all_of holds on an empty list, so without the emptiness test R2StepsNF of no systems would
      // be defined through itself. A mixed list such as {Fwd 0, Bwd 1} falls through to the
      // intersection.
      if (!ts.empty() && std::all_of(ts.begin(), ts.end(), [](const Trs& t) { return t.isBwd(); })) {
        std::vector<Trs> fwd;
        fwd.reserve(ts.size());
        for (const Trs& t : ts) fwd.push_back(Fwd(t.index));
        return R2Inv(R2StepsNF(std::move(fwd)));
      }
      return R2Inter(R2StepsEq(ts), R2Prod(R1Terms(), R1NF(ts)));
    }
    case T::R2ParStep: return R2GTT(ARoot(e.trs()), PAny, EParallel);
    case T::R2RootStep: return R2GTT(ARoot(e.trs()), PRoot, ESingle);
    case T::R2RootStepEq: return R2Reflc(R2RootStep(e.trs()));
    case T::R2RootSteps: return R2GTT(ATrancl(ARoot(e.trs())), PRoot, ESingle);
    case T::R2RootStepsEq: return R2Reflc(R2RootSteps(e.trs()));
    case T::R2NonRootStep: return R2GTT(ARoot(e.trs()), PNonRoot, ESingle);
    case T::R2NonRootStepEq: return R2Reflc(R2NonRootStep(e.trs()));
    case T::R2NonRootSteps: return R2GTT(GSteps(e.trs()), PNonRoot, EStrictParallel);
    case T::R2NonRootStepsEq: return R2GTT(GSteps(e.trs()), PNonRoot, EParallel);
    case T::R2Meet: {
      const GTT_rel steps = GSteps(e.trs());
      return R2GTT(GComp(GInv(steps), steps), PAny, EParallel);
    }
    case T::R2Join: {
      const GTT_rel steps = GSteps(e.trs());
      return R2GTT(GComp(steps, GInv(steps)), PAny, EParallel);
    }
    default: return e;
  }
}

detail::Ref derivedForm(const detail::Node* n) {
  switch (n->kind) {
    case detail::Kind::GTT:
      if (static_cast<GTT_rel::Tag>(n->tag) == GTT_rel::Tag::GSteps) return GTrancl(ARoot(n->trs)).ref();
      return nullptr;
    case detail::Kind::RR1:
      if (static_cast<RR1_rel::Tag>(n->tag) == RR1_rel::Tag::R1Fin)
        return R1Diff(R1Terms(), R1Inf(RR2_rel(n->kids[0]))).ref();
      return nullptr;
    case detail::Kind::RR2: {
      const RR2_rel e(n->shared_from_this());
      // R2Eq and R2Reflc carry no system references, so hasTrs alone would miss them.
      if (e.hasTrs() || e.tag() == RR2_rel::Tag::R2Eq || e.tag() == RR2_rel::Tag::R2Reflc) return definitionOf(e).ref();
      return nullptr;
    }
    case detail::Kind::Formula: return nullptr;
  }
  return nullptr;
}

DerivedForms::DerivedForms(const Formula& f) {
  boost::unordered_flat_set<const detail::Node*> seen;
  std::vector<const detail::Node*> todo = {f.node()};
  while (!todo.empty()) {
    const detail::Node* n = todo.back();
    todo.pop_back();
    // Subexpressions can be shared, and a definition can lead back to a node already met; each is
    // expanded once.
    if (!seen.insert(n).second) continue;
    for (const auto& k : n->kids) todo.push_back(k.get());
    if (detail::Ref d = derivedForm(n)) {
      // The raw pointer is taken before the move empties d. It stays valid because forms_ then
      // owns the node, which in turn keeps its operands alive for later rounds.
      todo.push_back(d.get());
      forms_.emplace(n, std::move(d));
    }
  }
}

}  // namespace tarn::formula
