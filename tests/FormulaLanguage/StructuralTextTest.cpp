/*
 * Checks the text written for formulas, relations and log values, character by character. The
 * writers take a precedence, a value and the text that should follow it; toText gives the form
 * without outer parentheses. A value with fields gets parentheses from precedence 11 upwards, a
 * bare name gets none, and a negative integer gets them from 7 upwards. The tables go through
 * check(), from the smallest types to whole certificates, and the last test writes a value far too
 * deep for a recursive walk.
 */
#include "FormulaLanguage/StructuralText.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tarn::formula;

namespace {

// Both strings are computed while the table is being built, so an exception from a writer ends the
// test before any row is compared.
struct Case {
  std::string got;
  std::string want;
};

// Rows are named by their index, counted from 0, because a failure reports the same source line
// for each of them. EXPECT lets the later rows run after a mismatch.
void check(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// The magnitude of this value does not fit in Int, so a writer that negates first and prints the
// digits afterwards would overflow on it.
constexpr Int kMin = std::numeric_limits<Int>::min();

}  // namespace

TEST(FormulaShow, PrecedenceIntegersListsAndFollowingText) {
  // The rows sit on both sides of each threshold: Fwd 3 is bare at 10 and wrapped at 11, and -3 is
  // bare at 6 and wrapped at 7. Following text lands after the closing parenthesis, as in "(Fwd
  // 3)x". Zero and positive integers stay bare even at 11. The writer handed to writeListWith
  // receives an element and the text to put after it.
  check({
      {writePrec(10, Fwd(3), ""), "Fwd 3"},
      {writePrec(11, Fwd(3), ""), "(Fwd 3)"},
      {writePrec(-1, Fwd(3), ""), "Fwd 3"},
      {writePrec(12, Fwd(3), ""), "(Fwd 3)"},
      {writePrec(11, Fwd(3), "x"), "(Fwd 3)x"},
      {toText(Fwd(3)), "Fwd 3"},
      {writePrec(11, PAny, "x"), "PAnyx"},
      {writeInt(11, -3, ""), "(-3)"},
      {writeInt(7, -3, ""), "(-3)"},
      {writeInt(6, -3, ""), "-3"},
      {writeInt(0, -3, ""), "-3"},
      {writeInt(11, 3, ""), "3"},
      {writeInt(11, 0, ""), "0"},
      {writeInt(11, kMin, ""), "(-9223372036854775808)"},
      {writeInt(0, 42, "x"), "42x"},
      {writeList(std::vector<Trs>{}, "x"), "[]x"},
      {writeList(std::vector<Trs>{Fwd(1)}, ""), "[Fwd 1]"},
      {writeListWith([](Int n, const std::string& s) { return writeInt(0, n, s); }, std::vector<Int>{0, -1}, ""),
       "[0,-1]"},
      {toText(ARoot({})), "ARoot []"},
  });
}

// A constructor's fields are written as at precedence 11, so Bwd(-2) becomes "Bwd (-2)", and "(Bwd
// (-2))" when it is a field itself. List elements start again from 0, which is why "[Fwd (-1)]"
// has no parentheses around Fwd. A list brings its own brackets and gets no others.
TEST(FormulaShow, SystemReferencesAndTransducers) {
  // Two different leaves, so that exchanged operands in the two-field constructors show up in the
  // text.
  const GTT_rel r0 = ARoot({Fwd(0)}), r1 = ARoot({Fwd(1)});
  check({
      {writePrec(0, Fwd(0), ""), "Fwd 0"},
      {writePrec(10, Fwd(0), ""), "Fwd 0"},
      {writePrec(11, Fwd(0), ""), "(Fwd 0)"},
      {toText(Bwd(7)), "Bwd 7"},
      {toText(Bwd(-2)), "Bwd (-2)"},
      {writePrec(11, Bwd(-2), ""), "(Bwd (-2))"},
      {toText(Fwd(kMin)), "Fwd (-9223372036854775808)"},
      {writeList(std::vector<Trs>{}, ""), "[]"},
      {writeList(std::vector<Trs>{Fwd(0), Bwd(1)}, ""), "[Fwd 0,Bwd 1]"},
      {writeList(std::vector<Trs>{Fwd(-1)}, ""), "[Fwd (-1)]"},
      {writePrec(11, ARoot({}), ""), "(ARoot [])"},
      {toText(GSteps({Fwd(0), Bwd(1)})), "GSteps [Fwd 0,Bwd 1]"},
      {toText(GInv(r0)), "GInv (ARoot [Fwd 0])"},
      {toText(AUnion(ARoot({}), GSteps({Bwd(2)}))), "AUnion (ARoot []) (GSteps [Bwd 2])"},
      {writePrec(11, AUnion(ARoot({}), GSteps({Bwd(2)})), ""), "(AUnion (ARoot []) (GSteps [Bwd 2]))"},
      {toText(AComp(r0, r1)), "AComp (ARoot [Fwd 0]) (ARoot [Fwd 1])"},
      {toText(GComp(r0, r1)), "GComp (ARoot [Fwd 0]) (ARoot [Fwd 1])"},
      {toText(ATrancl(GTrancl(GInv(r0)))), "ATrancl (GTrancl (GInv (ARoot [Fwd 0])))"},
      {writePrec(11, GInv(ARoot({})), "x"), "(GInv (ARoot []))x"},
      {writePrec(11, PRoot, ""), "PRoot"},
      {writePrec(0, EStrictParallel, "x"), "EStrictParallelx"},
      {toText(PNonRoot), "PNonRoot"},
      {toText(EParallel), "EParallel"},
      {writeList(std::vector<Pos_step>{PRoot, PAny}, ""), "[PRoot,PAny]"},
      {writeList(std::vector<Ext_step>{}, ""), "[]"},
      {writeList(std::vector<GTT_rel>{GInv(ARoot({})), GSteps({})}, ""), "[GInv (ARoot []),GSteps []]"},
  });
}

// Parentheses follow the fields and not the nesting depth: R2Eq stays bare inside any constructor,
// while R2Inv R2Eq is wrapped as soon as it is a field. R2GTT mixes both kinds, a wrapped
// transducer followed by two bare step names.
TEST(FormulaShow, BinaryRelations) {
  check({
      {writePrec(0, R2Eq(), ""), "R2Eq"},
      {writePrec(11, R2Eq(), ""), "R2Eq"},
      {toText(R2Inv(R2Eq())), "R2Inv R2Eq"},
      {writePrec(11, R2Inv(R2Eq()), ""), "(R2Inv R2Eq)"},
      {toText(R2Union(R2Inv(R2Eq()), R2Eq())), "R2Union (R2Inv R2Eq) R2Eq"},
      {toText(R2Inv(R2Inv(R2Inv(R2Eq())))), "R2Inv (R2Inv (R2Inv R2Eq))"},
      {toText(R2Diag(R1Terms())), "R2Diag R1Terms"},
      {toText(R2Diag(R1Inf(R2Eq()))), "R2Diag (R1Inf R2Eq)"},
      {toText(R2Prod(R1Terms(), R1NF({}))), "R2Prod R1Terms (R1NF [])"},
      {toText(R2Step({})), "R2Step []"},
      {writePrec(11, R2Step({}), "x"), "(R2Step [])x"},
      {toText(R2Join({Fwd(0), Bwd(1)})), "R2Join [Fwd 0,Bwd 1]"},
      {toText(R2Steps({Fwd(-1)})), "R2Steps [Fwd (-1)]"},
      {toText(R2GTT(ARoot({Fwd(0)}), PAny, ESingle)), "R2GTT (ARoot [Fwd 0]) PAny ESingle"},
      {writePrec(11, R2GTT(ARoot({Fwd(0)}), PAny, ESingle), ""), "(R2GTT (ARoot [Fwd 0]) PAny ESingle)"},
      {toText(R2GTT(GSteps({}), PNonRoot, EStrictParallel)), "R2GTT (GSteps []) PNonRoot EStrictParallel"},
      {toText(R2Reflc(R2Eq())), "R2Reflc R2Eq"},
      {writeList(std::vector<RR2_rel>{R2Eq(), R2Inv(R2Eq())}, ""), "[R2Eq,R2Inv R2Eq]"},
      {writeList(std::vector<RR2_rel>{}, ""), "[]"},
      {toText(R2Inter(R2Diff(R2Eq(), R2Comp(R2Eq(), R2Eq())), R2Eq())),
       "R2Inter (R2Diff R2Eq (R2Comp R2Eq R2Eq)) R2Eq"},
  });
}

TEST(FormulaShow, EveryListConstructorOfBinaryRelationsHasItsName) {
  // These constructors share one shape and differ by name alone. Giving them all the same list
  // means that a name attached to the wrong constructor is the one thing that can make a row fail.
  const std::vector<std::pair<RR2_rel, std::string>> cases = {
      {R2Step({Fwd(0)}), "R2Step [Fwd 0]"},
      {R2StepEq({Fwd(0)}), "R2StepEq [Fwd 0]"},
      {R2Steps({Fwd(0)}), "R2Steps [Fwd 0]"},
      {R2StepsEq({Fwd(0)}), "R2StepsEq [Fwd 0]"},
      {R2StepsNF({Fwd(0)}), "R2StepsNF [Fwd 0]"},
      {R2ParStep({Fwd(0)}), "R2ParStep [Fwd 0]"},
      {R2RootStep({Fwd(0)}), "R2RootStep [Fwd 0]"},
      {R2RootStepEq({Fwd(0)}), "R2RootStepEq [Fwd 0]"},
      {R2RootSteps({Fwd(0)}), "R2RootSteps [Fwd 0]"},
      {R2RootStepsEq({Fwd(0)}), "R2RootStepsEq [Fwd 0]"},
      {R2NonRootStep({Fwd(0)}), "R2NonRootStep [Fwd 0]"},
      {R2NonRootStepEq({Fwd(0)}), "R2NonRootStepEq [Fwd 0]"},
      {R2NonRootSteps({Fwd(0)}), "R2NonRootSteps [Fwd 0]"},
      {R2NonRootStepsEq({Fwd(0)}), "R2NonRootStepsEq [Fwd 0]"},
      {R2Meet({Fwd(0)}), "R2Meet [Fwd 0]"},
      {R2Join({Fwd(0)}), "R2Join [Fwd 0]"},
  };
  for (const auto& [r, want] : cases) EXPECT_EQ(toText(r), want);
}

// Unary and binary relations contain each other, so several rows cross between the two writers,
// for example R1Inf (R2Diag (R1NF [])). The index of R1Proj is a field and is wrapped when
// negative; 0, 1 and 2 are not.
TEST(FormulaShow, UnaryRelations) {
  check({
      {writePrec(0, R1Terms(), ""), "R1Terms"},
      {writePrec(11, R1Terms(), "x"), "R1Termsx"},
      {writePrec(10, R1Union(R1Terms(), R1Terms()), ""), "R1Union R1Terms R1Terms"},
      {writePrec(11, R1Union(R1Terms(), R1Terms()), ""), "(R1Union R1Terms R1Terms)"},
      {toText(R1NF({})), "R1NF []"},
      {writePrec(11, R1NF({}), ""), "(R1NF [])"},
      {toText(R1NF({Fwd(0), Bwd(1)})), "R1NF [Fwd 0,Bwd 1]"},
      {toText(R1NF({Fwd(-1)})), "R1NF [Fwd (-1)]"},
      {toText(R1Proj(1, R2Eq())), "R1Proj 1 R2Eq"},
      {toText(R1Proj(0, R2Eq())), "R1Proj 0 R2Eq"},
      {toText(R1Proj(-1, R2Eq())), "R1Proj (-1) R2Eq"},
      {writePrec(11, R1Proj(-1, R2Eq()), ""), "(R1Proj (-1) R2Eq)"},
      {toText(R1Inf(R2Eq())), "R1Inf R2Eq"},
      {toText(R1Fin(R2Inv(R2Eq()))), "R1Fin (R2Inv R2Eq)"},
      {toText(R1Diff(R1Terms(), R1Inf(R2Eq()))), "R1Diff R1Terms (R1Inf R2Eq)"},
      {toText(R1Union(R1Inter(R1Terms(), R1NF({})), R1Terms())), "R1Union (R1Inter R1Terms (R1NF [])) R1Terms"},
      {toText(R1Inf(R2Diag(R1NF({})))), "R1Inf (R2Diag (R1NF []))"},
      {toText(R1Proj(2, R2Prod(R1Terms(), R1Terms()))), "R1Proj 2 (R2Prod R1Terms R1Terms)"},
      {writePrec(11, R1Inter(R1Terms(), R1Terms()), "x"), "(R1Inter R1Terms R1Terms)x"},
      {toText(R1Diff(R1Terms(), R1NF({}))), "R1Diff R1Terms (R1NF [])"},
      {writeList(std::vector<RR1_rel>{}, "x"), "[]x"},
      {writeList(std::vector<RR1_rel>{R1Terms(), R1NF({})}, ""), "[R1Terms,R1NF []]"},
  });
}

// The same integer looks different by position: -1 is "(-1)" as the variable of FRR1 but "-1"
// inside the list of FRestrict, because list elements are written at precedence 0. FExtendSig and
// FRestrict put the formula before the number or list.
TEST(FormulaShow, Formulas) {
  check({
      {writePrec(11, FTrue(), ""), "FTrue"},
      {writePrec(0, FFalse(), ""), "FFalse"},
      {writePrec(10, FNot(FTrue()), ""), "FNot FTrue"},
      {writePrec(11, FNot(FTrue()), ""), "(FNot FTrue)"},
      {writePrec(11, FNot(FTrue()), "x"), "(FNot FTrue)x"},
      {toText(FNot(FNot(FFalse()))), "FNot (FNot FFalse)"},
      {toText(FExists(FForall(FRR2(R2Eq(), 0, 1)))), "FExists (FForall (FRR2 R2Eq 0 1))"},
      {toText(FRR1(R1Terms(), 0)), "FRR1 R1Terms 0"},
      {toText(FRR1(R1Terms(), -1)), "FRR1 R1Terms (-1)"},
      {toText(FRR2(R2Step({Fwd(0)}), -2, 3)), "FRR2 (R2Step [Fwd 0]) (-2) 3"},
      {toText(FExtendSig(FTrue(), 2)), "FExtendSig FTrue 2"},
      {toText(FExtendSig(FTrue(), -2)), "FExtendSig FTrue (-2)"},
      {toText(FAnd({})), "FAnd []"},
      {toText(FOr({FTrue(), FNot(FFalse())})), "FOr [FTrue,FNot FFalse]"},
      {toText(FRestrict(FFalse(), {})), "FRestrict FFalse []"},
      {toText(FRestrict(FFalse(), {0, -1})), "FRestrict FFalse [0,-1]"},
      {toText(FNot(FAnd({FTrue()}))), "FNot (FAnd [FTrue])"},
      {writeList(std::vector<Formula>{}, "x"), "[]x"},
      {writeList(std::vector<Formula>{FTrue(), FFalse()}, ""), "[FTrue,FFalse]"},
      {toText(FNot(FTrue())), "FNot FTrue"},
      {toText(FExtendSig(FRestrict(FAnd({FRR1(R1NF({Bwd(1)}), 0)}), {2}), 1)),
       "FExtendSig (FRestrict (FAnd [FRR1 (R1NF [Bwd 1]) 0]) [2]) 1"},
  });
}

TEST(FormulaShow, CompilationLog) {
  // One step with each of its four parts filled, so that the row using it covers the tuple nested
  // in a list nested in a certificate.
  const Certificate one{{ProofStep{1, IAnd({2, 3}), FTrue(), {Size(4, 6, 0)}}}, Empty, 9};
  // A ProofStep is written as a plain tuple without a constructor name. Its parentheses belong to
  // the tuple, so precedence 11 adds no second pair, and its parts are written at 0, which leaves
  // the leading -1 bare. A Certificate has a name and is wrapped like other values with fields.
  check({
      {writePrec(10, Size(4, 6, 0), ""), "Size 4 6 0"},
      {writePrec(11, Size(4, 6, 0), ""), "(Size 4 6 0)"},
      {toText(Size(1, -2, 3)), "Size 1 (-2) 3"},
      {writePrec(0, EDistribAndOr, ""), "EDistribAndOr"},
      {writePrec(11, EDistribOrAnd, ""), "EDistribOrAnd"},
      {writePrec(11, Nonempty, ""), "Nonempty"},
      {writePrec(11, Empty, "x"), "Emptyx"},
      {toText(IRR1(R1Terms(), 5)), "IRR1 R1Terms 5"},
      {toText(IRR1(R1Inf(R2Eq()), -1)), "IRR1 (R1Inf R2Eq) (-1)"},
      {toText(IRR2(R2Eq(), 1, 2)), "IRR2 R2Eq 1 2"},
      {writePrec(11, IRR2(R2Eq(), 1, 2), ""), "(IRR2 R2Eq 1 2)"},
      {toText(IAnd({})), "IAnd []"},
      {writePrec(11, IAnd({}), ""), "(IAnd [])"},
      {toText(IOr({1, -2})), "IOr [1,-2]"},
      {toText(INot(3)), "INot 3"},
      {toText(INot(-3)), "INot (-3)"},
      {writePrec(11, INot(-3), ""), "(INot (-3))"},
      {toText(IExists(0)), "IExists 0"},
      {toText(INNFPlus(7)), "INNFPlus 7"},
      {toText(IRename(2, {0, 1})), "IRename 2 [0,1]"},
      {toText(IRepl(EDistribOrAnd, {1, -2}, -3)), "IRepl EDistribOrAnd [1,-2] (-3)"},
      {toText(Certificate{{}, Nonempty, 0}), "Certificate [] Nonempty 0"},
      {writePrec(11, Certificate{{}, Nonempty, 0}, ""), "(Certificate [] Nonempty 0)"},
      {toText(Certificate{{}, Empty, -3}), "Certificate [] Empty (-3)"},
      {toText(one), "Certificate [(1,IAnd [2,3],FTrue,[Size 4 6 0])] Empty 9"},
      {writeTuple(ProofStep{-1, INot(-2), FNot(FTrue()), {}}, ""), "(-1,INot (-2),FNot FTrue,[])"},
      {writePrec(11, ProofStep{-1, INot(-2), FNot(FTrue()), {}}, "x"), "(-1,INot (-2),FNot FTrue,[])x"},
      {writeList(std::vector<ProofStep>{{1, IRR1(R1Terms(), 0), FTrue(), {}},
                                        {2, INot(1), FFalse(), {Size(1, 2, 3), Size(4, 5, 6)}}},
                 ""),
       "[(1,IRR1 R1Terms 0,FTrue,[]),(2,INot 1,FFalse,[Size 1 2 3,Size 4 5 6])]"},
      {writeList(std::vector<Claim>{Empty, Nonempty}, ""), "[Empty,Nonempty]"},
      {writeList(std::vector<Info>{Size(1, 2, 3), Size(4, 5, 6)}, ""), "[Size 1 2 3,Size 4 5 6]"},
      {writeList(std::vector<Inference>{IAnd({}), INot(1)}, ""), "[IAnd [],INot 1]"},
      {writeList(std::vector<Equivalence>{}, "x"), "[]x"},
      {writeList(std::vector<Certificate>{}, "x"), "[]x"},
  });
}

// Building, writing and finally releasing the chain all happen here, so each of them has to cope
// with the full depth on the ordinary test stack.
TEST(FormulaShow, DeepValuesAreWrittenWithoutExhaustingTheStack) {
  Formula f = FTrue();
  constexpr int kDepth = 200000;
  for (int i = 0; i < kDepth; ++i) f = FNot(f);
  // The length formula is easy to check for two levels: "FNot (FNot FTrue)" has 5 + 6 + 5 + 1 = 17
  // characters. For 200000 levels it gives 1400003.
  const std::string text = toText(f);
  // "FNot " then "(FNot " per inner level, "FTrue", and one ")" per level.
  ASSERT_EQ(text.size(), 5 + 6 * (kDepth - 1) + 5 + (kDepth - 1));
  // 17 characters cover the unwrapped outer level and two wrapped ones: 5 + 6 + 6.
  EXPECT_EQ(text.substr(0, 17), "FNot (FNot (FNot ");
  EXPECT_EQ(text.find("FTrue"), 5 + 6 * (kDepth - 1));
  // Nothing but closing parentheses may follow the innermost name. Together with the length check,
  // this fixes how many there are.
  EXPECT_EQ(text.find_first_not_of(')', text.find("FTrue") + 5), std::string::npos);
}
