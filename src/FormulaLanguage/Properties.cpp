/*
 * Turns property keywords and lists of system numbers into closed formulas over rewrite relations.
 * Each open builder quantifies index 0 and leaves index 1 free, and the g-prefixed builders and
 * oneSystemMacro add the outer FForall that binds it. The two-system parsers stop after the first
 * number list and return a builder holding that list; twoSystemMacro then reads the second list
 * and applies the builder. Keyword tables link spellings to function pointers or enum values, so a
 * new property needs both a builder and a table row.
 */
#include "FormulaLanguage/Properties.hpp"

namespace tarn::formula {

using util::Property;
using util::Reply;
using util::Seq;
using util::State;

// ---------------------------------------------------------------- builders

Formula mkAnd(std::vector<Formula> fs) {
  if (fs.size() == 1) return fs.front();
  return FAnd(std::move(fs));
}

Formula mkOr(std::vector<Formula> fs) {
  if (fs.size() == 1) return fs.front();
  return FOr(std::move(fs));
}

Formula finAtom(RR2_rel r, Int x) { return FRR1(R1Fin(std::move(r)), x); }
Formula infAtom(RR2_rel r, Int x) { return FRR1(R1Inf(std::move(r)), x); }

std::vector<Trs> forwardRefs(const std::vector<Int>& ns) {
  std::vector<Trs> out;
  out.reserve(ns.size());
  for (Int i : ns) out.push_back(Fwd(i));
  return out;
}

std::vector<Trs> backwardRefs(const std::vector<Int>& ns) {
  std::vector<Trs> out;
  out.reserve(ns.size());
  for (Int i : ns) out.push_back(Bwd(i));
  return out;
}

// The forward references all come before the backward ones: {0, 1} gives Fwd 0, Fwd 1, Bwd 0, Bwd
// 1.
std::vector<Trs> forwardBackwardRefs(const std::vector<Int>& ns) {
  std::vector<Trs> out = forwardRefs(ns);
  for (Int i : ns) out.push_back(Bwd(i));
  return out;
}

namespace {

// FForall (FOr [FNot premise, conclusion]) with both atoms over 0 1.
Formula openImplication(const RR2_rel& premise, const RR2_rel& conclusion) {
  return FForall(FOr({FNot(FRR2(premise, 0, 1)), FRR2(conclusion, 0, 1)}));
}

// FForall (FAnd [FOr [FNot a, b], FOr [FNot b, a]]).
Formula openEquivalence(const Formula& a, const Formula& b) { return FForall(fIff(a, b)); }

}  // namespace

// Confluence in its semi-confluent form: the premise takes one step backward and then any number
// forward, which is equivalent to allowing many steps on both sides. For {0} the body is FOr of
// FNot (R2Step [Bwd 0] composed with R2StepsEq [Fwd 0]) and R2StepsEq [Fwd 0] composed with
// R2StepsEq [Bwd 0].
Formula crFormula(const std::vector<Int>& ts) {
  const auto f = forwardRefs(ts);
  const auto b = backwardRefs(ts);
  return openImplication(R2Comp(R2Step(b), R2StepsEq(f)), R2Comp(R2StepsEq(f), R2StepsEq(b)));
}

// Unlike crFormula, the peak has a single step on both sides, and the way back is written with
// R2Inv instead of backward references.
Formula wcrFormula(const std::vector<Int>& ts) {
  const RR2_rel step = R2Step(forwardRefs(ts));
  const RR2_rel steps = R2StepsEq(forwardRefs(ts));
  return openImplication(R2Comp(R2Inv(step), step), R2Comp(steps, R2Inv(steps)));
}

// Same peak as wcrFormula, but the conclusion allows at most one forward step from index 0,
// through R2Reflc, against any number from index 1.
Formula scrFormula(const std::vector<Int>& ts) {
  const RR2_rel step = R2Step(forwardRefs(ts));
  const RR2_rel steps = R2StepsEq(forwardRefs(ts));
  return openImplication(R2Comp(R2Inv(step), step), R2Comp(R2Reflc(step), R2Inv(steps)));
}

// Two normal forms reached from a common term must be equal, hence R2Eq as the conclusion.
Formula unrFormula(const std::vector<Int>& ts) {
  const RR2_rel nf = R2StepsNF(forwardRefs(ts));
  return openImplication(R2Comp(R2Inv(nf), nf), R2Eq());
}

Formula uncFormula(const std::vector<Int>& ts) {
  const RR1_rel nf = R1NF(forwardRefs(ts));
  // This is an implication written as two negations: if 0 and 1 are distinct normal forms, they
  // are not convertible. Conversion needs the steps of both directions in one closure, so it takes
  // forwardBackwardRefs.
  return FForall(FOr({FNot(FAnd({FRR2(R2Prod(nf, nf), 0, 1), FNot(FRR2(R2Eq(), 0, 1))})),
                      FNot(FRR2(R2StepsEq(forwardBackwardRefs(ts)), 0, 1))}));
}

Formula nfpFormula(const std::vector<Int>& ts) {
  const auto f = forwardRefs(ts);
  // Both atoms use the indices 1 0, so openImplication, which fixes 0 1, does not fit. If 1 is one
  // step below a term whose normal form is 0, then 1 must itself reduce to 0; swapping only one of
  // the atoms would change the meaning.
  return FForall(FOr({FNot(FRR2(R2Comp(R2Step(backwardRefs(ts)), R2StepsNF(f)), 1, 0)), FRR2(R2StepsEq(f), 1, 0)}));
}

// The lists play different roles: from index 0 the premise goes back along b and then forward
// along a, while the conclusion goes forward along a and then back along b.
Formula comFormula(const std::vector<Int>& a, const std::vector<Int>& b) {
  const RR2_rel sa = R2StepsEq(forwardRefs(a));
  const RR2_rel sb = R2StepsEq(forwardRefs(b));
  return openImplication(R2Comp(R2Inv(sb), sa), R2Comp(sa, R2Inv(sb)));
}

Formula lcomFormula(const std::vector<Int>& a, const std::vector<Int>& b) {
  const auto fa = forwardRefs(a);
  const auto fb = forwardRefs(b);
  return openImplication(R2Comp(R2Inv(R2Step(fb)), R2Step(fa)), R2Comp(R2StepsEq(fa), R2Inv(R2StepsEq(fb))));
}

Formula ceFormula(const std::vector<Int>& a, const std::vector<Int>& b) {
  return openEquivalence(FRR2(R2StepsEq(bothDirections(a)), 0, 1), FRR2(R2StepsEq(bothDirections(b)), 0, 1));
}

// Compares reduction to normal form as a relation on pairs, so both systems must give the same
// normal forms for the same starting terms.
Formula neFormula(const std::vector<Int>& a, const std::vector<Int>& b) {
  return openEquivalence(FRR2(R2StepsNF(forwardRefs(a)), 0, 1), FRR2(R2StepsNF(forwardRefs(b)), 0, 1));
}

Formula gcomFormula(const std::vector<Int>& a, const std::vector<Int>& b) { return FForall(comFormula(a, b)); }
Formula glcomFormula(const std::vector<Int>& a, const std::vector<Int>& b) { return FForall(lcomFormula(a, b)); }
Formula gceFormula(const std::vector<Int>& a, const std::vector<Int>& b) { return FForall(ceFormula(a, b)); }
Formula gneFormula(const std::vector<Int>& a, const std::vector<Int>& b) { return FForall(neFormula(a, b)); }

PropertyMacro comProperty(const std::vector<Int>& a, const std::vector<Int>& b) {
  return {Property::COM, gcomFormula(a, b)};
}
PropertyMacro lcomProperty(const std::vector<Int>& a, const std::vector<Int>& b) {
  return {Property::COM, glcomFormula(a, b)};
}
PropertyMacro ceProperty(const std::vector<Int>& a, const std::vector<Int>& b) {
  return {Property::CE, gceFormula(a, b)};
}
PropertyMacro neProperty(const std::vector<Int>& a, const std::vector<Int>& b) {
  return {Property::NE, gneFormula(a, b)};
}

// ---------------------------------------------------------------- parsers

namespace {

template <class Builder>
Reply<WithFirstList<Builder>> withFirstList(State& s, Reply<Builder> (*keywords)(State&)) {
  Seq q(s);
  // The keyword comes first because it selects the builder; the second list is left unread for the
  // caller.
  auto b = q(keywords);
  if (!b) return q.fail();
  auto first = q(firstSystemsArgument);
  if (!first) return q.fail();
  return q.ok(WithFirstList<Builder>{*b, std::move(*first)});
}

}  // namespace

Reply<TwoSystemBuilder> twoSystemKeywords(State& s) {
  // The table is built on the first call and keeps pointers to the spelling lists, so those lists
  // must outlive it. Rows are tried from the top, which decides the result if two lists share a
  // spelling.
  static const std::array<std::pair<const SpellingList*, TwoSystemBuilder>, 4> rows = {{
      {&comSpellings(), comProperty},
      {&neSpellings(), neProperty},
      {&ceSpellings(), ceProperty},
      {&lcomSpellings(), lcomProperty},
  }};
  return keywordTable(s, rows);
}

Reply<WithFirstList<TwoSystemBuilder>> twoSystemProperty(State& s) { return withFirstList(s, twoSystemKeywords); }

Reply<GroundTwoSystemBuilder> groundTwoSystemKeywords(State& s) {
  static const std::array<std::pair<const SpellingList*, GroundTwoSystemBuilder>, 4> rows = {{
      {&gcomSpellings(), gcomFormula},
      {&glcomSpellings(), glcomFormula},
      {&gneSpellings(), gneFormula},
      {&gceSpellings(), gceFormula},
  }};
  return keywordTable(s, rows);
}

Reply<WithFirstList<GroundTwoSystemBuilder>> groundTwoSystemProperty(State& s) {
  return withFirstList(s, groundTwoSystemKeywords);
}

Reply<FinInfBuilder> finInfPredicate(State& s) {
  static const std::array<std::pair<const SpellingList*, FinInfBuilder>, 2> rows = {{
      {&infSpellings(), infAtom},
      {&finSpellings(), finAtom},
  }};
  return keywordTable(s, rows);
}

namespace property_detail {

PropertyMacro oneSystemMacro(OneSystem p, const std::vector<Int>& ts) {
  switch (p) {
    case OneSystem::UNC: return {Property::UNC, FForall(uncFormula(ts))};
    case OneSystem::CR: return {Property::CR, FForall(crFormula(ts))};
    case OneSystem::NFP: return {Property::NFP, FForall(nfpFormula(ts))};
    case OneSystem::UNR: return {Property::UNR, FForall(unrFormula(ts))};
    case OneSystem::WCR: return {Property::WCR, FForall(wcrFormula(ts))};
    // SCR leaves the switch for the final return, so an enumerator added without its own case
    // would also be built as SCR.
    case OneSystem::SCR: break;
  }
  return {Property::SCR, FForall(scrFormula(ts))};
}

Reply<OneSystem> oneSystemKeywords(State& s) {
  static const std::array<std::pair<const SpellingList*, OneSystem>, 6> rows = {{
      {&uncSpellings(), OneSystem::UNC},
      {&crSpellings(), OneSystem::CR},
      {&nfpSpellings(), OneSystem::NFP},
      {&unrSpellings(), OneSystem::UNR},
      {&wcrSpellings(), OneSystem::WCR},
      {&scrSpellings(), OneSystem::SCR},
  }};
  return keywordTable(s, rows);
}

Reply<PropertyMacro> twoSystemMacro(State& s) {
  Seq q(s);
  auto partial = q(twoSystemProperty);
  if (!partial) return q.fail();
  auto second = q(secondSystemsArgument);
  if (!second) return q.fail();
  // The held list becomes the first argument and the one just read the second, keeping the order
  // of the input.
  return q.ok((*partial)(*second));
}

}  // namespace property_detail

}  // namespace tarn::formula
