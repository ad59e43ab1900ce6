// End to end: closed formulas decided by compiling their existential body and
// testing the automaton for emptiness, against known answers, against a
// brute-force evaluation over signatures of constants, and against each other.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "FormulaCompiler/Decision.hpp"
#include "FormulaCompiler/DecisionInternal.hpp"
#include "FormulaCompiler/FormulaCompilerFixtures.hpp"
#include "FormulaCompiler/FormulaCompilerSymbols.hpp"
#include "FormulaCompiler/Passes.hpp"
#include "FormulaLanguage/Parse.hpp"
#include "Support/FatalText.hpp"
#include "Util/Error.hpp"
#include "Util/OpenTerms.hpp"

namespace tarn::formula {
namespace {

using namespace fixtures;

template <class K>
class FormulaDecision : public ::testing::Test {};
TYPED_TEST_SUITE(FormulaDecision, kinds::SymbolKinds);

const std::vector<Trs> R = {Fwd(0)};
const std::vector<Trs> RB = {Fwd(0), Bwd(0)};

Formula implies(Formula a, Formula b) { return FOr({FNot(std::move(a)), std::move(b)}); }
Formula forall3(Formula f) { return FForall(FForall(FForall(std::move(f)))); }

// Written out by hand, with variables x = 2, y = 1, z = 0 (innermost) where
// three are bound.
Formula crByHand() {
  return FExtendSig(forall3(implies(FAnd({FRR2(R2StepsEq(R), 0, 2), FRR2(R2StepsEq(R), 0, 1)}), FRR2(R2Join(R), 2, 1))),
                    util::freshConstantCount(util::Property::CR));
}
Formula wcrByHand() {
  return FExtendSig(forall3(implies(FAnd({FRR2(R2Step(R), 0, 2), FRR2(R2Step(R), 0, 1)}), FRR2(R2Join(R), 2, 1))),
                    util::freshConstantCount(util::Property::WCR));
}
Formula unrByHand() {
  return FExtendSig(forall3(implies(FAnd({FRR2(R2StepsNF(R), 0, 2), FRR2(R2StepsNF(R), 0, 1)}), FRR2(R2Eq(), 2, 1))),
                    util::freshConstantCount(util::Property::UNR));
}
Formula nfpByHand() {
  return FExtendSig(
      forall3(implies(FAnd({FRR2(R2StepsEq(R), 0, 2), FRR2(R2StepsNF(R), 0, 1)}), FRR2(R2StepsEq(R), 2, 1))),
      util::freshConstantCount(util::Property::NFP));
}
Formula uncByHand() {
  return FExtendSig(FForall(FForall(implies(FAnd({FRR2(R2StepsEq(RB), 1, 0), FRR1(R1NF(R), 1), FRR1(R1NF(R), 0)}),
                                            FRR2(R2Eq(), 1, 0)))),
                    util::freshConstantCount(util::Property::UNC));
}

// ---------------------------------------------------------------- known answers

struct Known {
  const char* name;
  Sig sig;
  SystemS rules;
  const char* property;
  bool holds;
};

TYPED_TEST(FormulaDecision, KnownAnswers) {
  const Sig abc = {constant("a"), constant("b"), constant("c")};
  const Sig abcd = {constant("a"), constant("b"), constant("c"), constant("d")};
  const Sig af = {constant("a"), unary("f")};
  const SystemS fork = {rule(c("a"), c("b")), rule(c("a"), c("c"))};
  const SystemS kleene = {rule(c("a"), c("b")), rule(c("b"), c("a")), rule(c("a"), c("c")), rule(c("b"), c("d"))};
  const SystemS collapse = {rule(app("f", v("x")), c("a"))};
  const std::vector<Known> cases = {
      {"fork CR", abc, fork, "CR", false},         {"fork WCR", abc, fork, "WCR", false},
      {"fork UNR", abc, fork, "UNR", false},       {"fork SN", abc, fork, "SN", true},
      {"kleene WCR", abcd, kleene, "WCR", true},   {"kleene CR", abcd, kleene, "CR", false},
      {"kleene WN", abcd, kleene, "WN", true},     {"kleene SN", abcd, kleene, "SN", false},
      {"collapse CR", af, collapse, "CR", true},   {"collapse WCR", af, collapse, "WCR", true},
      {"collapse UNC", af, collapse, "UNC", true}, {"collapse NFP", af, collapse, "NFP", true},
      {"collapse SN", af, collapse, "SN", true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    EXPECT_EQ(decide<TypeParam>(keyword(tc.property), tc.sig, {tc.rules}), tc.holds);
    for (const auto& setting : compilerSettings())
      EXPECT_EQ(decide<TypeParam>(keyword(tc.property), tc.sig, {tc.rules}, setting), tc.holds) << setting.name;
  }
}

TYPED_TEST(FormulaDecision, KnownAnswersWrittenByHand) {
  const Sig abc = {constant("a"), constant("b"), constant("c")};
  const Sig abcd = {constant("a"), constant("b"), constant("c"), constant("d")};
  const Sig af = {constant("a"), unary("f")};
  const SystemS fork = {rule(c("a"), c("b")), rule(c("a"), c("c"))};
  const SystemS kleene = {rule(c("a"), c("b")), rule(c("b"), c("a")), rule(c("a"), c("c")), rule(c("b"), c("d"))};
  const SystemS collapse = {rule(app("f", v("x")), c("a"))};
  EXPECT_FALSE(decide<TypeParam>(crByHand(), abc, {fork}));
  EXPECT_FALSE(decide<TypeParam>(wcrByHand(), abc, {fork}));
  EXPECT_TRUE(decide<TypeParam>(wcrByHand(), abcd, {kleene}));
  EXPECT_FALSE(decide<TypeParam>(crByHand(), abcd, {kleene}));
  EXPECT_TRUE(decide<TypeParam>(crByHand(), af, {collapse}));
  EXPECT_TRUE(decide<TypeParam>(uncByHand(), af, {collapse}));
  // f(x) -> a and f(x) -> b: a and b are distinct normal forms of f(a).
  const SystemS two = {rule(app("f", v("x")), c("a")), rule(app("f", v("x")), app("f", c("a")))};
  EXPECT_TRUE(decide<TypeParam>(crByHand(), af, {two}));
  const Sig abf = {constant("a"), constant("b"), unary("f")};
  const SystemS split = {rule(app("f", v("x")), c("a")), rule(app("f", v("x")), c("b"))};
  EXPECT_FALSE(decide<TypeParam>(crByHand(), abf, {split}));
  EXPECT_FALSE(decide<TypeParam>(uncByHand(), abf, {split}));
  const SystemS shrink = {rule(app("f", app("f", v("x"))), app("f", c("a")))};
  EXPECT_TRUE(decide<TypeParam>(wcrByHand(), abf, {shrink}));
  EXPECT_TRUE(decide<TypeParam>(crByHand(), abf, {shrink}));
}

// ---------------------------------------------------------------- brute force

// Closed formulas over system 0, each a different shape of quantifiers,
// connectives and relations.
std::vector<std::pair<std::string, Formula>> bruteForceFormulas() {
  const Formula x_y_step = FRR2(R2Step(R), 1, 0);
  // Wide disjunctions over different variables, and long chains of unions
  // and implications, with repeated operands.
  std::vector<Formula> wide;
  for (int i = 0; i < 300; ++i)
    wide.push_back(i % 3 == 0 ? FRR2(R2Step(R), 1, 0) : i % 3 == 1 ? FRR1(R1NF(R), 0) : FRR2(R2Inv(R2Steps(R)), 0, 1));
  RR2_rel unions = R2Eq(), implications = R2Step(R);
  for (int i = 0; i < 300; ++i) {
    unions = R2Union(i % 2 ? R2Step(R) : R2Inv(R2Step(R)), unions);
    implications = r2Implies(R2Inv(R2Step(R)), implications);
  }
  return {
      {"wide disjunction", FExists(FExists(FOr(wide)))},
      {"wide disjunction under forall", FForall(FExists(FOr(wide)))},
      {"union chain", FExists(FRR1(R1Inf(unions), 0))},
      {"union chain pairs", FForall(FForall(FOr({FRR2(unions, 1, 0), FNot(FRR2(R2StepsEq(RB), 1, 0))})))},
      {"implication chain", FForall(FRR1(R1Fin(implications), 0))},
      {"CR", keyword("CR")},
      {"WCR", keyword("WCR")},
      {"UNR", keyword("UNR")},
      {"UNC", keyword("UNC")},
      {"NFP", keyword("NFP")},
      {"SCR", keyword("SCR")},
      {"CR by hand", crByHand()},
      {"joinable conversions", FForall(FForall(implies(FRR2(R2StepsEq(RB), 1, 0), FRR2(R2Join(R), 1, 0))))},
      {"some normal form", FExists(FRR1(R1NF(R), 0))},
      {"weakly normalising", FForall(FExists(FAnd({FRR2(R2StepsEq(R), 1, 0), FRR1(R1NF(R), 0)})))},
      {"every term has a normal form", FForall(FExists(FRR2(R2StepsNF(R), 1, 0)))},
      {"all terms joinable", FForall(FForall(FExists(FAnd({FRR2(R2StepsEq(R), 2, 0), FRR2(R2StepsEq(R), 1, 0)}))))},
      {"distinct joinable terms", FExists(FExists(FAnd({FRR2(R2Diff(R2Join(R), R2Eq()), 1, 0)})))},
      {"meets join", FForall(FForall(implies(FRR2(R2Meet(R), 1, 0), FRR2(R2Join(R), 0, 1))))},
      {"exists forall", FExists(FForall(FNot(x_y_step)))},
      {"forall exists forall",
       FForall(
           FExists(FForall(FAnd({FRR2(R2StepsEq(R), 2, 1), implies(FRR2(R2StepsEq(R), 1, 0), FRR2(R2Eq(), 0, 1))}))))},
      {"exists forall exists", FExists(FForall(FExists(FOr({FRR2(R2Comp(R2Step(R), R2Step(R)), 2, 0),
                                                            FAnd({FRR2(R2Eq(), 1, 2), FRR2(R2StepEq(R), 0, 0)})}))))},
      {"difference form", FExists(FExists(FAnd({FRR2(R2Steps(R), 1, 0), FNot(FRR2(R2Step(R), 1, 0))})))},
      {"loops", FExists(FRR2(R2Steps(R), 0, 0))},
      {"parallel and root steps", FForall(FForall(implies(FRR2(R2ParStep(R), 1, 0), FRR2(R2RootStepEq(R), 1, 0))))},
      {"no non-root steps", FNot(FExists(FExists(FRR2(R2NonRootStep(R), 1, 0))))},
      {"projections", FForall(implies(FRR1(R1Proj(0, R2Step(R)), 0), FNot(FRR1(R1NF(R), 0))))},
      {"products",
       FExists(FExists(FAnd({FRR2(R2Prod(R1NF(R), R1Proj(1, R2Step(R))), 1, 0), FRR2(R2Inv(R2Step(R)), 0, 1)})))},
      {"finite partners", FForall(FAnd({FRR1(R1Fin(R2StepsEq(R)), 0), FNot(FRR1(R1Inf(R2Steps(R)), 0))}))},
      {"unary set operations",
       FForall(FRR1(R1Union(R1Diff(R1Terms(), R1NF(R)), R1Inter(R1NF(R), R1Proj(1, R2StepsEq(R)))), 0))},
      {"extended signature", FExtendSig(FExists(FForall(FOr({FRR2(R2StepsEq(R), 0, 1), FRR2(R2Eq(), 0, 1)}))), 2)},
      {"universal relation true", FForall(FForall(FRR2(R2Union(R2StepsEq(R), R2Inv(R2Steps(R))), 1, 0)))},
      {"truth constants", FOr({FAnd({}), FFalse()})},
      // Closed operands of connectives, in both orders and polarities.
      {"closed conjunction", FAnd({keyword("CR"), FNot(keyword("WCR"))})},
      {"closed disjunction", FOr({FNot(keyword("UNC")), keyword("SN"), keyword("NFP")})},
      {"closed implication", implies(keyword("WCR"), keyword("CR"))},
      {"closed equivalence", fIff(keyword("UNR"), FNot(keyword("CR")))},
      // Quantifiers over groups of variables that share none, and closed
      // operands below quantifiers.
      {"independent pairs",
       FExists(FExists(FExists(FExists(FAnd({FRR2(R2Step(R), 3, 2), FRR2(R2Steps(R), 1, 0), FRR1(R1NF(R), 2)})))))},
      {"independent disjuncts", FExists(FExists(FOr({FRR2(R2Step(R), 1, 1), FAnd({FRR1(R1NF(R), 0), x_y_step})})))},
      {"universal groups", FForall(FForall(FOr({FRR1(R1NF(R), 1), FNot(FRR2(R2StepEq(R), 0, 0))})))},
      {"negated groups", FExists(FExists(FAnd({FRR1(R1NF(R), 1), FNot(FRR1(R1NF(R), 0)), FNot(x_y_step)})))},
      {"closed disjunct below a quantifier", FExists(FOr({FRR2(R2Steps(R), 0, 0), keyword("UNC")}))},
      {"closed conjunct below a quantifier", FForall(FAnd({keyword("WCR"), FRR1(R1Fin(R2StepsEq(R)), 0)}))},
      // One relation in two spellings; backward references.
      {"backward spelling", FForall(FForall(fIff(FRR2(R2StepsEq({Bwd(0)}), 1, 0), FRR2(R2Inv(R2StepsEq(R)), 1, 0))))},
      {"joins spelt as compositions",
       FExists(FExists(FAnd({FRR2(R2Comp(R2StepsEq(R), R2StepsEq({Bwd(0)})), 1, 0),
                             FNot(FRR2(R2Comp(R2StepsEq(R), R2Inv(R2StepsEq(R))), 0, 1))})))},
      {"inverse of a composition", FForall(FForall(implies(FRR2(R2Inv(R2Comp(R2Step(R), R2StepsEq({Bwd(0)}))), 1, 0),
                                                           FRR2(R2Comp(R2Meet(R), R2Step({Bwd(0)})), 0, 1))))},
  };
}

// Rules over the constants a, b and c and the variable x. The compiled step
// relations are exact for left-linear systems whose right-hand sides are
// ground or a variable that the left-hand side lacks, as these are.
std::vector<SystemS> constantSystems() {
  const std::vector<TermS> sides = {c("a"), c("b"), c("c"), v("x")};
  std::vector<RuleS> pool;
  for (const auto& l : sides)
    for (const auto& r : sides)
      if (!(l == r)) pool.push_back(rule(l, r));
  std::vector<SystemS> out = {{}};
  for (std::size_t i = 0; i < pool.size(); ++i) {
    out.push_back({pool[i]});
    for (std::size_t j = i + 1; j < pool.size(); j += 2) out.push_back({pool[i], pool[j]});
  }
  out.push_back({rule(c("a"), c("b")), rule(c("b"), c("a")), rule(c("a"), c("c"))});
  out.push_back({rule(c("a"), c("b")), rule(c("b"), c("c")), rule(c("c"), c("a"))});
  out.push_back({rule(c("a"), c("a"))});
  return out;
}

// The brute force's answers to the table for every constant system; with a
// setting, the compiler is set as it says.
template <class K>
void expectBruteForceAnswers(const CompilerSettings* setting) {
  const Sig abc = {constant("a"), constant("b"), constant("c")};
  const auto formulas = bruteForceFormulas();
  const auto systems = constantSystems();
  std::size_t holds = 0, checked = 0;
  for (const auto& sys : systems) {
    BruteForce bf({"a", "b", "c"}, {sys});
    for (const auto& [name, f] : formulas) {
      const bool want = bf.holds(f);
      const bool got = setting ? decide<K>(f, abc, {sys}, *setting) : decide<K>(f, abc, {sys});
      EXPECT_EQ(got, want) << name << (setting ? std::string(", ") + setting->name : std::string())
                           << " for a system of " << sys.size() << " rules, first "
                           << (sys.empty()          ? std::string("-")
                               : sys[0].lhs.isVar() ? "x"
                                                    : sys[0].lhs.symbol());
      holds += got;
      ++checked;
    }
  }
  // The table is not trivially one-sided.
  EXPECT_GT(holds, checked / 5);
  EXPECT_LT(holds, checked - checked / 5);
}

// One test per setting, so that they run side by side.
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstants) { expectBruteForceAnswers<TypeParam>(nullptr); }
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstantsPlain) {
  expectBruteForceAnswers<TypeParam>(&compilerSettings()[0]);
}
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstantsByClosedParts) {
  expectBruteForceAnswers<TypeParam>(&compilerSettings()[1]);
}
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstantsWithSharedRelations) {
  expectBruteForceAnswers<TypeParam>(&compilerSettings()[2]);
}
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstantsByClosedPartsWithSharedRelations) {
  expectBruteForceAnswers<TypeParam>(&compilerSettings()[3]);
}
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstantsAsTheProgramDecides) {
  expectBruteForceAnswers<TypeParam>(&compilerSettings()[4]);
}
TYPED_TEST(FormulaDecision, AgreesWithBruteForceOverConstantsInLearnedOrderWithTransducerJoins) {
  expectBruteForceAnswers<TypeParam>(&compilerSettings()[5]);
}

