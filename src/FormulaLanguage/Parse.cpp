/*
 * Turns keywords of the formula syntax into formulas, and holds the non-template parts that
 * FormulaGrammar calls as well as the two text entries. A keyword parser yields an enum value, and
 * the grammar hands it to the matching builder with the system list of the context in force.
 * Variables are indices counted from the innermost quantifier, 0 being the nearest, so a builder
 * must raise the caller's x by one for each quantifier it puts around it. Both entries set up an
 * input, a reader and a state, run the grammar, and return either the error or the value.
 */
#include "FormulaLanguage/Parse.hpp"

namespace tarn::formula {

using util::Reply;
using util::Seq;
using util::State;

// ---------------------------------------------------------------- builders

namespace {

// The relations the term predicates are made of, over one system list.
struct TermRelations {
  // Members initialise in declaration order: f comes first because the relations read it, and
  // oneStep and manySteps must precede the joinability relations composed from them.
  std::vector<Trs> f;
  RR2_rel oneStep, manySteps, plusSteps, toNormalForm, joinable, strongJoinable, convertibleToNormalForm;

  explicit TermRelations(const std::vector<Int>& ts)
      : f(forwardRefs(ts)),
        oneStep(R2Step(f)),
        manySteps(R2StepsEq(f)),
        plusSteps(R2Steps(f)),
        toNormalForm(R2StepsNF(f)),
        joinable(R2Comp(manySteps, R2Inv(manySteps))),
        strongJoinable(R2Comp(R2Reflc(oneStep), R2Inv(manySteps))),
        convertibleToNormalForm(R2Inter(R2StepsEq(forwardBackwardRefs(ts)), R2Prod(R1Terms(), R1NF(f)))) {}
};

// For all reducts u (index 0) and v (index 1) of x under `step`: u conclusion v.
Formula twoReducts(const RR2_rel& step, const RR2_rel& conclusion, Int x) {
  // The implication is written as "not premise, or conclusion". Two quantifiers enclose x, so a
  // caller's x = 0 appears here as 2.
  return FForall(FForall(FOr({FNot(FAnd({FRR2(step, x + 2, 0), FRR2(step, x + 2, 1)})), FRR2(conclusion, 0, 1)})));
}

}  // namespace

Formula termPredicateFormula(TermPredicate p, const std::vector<Int>& ts, Int x) {
  const TermRelations t(ts);
  switch (p) {
    case TermPredicate::CR: return twoReducts(t.manySteps, t.joinable, x);
    case TermPredicate::WCR: return twoReducts(t.oneStep, t.joinable, x);
    // One quantifier encloses x, hence x + 1, while 0 is the normal form sought.
    case TermPredicate::WN: return FExists(FRR2(t.toNormalForm, x + 1, 0));
    case TermPredicate::NFP:
      // Every normal form convertible with x must be reachable from x by forward steps alone.
      return FForall(FOr({FNot(FRR2(t.convertibleToNormalForm, x + 1, 0)), FRR2(t.manySteps, x + 1, 0)}));
    case TermPredicate::SN:
      // Two conditions: no term reachable from x lies on a cycle, and x passes the finiteness test
      // on manySteps. The second conjunct stands outside the quantifier, so its x is not shifted.
      return FAnd({FForall(FOr({FNot(FRR2(t.manySteps, x + 1, 0)), FNot(FRR2(t.plusSteps, 0, 0))})),
                   FRR1(R1Fin(t.manySteps), x)});
    case TermPredicate::NF: return FRR1(R1NF(t.f), x);
    case TermPredicate::SCR: return twoReducts(t.oneStep, t.strongJoinable, x);
    case TermPredicate::UNR: break;
  }
  // UNR lands here: two normal forms reached from x must be equal.
  return twoReducts(t.toNormalForm, R2Eq(), x);
}

Formula wnFormula(const std::vector<Int>& ts) {
  const auto f = forwardRefs(ts);
  // Index 1 is the outer term and 0 its normal form.
  return FForall(FExists(FAnd({FRR2(R2StepsEq(f), 1, 0), FRR1(R1NF(f), 0)})));
}

Formula snFormula(const std::vector<Int>& ts) {
  const auto f = forwardRefs(ts);
  // The same two conditions as the SN term predicate, but quantified over all terms, so
  // reachability need not be mentioned.
  return FAnd({FForall(FNot(FRR2(R2Steps(f), 0, 0))), FForall(FNot(FRR1(R1Inf(R2StepsEq(f)), 0)))});
}

Formula systemKeywordFormula(SystemKeyword k, const std::vector<Int>& ts) {
  switch (k) {
    case SystemKeyword::WN: return wnFormula(ts);
    case SystemKeyword::SN: return snFormula(ts);
    // The G keywords get their outer quantifier here, whereas wnFormula and snFormula bring their
    // own.
    case SystemKeyword::GUNC: return FForall(uncFormula(ts));
    case SystemKeyword::GCR: return FForall(crFormula(ts));
    case SystemKeyword::GNFP: return FForall(nfpFormula(ts));
    case SystemKeyword::GUNR: return FForall(unrFormula(ts));
    case SystemKeyword::GWCR: return FForall(wcrFormula(ts));
    case SystemKeyword::GSCR: break;
  }
  return FForall(scrFormula(ts));
}

// ---------------------------------------------------------------- keyword atoms

namespace grammar_detail {

Reply<TermPredicate> termPredicateKeywords(State& s) {
  // "NFP" before "NF", "UNR" before "UN".
  static const std::array<std::pair<const SpellingList*, TermPredicate>, 8> rows = {{
      {&crSpellings(), TermPredicate::CR},
      {&wcrSpellings(), TermPredicate::WCR},
      {&wnSpellings(), TermPredicate::WN},
      {&nfpSpellings(), TermPredicate::NFP},
      {&snSpellings(), TermPredicate::SN},
      {&nfSpellings(), TermPredicate::NF},
      {&scrSpellings(), TermPredicate::SCR},
      {&unrSpellings(), TermPredicate::UNR},
  }};
  return keywordTable(s, rows);
}

Reply<SystemKeyword> systemKeywords(State& s) {
  // "GUNC" before "GUNR" and "GUN".
  static const std::array<std::pair<const SpellingList*, SystemKeyword>, 8> rows = {{
      {&wnSpellings(), SystemKeyword::WN},
      {&snSpellings(), SystemKeyword::SN},
      {&guncSpellings(), SystemKeyword::GUNC},
      {&gcrSpellings(), SystemKeyword::GCR},
      {&gnfpSpellings(), SystemKeyword::GNFP},
      {&gunrSpellings(), SystemKeyword::GUNR},
      {&gwcrSpellings(), SystemKeyword::GWCR},
      {&gscrSpellings(), SystemKeyword::GSCR},
  }};
  return keywordTable(s, rows);
}

Reply<Formula> groundTwoSystemAtom(State& s) {
  Seq q(s);
  auto partial = q(groundTwoSystemProperty);
  if (!partial) return q.fail();
  auto second = q(secondSystemsArgument);
  if (!second) return q.fail();
  // The first step yields a function still waiting for the second system list.
  return q.ok((*partial)(*second));
}

// For "~~" this returns 2, and negation then wraps the atom in FNot twice; no sign gives 0.
std::size_t signs(Seq& q) {
  std::size_t n = 0;
  while (q(notSymbol)) ++n;
  return n;
}

// A success holds at least one name, which quantifierBody relies on when it takes bound.back().
Reply<std::vector<std::u32string>> quantifiedNames(State& s) {
  Seq q(s);
  auto head = q(consIdentifier);
  if (!head) return q.fail();
  auto tail = q(commaIdentifiers);
  if (!tail) return q.fail();
  std::vector<std::u32string> names;
  names.reserve(tail->size() + 1);
  names.push_back(std::move(*head));
  for (auto& n : *tail) names.push_back(std::move(n));
  return q.ok(std::move(names));
}

std::vector<BoundName> bindNames(const std::vector<std::u32string>& names, BoundNames env) {
  // Sized up front because nodes point at each other; growing the vector would leave those
  // pointers dangling. A copy would still point into the original.
  std::vector<BoundName> nodes(names.size());
  // For names x, y: x links to env and y links to x, so lookup from the last node meets y first.
  for (std::size_t i = 0; i < names.size(); ++i) nodes[i] = BoundName{names[i], i == 0 ? env : &nodes[i - 1]};
  return nodes;
}

}  // namespace grammar_detail

// ---------------------------------------------------------------- entries

FormulaParse parseFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices, std::string_view text) {
  util::Input input(text, "<formula>");
  PlainReader reader(ParseContext{std::move(trsIndices), propertyConstants});
  State s = input.start();
  auto r = topFormulaGeneric(s, reader);
  if (!r.ok()) return std::move(r.error);
  return std::move(*r.value);
}

PropertyOrFormulaParse parsePropertyOrFormula(PropertyConstants propertyConstants, std::vector<Int> trsIndices,
                                              std::string_view text) {
  util::Input input(text, "<formula>");
  PlainReader reader(ParseContext{std::move(trsIndices), propertyConstants});
  FormulaGrammar<PlainReader> grammar(reader);
  State s = input.start();
  Seq q(s);
  // A leading property comes back as a bare PropertyMacro without FExtendSig, so text following it
  // fails at endOfInput.
  auto v = q.step(grammar.topPropertyOrFormula(s));
  if (!v) return std::move(q.fail().error);
  if (!q(endOfInput)) return std::move(q.fail().error);
  return std::move(*v);
}

}  // namespace tarn::formula
