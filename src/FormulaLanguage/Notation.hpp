// Mathematical notation of formulas and relation expressions, as documents
// of Util/Doc.hpp (render them with util::render).
//
//   prettyFormula(f)        ∀(∃((1 = 0 ∧ ¬ 0 ∈ 𝒯)))
//   prettyRR2(r), prettyRR1(u), prettyGTT(g)
//   prettyTrsArrow(bwd, both, fwd, refs)
//                           the arrow of a relation over refs: bare for system 0
//                           alone ("->", "<->", "<-"), otherwise with the
//                           system numbers in brackets ("->[0,1-]", "[2]<-")
//   prettyTrs, prettyPosStep, prettyExtStep   field notations
//   ...List(xs)             the bracketed list form "[a, b]"
//
// Only bracketed lists of two or more items break: a conjunction or
// disjunction one operand per line (led by "∧ " / "∨ "), the numbers of a
// restriction and the system lists of arrows one per line (led by ","), all at
// the caller's nesting. Every symbol is a document built once and shared.
// Deep expressions are printed with an explicit stack.
#pragma once

#include <vector>

#include "FormulaLanguage/Type.hpp"
#include "Util/Doc.hpp"
#include "Util/Set.hpp"

namespace tarn::formula {

// The three arrows of one relation kind, in the order prettyTrsArrow takes them.
struct ArrowFamily {
  util::Doc backward;
  util::Doc both;
  util::Doc forward;
};

// The arrows of R2Step .. R2Join; any other tag gives the R2Step family.
const ArrowFamily& arrowFamily(RR2_rel::Tag tag);
// The arrows of ARoot and GSteps; any other tag gives the ARoot family.
const ArrowFamily& arrowFamily(GTT_rel::Tag tag);

// The fixed texts of the notation (arrows apart).
struct PrettySymbols {
  util::Doc lparen, rparen, lbracket, rbracket, comma;
  // relations
  util::Doc eq, reflc, comp, gcomp, inv, trancl, gtrancl, prod, diag, inter, minus, union_, fin, inf, proj1, proj2, nf,
      terms;
  // formulas
  util::Doc elem, andBroken, andFlat, orBroken, orFlat, neg, exists, forall, top, bottom, extendSig;
};
const PrettySymbols& prettySymbols();

// "," without a blank: the separator of every bracketed list of the notation.
const util::Doc& commaDoc();

// Fwd n: n; Bwd n: n followed by "-".
util::Doc prettyTrs(const Trs& t);
// The numbers of the Fwd (Bwd) references, in list order, repetitions kept.
std::vector<Int> fwdIndices(const std::vector<Trs>& ts);
std::vector<Int> bwdIndices(const std::vector<Trs>& ts);
// One document per member, in ascending order.
std::vector<util::Doc> indexSetDocs(const util::OrderedSet<Int>& ns);
std::vector<util::Doc> trsSetDocs(const util::OrderedSet<Trs>& ts);
// {Fwd 0}, {Fwd 0, Bwd 0}, {Bwd 0}.
const util::OrderedSet<Trs>& fwdOnly();
const util::OrderedSet<Trs>& fwdAndBwd();
const util::OrderedSet<Trs>& bwdOnly();

util::Doc prettyPosStep(Pos_step p);
util::Doc prettyExtStep(Ext_step e);

util::Doc prettyTrsArrow(const util::Doc& backward, const util::Doc& both, const util::Doc& forward,
                         const std::vector<Trs>& ts);

util::Doc prettyGTT(const GTT_rel& g);
util::Doc prettyRR2(const RR2_rel& r);
util::Doc prettyRR1(const RR1_rel& u);
util::Doc prettyFormula(const Formula& f);

util::Doc prettyGTTList(const std::vector<GTT_rel>& gs);
util::Doc prettyRR2List(const std::vector<RR2_rel>& rs);
util::Doc prettyRR1List(const std::vector<RR1_rel>& us);
util::Doc prettyFormulaList(const std::vector<Formula>& fs);

}  // namespace tarn::formula