// The program's decision builds other automata for the same languages (it
// merges large unions, for one): nested disjunctions and long chains of
// implications, each level one operand larger, decide as the brute force.
TEST(LanguageOnlyDecision, NestedDisjunctionsAgreeWithBruteForce) {
  const DecisionSignature named = {{"a", 0}, {"b", 0}, {"c", 0}};
  const std::vector<Formula> atoms = {FRR2(R2Step(R), 1, 0), FNot(FRR1(R1NF(R), 0)), FRR2(R2Inv(R2Steps(R)), 0, 1),
                                      FNot(FRR2(R2Eq(), 1, 0))};
  Formula chain = FRR2(R2StepsEq(R), 0, 1), nested = FRR2(R2Step(R), 0, 0);
  for (int i = 0; i < 400; ++i) {
    chain = implies(atoms[static_cast<std::size_t>(i) % atoms.size()], chain);
    nested = FOr({atoms[static_cast<std::size_t>(i * 7) % atoms.size()], FAnd({nested, FTrue()})});
  }
  const std::vector<std::pair<std::string, Formula>> formulas = {
      {"implication chain", FForall(FForall(chain))},
      {"implication chain, exists", FExists(FExists(chain))},
      {"nested disjunction", FExists(FExists(nested))},
      {"negated nested disjunction", FNot(FExists(FForall(nested)))},
  };
  std::size_t holds = 0;
  for (const auto& sys : constantSystems()) {
    BruteForce bf({"a", "b", "c"}, {sys});
    for (const auto& [name, f] : formulas) {
      const bool got = Decision(f, named).decide({sys});
      EXPECT_EQ(got, bf.holds(f)) << name;
      holds += got;
    }
  }
  // Both answers occur.
  EXPECT_GT(holds, 0u);
  EXPECT_LT(holds, formulas.size() * constantSystems().size());
}

