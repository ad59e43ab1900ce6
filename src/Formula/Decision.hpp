// The decision of a closed formula for given systems over a signature.
//
//   Formula n = decisionForm(f);               restrictions removed, existential
//                                              normal form with extensions kept
//                                              in place (once per formula)
//   bool holds = decideNormalForm(compiler, supply, n);
//
// Leading negations of the normal form invert the answer, a leading signature
// extension is entered by extending the signature the rest is compiled under
// (the formula is closed, so nothing outside it is widened), and the
// existential quantifiers below them are stripped: their variables become the
// free variables of the body, which holds when its automaton accepts some
// tuple. A fresh compiler state is used for every call.
#pragma once

#include <vector>

#include "Formula/Automata.hpp"
#include "Formula/Basics.hpp"
#include "Formula/Data.hpp"
#include "Formula/Simplify.hpp"
#include "Formula/Type.hpp"
#include "TA/Basics.hpp"

namespace tarn::formula {

inline Formula decisionForm(const Formula& f) { return exFormScoped(reindexFormula(identityIndices(), f)); }

template <class F, class S, class V, class CmpS, class CmpF, class CmpV>
bool decideNormalForm(const FormulaCompiler<F, S, V, CmpS, CmpF, CmpV>& compiler, const ConstantSupply<F, S>& supply,
                      Formula f, CmpS cmpS = {}, CmpF cmpF = {}) {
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
  const Signature<F, S> sig = addFreshConstantsChain(compiler.signature(), counts, supply, cmpS, cmpF);
  const SigKey<F, S> key(sig);
  const auto compiled = compiler.compileFormula(data, log, key, f);
  return ta::isEmptyTA(compiled.relation->ta) == negated;
}

}  // namespace tarn::formula