// ---------------------------------------------------------------- cross-checks

// Left-linear systems with ground right-hand sides.
std::vector<SystemS> unarySystems() {
  const std::vector<RuleS> pool = {
      rule(c("a"), c("b")),
      rule(c("b"), c("a")),
      rule(app("f", v("x")), app("f", c("a"))),
      rule(app("f", v("x")), c("a")),
      rule(app("f", c("a")), c("b")),
      rule(c("a"), app("f", c("b"))),
      rule(app("f", app("f", v("x"))), c("b")),
      rule(app("f", c("b")), app("f", c("a"))),
  };
  std::vector<SystemS> out = {{}};
  for (std::size_t i = 0; i < pool.size(); ++i) {
    out.push_back({pool[i]});
    for (std::size_t j = i + 1; j < pool.size(); ++j) out.push_back({pool[i], pool[j]});
  }
  return out;
}

TYPED_TEST(FormulaDecision, PropertiesImplyEachOtherAndMatchTheirExpansions) {
  const Sig abf = {constant("a"), constant("b"), unary("f")};
  const Formula cr = keyword("CR"), wcr = keyword("WCR"), unr = keyword("UNR"), unc = keyword("UNC"),
                nfp = keyword("NFP");
  std::size_t confluent = 0;
  const auto systems = unarySystems();
  for (const auto& sys : systems) {
    const std::vector<SystemS> s = {sys};
    const bool isCR = decide<TypeParam>(cr, abf, s), isWCR = decide<TypeParam>(wcr, abf, s),
               isUNR = decide<TypeParam>(unr, abf, s), isUNC = decide<TypeParam>(unc, abf, s),
               isNFP = decide<TypeParam>(nfp, abf, s);
    const std::string who = "system of " + std::to_string(sys.size()) + " rules";
    EXPECT_TRUE(!isCR || isWCR) << who;
    EXPECT_TRUE(!isCR || isUNR) << who;
    EXPECT_TRUE(!isCR || isNFP) << who;
    EXPECT_TRUE(!isNFP || isUNC) << who;
    EXPECT_EQ(decide<TypeParam>(crByHand(), abf, s), isCR) << who;
    EXPECT_EQ(decide<TypeParam>(wcrByHand(), abf, s), isWCR) << who;
    EXPECT_EQ(decide<TypeParam>(unrByHand(), abf, s), isUNR) << who;
    EXPECT_EQ(decide<TypeParam>(uncByHand(), abf, s), isUNC) << who;
    EXPECT_EQ(decide<TypeParam>(nfpByHand(), abf, s), isNFP) << who;
    for (const auto& setting : compilerSettings()) {
      EXPECT_EQ(decide<TypeParam>(cr, abf, s, setting), isCR) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(wcr, abf, s, setting), isWCR) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(unr, abf, s, setting), isUNR) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(unc, abf, s, setting), isUNC) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(nfp, abf, s, setting), isNFP) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(crByHand(), abf, s, setting), isCR) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(FAnd({cr, FNot(wcr)}), abf, s, setting), false) << who << ", " << setting.name;
      EXPECT_EQ(decide<TypeParam>(FOr({FNot(cr), unr}), abf, s, setting), true) << who << ", " << setting.name;
    }
    confluent += isCR;
  }
  EXPECT_GT(confluent, 0u);
  EXPECT_LT(confluent, systems.size());
}

TYPED_TEST(FormulaDecision, NegatedFormulaDecidesTheOpposite) {
  const Sig abf = {constant("a"), constant("b"), unary("f")};
  for (const auto& sys : unarySystems()) {
    for (const char* p : {"CR", "WCR", "UNC"}) {
      const Formula f = keyword(p);
      EXPECT_NE(decide<TypeParam>(f, abf, {sys}), decide<TypeParam>(FNot(f), abf, {sys})) << p;
      for (const auto& setting : compilerSettings())
        EXPECT_NE(decide<TypeParam>(f, abf, {sys}, setting), decide<TypeParam>(FNot(f), abf, {sys}, setting))
            << p << ", " << setting.name;
    }
  }
}

// ---------------------------------------------------------------- the library's entry

const DecisionSignature kABF = {{"a", 0}, {"b", 0}, {"f", 1}};

// The entry gives the compilers' answers, whatever the order of the names.
TEST(DecisionEntry, AgreesWithTheCompilers) {
  const Sig abf = {constant("a"), constant("b"), unary("f")};
  const DecisionSignature fba = {{"f", 1}, {"b", 0}, {"a", 0}};
  for (const char* p : {"CR", "WCR", "UNR", "UNC", "NFP", "SN", "WN"}) {
    const Formula f = keyword(p);
    const Decision inOrder(f, kABF), reversed(f, fba);
    for (const auto& sys : unarySystems()) {
      const bool want = decide<kinds::Shipped>(f, abf, {sys});
      EXPECT_EQ(inOrder.decide({sys}), want) << p;
      EXPECT_EQ(reversed.decide({sys}), want) << p;
    }
  }
}

// The fixed systems follow the systems of a call.
TEST(DecisionEntry, FixedSystemsFollowTheSystemsOfACall) {
  const Sig abf = {constant("a"), constant("b"), unary("f")};
  const SystemS toB = {rule(c("a"), c("b"))};
  const SystemS toA = {rule(c("b"), c("a"))};
  // Every step of system 0 is one of system 1.
  const Formula sub = FForall(FForall(implies(FRR2(R2Step({Fwd(0)}), 1, 0), FRR2(R2Step({Fwd(1)}), 1, 0))));
  const Decision withToB(sub, kABF, {toB});
  EXPECT_TRUE(withToB.decide({toB}));
  EXPECT_FALSE(withToB.decide({toA}));
  EXPECT_EQ(withToB.decide({toA}), decide<kinds::Shipped>(sub, abf, {toA, toB}));
}

TEST(DecisionEntry, OneDecisionFormulaServesManySignatures) {
  const Formula cr = keyword("CR");
  const DecisionFormula prepared(cr);
  EXPECT_EQ(prepared.normalForm(), decisionForm(cr));
  const DecisionSignature ab = {{"a", 0}, {"b", 0}};
  for (const DecisionSignature* sig : {&kABF, &ab}) {
    const Decision shared(prepared, *sig), own(cr, *sig);
    for (const auto& sys : constantSystems()) {
      if (std::any_of(sys.begin(), sys.end(), [](const RuleS& r) { return r.lhs == c("c") || r.rhs == c("c"); }))
        continue;
      EXPECT_EQ(shared.decide({sys}), own.decide({sys}));
    }
  }
}

TEST(DecisionEntry, SystemsHeldElsewhereAndNoSystems) {
  const Formula wn = keyword("WN");
  const Decision d(wn, kABF);
  for (const auto& sys : unarySystems()) {
    const std::vector<const DecisionSystem*> held = {&sys};
    EXPECT_EQ(d.decide(held), d.decide({sys}));
  }
  // A null pointer is no system, whether the formula names it or not.
  const DecisionSystem toB = {rule(c("a"), c("b"))};
  for (const std::vector<const DecisionSystem*>& held :
       {std::vector<const DecisionSystem*>{nullptr}, std::vector<const DecisionSystem*>{&toB, nullptr}}) {
    EXPECT_EQ(support::fatalText([&] { d.decide(held); }),
              "decision: system " + std::to_string(held.size() - 1) + " is a null pointer");
  }
  // Without systems a reference to system 0 is out of bounds.
  try {
    d.decide(std::vector<DecisionSystem>{});
    ADD_FAILURE() << "no stop";
  } catch (const util::FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "TRS index 0 out of bounds (0..<0)\nCallStack (from HasCallStack):\n"
              "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata");
  }
  EXPECT_TRUE(Decision(FTrue(), kABF).decide(std::vector<DecisionSystem>{}));
}

// A formula that names a system beyond the systems of a call stops the
// decision whichever operand settles it, under every setting, naming the
// reference that a compilation of the whole formula meets first (lists in
// their order, not sorted); the fixed systems count.
TEST(DecisionEntry, ASystemBeyondTheLastStopsWhateverSettlesTheFormula) {
  const auto parsed = [](const std::string& text) {
    auto r = parseFormula(util::freshConstantCount, {0}, text);
    if (const auto* f = std::get_if<Formula>(&r)) return *f;
    ADD_FAILURE() << "does not parse: " << text;
    return FFalse();
  };
  const auto beyond = [](int index, int count) {
    return "TRS index " + std::to_string(index) + " out of bounds (0..<" + std::to_string(count) +
           ")\nCallStack (from HasCallStack):\n"
           "  error, called at src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata";
  };
  struct Case {
    std::string formula;
    int index;
  };
  const std::vector<Case> cases = {
      {"CR | [1] CR", 1},
      {"[1] CR | CR", 1},
      {"~CR & [1] CR", 1},
      {"CR | COM([0],[1])", 1},
      {"exists x (x = x) | [1] CR", 1},
      {"CR | exists x ([1] (x -> x))", 1},
      {"LCom([3],[2,1])", 2},
      {"[0,3] ([1] CR) | [2] CR", 3},
      {"GCR => [1] SN", 1},
  };
  const DecisionSystem empty;
  for (const auto& tc : cases)
    for (const DecisionSettings settings :
         {DecisionSettings{},
          DecisionSettings{
              .closedParts = false, .sharedRelations = false, .derivedForms = false, .learnedOrder = false}}) {
      const Formula f = parsed(tc.formula);
      EXPECT_EQ(support::fatalText([&] { Decision(f, kABF, {}, settings).decide({empty}); }), beyond(tc.index, 1))
          << tc.formula;
      // With the system named, a fixed one.
      if (tc.index == 1) {
        EXPECT_EQ(support::fatalText([&] { Decision(f, kABF, {empty}, settings).decide({empty}); }), "(no stop)")
            << tc.formula;
      }
    }
}

// A join x ->* z *<- y of one list of systems is built as a composition of
// transducers where the settings say so, and both ways where they measure.
TEST(DecisionEntry, JoinsAreBuiltAsTheSettingsSay) {
  using Joins = DecisionSettings::Joins;
  const Formula cr = keyword("CR");
  const Formula joined = joinsAsTransducers(canonicalRelations(decisionForm(cr)));
  EXPECT_NE(joined, canonicalRelations(decisionForm(cr)));
  const DecisionFormula measured(cr), compositions(cr, {.joins = Joins::Compositions}),
      transducers(cr, {.joins = Joins::Transducers});
  ASSERT_EQ(measured.prepared().forms.size(), 2u);
  EXPECT_EQ(measured.prepared().forms[0].compiled, canonicalRelations(decisionForm(cr)));
  EXPECT_EQ(measured.prepared().forms[1].compiled, joined);
  EXPECT_NE(measured.prepared().choice, nullptr);
  ASSERT_EQ(compositions.prepared().forms.size(), 1u);
  EXPECT_EQ(compositions.prepared().forms[0].compiled, canonicalRelations(decisionForm(cr)));
  ASSERT_EQ(transducers.prepared().forms.size(), 1u);
  EXPECT_EQ(transducers.prepared().forms[0].compiled, joined);
  // Nothing to build otherwise: one form.
  const DecisionFormula sn(keyword("SN"));
  EXPECT_EQ(sn.prepared().forms.size(), 1u);
  EXPECT_EQ(sn.prepared().choice, nullptr);
  // Every form decides alike, trials and choices included.
  for (const DecisionFormula* f : {&measured, &compositions, &transducers}) {
    const Decision d(*f, kABF);
    for (const auto& sys : unarySystems()) EXPECT_EQ(d.decide({sys}), Decision(cr, kABF).decide({sys}));
  }
}

// A trial comes at every kTrialEvery-th decision when the decisions before it
// were slow; between trials the form whose trials took less time, the recent
// ones weighing more.
TEST(DecisionEntry, TheQuickerFormIsChosenByItsTrials) {
  using decision_detail::Choice;
  Choice c;
  // Quick decisions: no trial.
  for (std::uint64_t n = 0; n < 2 * Choice::kTrialEvery; ++n) {
    EXPECT_EQ(c.next(2), 0u) << n;
    c.decided(1000);
  }
  // Slow ones: a trial at the next point.
  for (std::uint64_t n = 0; n < Choice::kTrialEvery; ++n) {
    EXPECT_EQ(c.next(2), 0u) << n;
    c.decided(Choice::kWorthTrying);
  }
  EXPECT_EQ(c.next(2), 2u);
  c.record({3000000, 1000000});
  for (std::uint64_t n = 0; n + 1 < Choice::kTrialEvery; ++n) {
    EXPECT_EQ(c.next(2), 1u) << n;
    c.decided(2 * Choice::kWorthTrying);
  }
  EXPECT_EQ(c.next(2), 2u);
  // Later trials that favour the other form win it back.
  for (int i = 0; i < 3; ++i) c.record({1000000, 3000000});
  EXPECT_EQ(c.next(2), 0u);
}

// A rule outside the class that the decision decides stops it, whatever the
// formula and the settings, before anything is compiled, naming the system
// and the rule with the problem files' reasons: nothing is dropped or read as
// another rule.
TEST(DecisionEntry, RulesOutsideTheClassStopNamingTheRule) {
  const DecisionSignature abg = {{"a", 0}, {"b", 0}, {"g", 2}};
  const DecisionSignature ab = {{"a", 0}, {"b", 0}};
  const DecisionSignature af1 = {{"a", 0}, {"f", 1}};
  const auto g = [](TermS x, TermS y) { return TermS::Fun("g", {std::move(x), std::move(y)}); };
  const TermS faa = TermS::Fun("f", {c("a"), c("a")});
  struct Case {
    DecisionSignature sig;
    std::vector<SystemS> decided, fixed;
    std::string text;
  };
  const std::vector<Case> cases = {
      {kABF,
       {{rule(app("f", v("x")), v("x"))}},
       {},
       "decision: system 0: rule f(x) -> x is not variable-separated: variable x occurs on both sides"},
      {abg,
       {{rule(g(v("x"), v("x")), c("a"))}},
       {},
       "decision: system 0: rule g(x,x) -> a is not linear: variable x occurs twice in its left-hand side"},
      {abg,
       {{rule(c("a"), g(v("y"), v("y")))}},
       {},
       "decision: system 0: rule a -> g(y,y) is not linear: variable y occurs twice in its right-hand side"},
      {ab,
       {{}},
       {{rule(c("a"), c("b")), rule(c("a"), c("c"))}},
       "decision: fixed system 0: rule a -> c uses symbol c, which its system's signature does not declare"},
      {af1,
       {{rule(faa, c("a"))}},
       {},
       "decision: system 0: rule f(a,a) -> a uses symbol f with 2 arguments, but its system's signature declares "
       "arity 1"},
      {kABF,
       {{rule(c("a"), c("b"))}, {rule(c("h"), c("a"))}},
       {},
       "decision: system 1: rule h -> a uses symbol h, which its system's signature does not declare"},
      {kABF,
       {{rule(c("a"), c("b")), rule(c("#0"), c("a"))}},
       {},
       "decision: system 0: rule #0 -> a uses symbol #0, which its system's signature does not declare"},
      {kABF,
       {{rule(c("f"), c("a"))}},
       {},
       "decision: system 0: rule f -> a uses symbol f with 0 arguments, but its system's signature declares arity 1"},
      {kABF,
       {{}},
       {{rule(c("a"), c("b"))}, {rule(app("f", v("x")), app("f", v("x")))}},
       "decision: fixed system 1: rule f(x) -> f(x) is not variable-separated: variable x occurs on both sides"},
      // The first reason of the first rule, in the file check's order.
      {abg,
       {{rule(c("a"), c("b")), rule(g(v("x"), v("x")), app("h", v("x")))}},
       {},
       "decision: system 0: rule g(x,x) -> h(x) is not linear: variable x occurs twice in its left-hand side"},
      {{{"a", 0}, {"f", 1}, {"f", 2}}, {{}}, {}, "decision: the signature gives symbol f two arities, 1 and 2"},
      // Arities above the bound of problem files stop before any argument
      // list is built, in the order of the entries.
      {{{"a", 0}, {"h", 65536}},
       {{rule(c("a"), c("a"))}},
       {},
       "decision: arity 65536 of symbol h exceeds the supported maximum of 65535"},
      {{{"a", 0}, {"f", 1}, {"f", std::numeric_limits<std::int64_t>::max()}},
       {{}},
       {},
       "decision: arity 9223372036854775807 of symbol f exceeds the supported maximum of 65535"},
  };
  const DecisionSettings plain{
      .closedParts = false, .sharedRelations = false, .derivedForms = false, .learnedOrder = false};
  for (const auto& tc : cases)
    for (const char* property : {"CR", "WCR", "SN"})
      for (const DecisionSettings settings : {DecisionSettings{}, plain}) {
        const Formula f = keyword(property);
        EXPECT_EQ(support::fatalText([&] { Decision(f, tc.sig, tc.fixed, settings).decide(tc.decided); }), tc.text)
            << property;
      }
  // A formula that looks at no system stops all the same.
  EXPECT_EQ(support::fatalText([&] { Decision(FTrue(), abg).decide({{rule(g(v("x"), v("x")), c("a"))}}); }),
            "decision: system 0: rule g(x,x) -> a is not linear: variable x occurs twice in its left-hand side");
}

// Inside the class: variables on the left alone or on the right alone, a
// variable left side, a name listed twice with one arity, a negative arity
// (which counts as 0).
TEST(DecisionEntry, RulesInsideTheClassAreDecided) {
  const Formula cr = keyword("CR");
  const DecisionSignature twice = {{"a", 0}, {"b", 0}, {"f", 1}, {"a", 0}};
  EXPECT_FALSE(Decision(cr, twice).decide({{rule(app("f", v("x")), c("a")), rule(app("f", v("y")), c("b"))}}));
  EXPECT_TRUE(Decision(cr, kABF).decide({{rule(app("f", v("x")), c("a"))}}));
  EXPECT_FALSE(Decision(keyword("SN"), kABF).decide({{rule(c("a"), app("f", v("y")))}}));
  EXPECT_FALSE(Decision(keyword("SN"), kABF).decide({{rule(v("x"), c("a"))}}));
  // The largest arity is given.
  EXPECT_TRUE(Decision(FTrue(), {{"a", 0}, {"h", 65535}}).decide({{rule(c("a"), c("a"))}}));
  const DecisionSignature negative = {{"a", -1}, {"b", 0}};
  EXPECT_TRUE(Decision(keyword("SN"), negative).decide({{rule(c("a"), c("b"))}}));
  EXPECT_FALSE(Decision(keyword("SN"), negative).decide({{rule(c("a"), c("b")), rule(c("b"), c("a"))}}));
}

// A formula with a free variable has no truth value: it stops, whatever the
// settings and wherever the variable stands, before any system is looked at.
// So does a negative index, which no quantifier binds.
TEST(DecisionEntry, AFormulaWithAFreeVariableStops) {
  const std::vector<Formula> open = {
      FRR1(R1NF(R), 0),
      FNot(FRR1(R1NF(R), 0)),
      FExists(FRR2(R2Step(R), 0, 1)),
      FAnd({keyword("CR"), FForall(FRR2(R2Steps(R), 1, 2))}),
      FExtendSig(FRR1(R1NF(R), 0), 1),
      FForall(FRR2(R2Step({Trs{}}), 0, -1)),
      FRR1(R1NF(R), -1),
      FExists(FExists(FRR2(R2Step(R), -5, 1))),
      FOr({keyword("CR"), FNot(FExtendSig(FExists(FRR2(R2Join(R), 0, -1)), 1))}),
      FRestrict(FForall(FRR2(R2Eq(), -1, 0)), {0}),
  };
  const DecisionSettings plain{
      .closedParts = false, .sharedRelations = false, .derivedForms = false, .learnedOrder = false};
  const DecisionSystem toB = {rule(c("a"), c("b"))};
  for (std::size_t i = 0; i < open.size(); ++i)
    for (const DecisionSettings settings : {DecisionSettings{}, plain}) {
      EXPECT_EQ(support::fatalText([&] { DecisionFormula(open[i], settings); }), "decision: the formula is not closed")
          << i;
      EXPECT_EQ(support::fatalText([&] { Decision(open[i], kABF, {}, settings).decide({toB}); }),
                "decision: the formula is not closed")
          << i;
    }
  // Bound below, free nowhere.
  EXPECT_TRUE(Decision(FExists(FExtendSig(FRR1(R1NF(R), 0), 1)), kABF).decide({toB}));
  // The one a library user met: answered false before.
  EXPECT_EQ(support::fatalText([] {
              Decision(FForall(FRR2(R2Step({Trs{}}), 0, -1)), {{"a", 0}, {"f", 1}}).decide({DecisionSystem{}});
            }),
            "decision: the formula is not closed");
}

// A stop reaches every thread that asks at once.
TEST(DecisionEntry, ConcurrentCallsEachGetTheStop) {
  const Decision d(FRestrict(keyword("CR"), {5}), kABF);
  const DecisionSystem toB = {rule(c("a"), c("b"))};
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] { got[t] = support::fatalText([&] { d.decide({toB}); }); });
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < got.size(); ++t)
    EXPECT_EQ(got[t],
              "TRS index 5 out of bounds (0..<1)\nCallStack (from HasCallStack):\n  error, called at "
              "src/Formula/Automata:74:39 in tarnlib-1.1-inplace:Formula.Automata")
        << t;
  EXPECT_TRUE(Decision(FRestrict(keyword("CR"), {1}), kABF).decide({toB, toB}));
}

// One decision is asked from several threads at once, as the search does.
TEST(DecisionEntry, ConcurrentCallsGiveTheSequentialAnswers) {
  const Decision d(keyword("CR"), kABF);
  const auto systems = unarySystems();
  std::vector<char> want;
  for (const auto& sys : systems) want.push_back(d.decide({sys}));
  std::vector<std::vector<char>> got(4, std::vector<char>(systems.size()));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < got.size(); ++t)
    threads.emplace_back([&, t] {
      // Each thread in its own order.
      for (std::size_t i = 0; i < systems.size(); ++i) {
        const std::size_t k = (i + t * 7) % systems.size();
        got[t][k] = d.decide({systems[k]});
      }
    });
  for (auto& t : threads) t.join();
  for (const auto& g : got) EXPECT_EQ(g, want);
}

}  // namespace
}  // namespace tarn::formula
