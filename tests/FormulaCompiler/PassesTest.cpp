/*
 * Runs the passes that rewrite or measure formula trees and compares what they give with results
 * written out by hand. Most tests walk a table of small formulas, compare as text or by formula
 * equality, and name the case on failure. Inputs that must stop the run go through fatalText,
 * which hands back the message. Two tests feed very deep or heavily shared formulas, where a pass
 * that recursed per level or walked each path would not get through. The atoms a, b and c serve
 * several tables, and those of the negation normal form depend on their order.
 */
#include "FormulaCompiler/Passes.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>

#include "FormulaLanguage/SmallStack.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "Support/FatalText.hpp"
#include "Util/Error.hpp"

using namespace tarn::formula;

namespace {

// An atom that mentions system numbers 0..3 forwards and backwards, so that
// every reference's renumbering shows in its text.
Formula probe() { return FRR2(R2Step({Fwd(0), Bwd(0), Fwd(1), Bwd(1), Fwd(2), Bwd(2), Fwd(5), Bwd(5)}), 0, 1); }
// Uses the same variables 0 and 1 as probe, so an expected atom differs from the probe in its list
// of systems alone.
Formula stepAtom(std::vector<Trs> ts) { return FRR2(R2Step(std::move(ts)), 0, 1); }

using tarn::support::fatalText;

// The sorted lists in the NNF table rely on b coming before c and c before a. Changing a
// constructor or a variable here changes the expected order there, and the assertions at the head
// of that test catch it.
const Formula a = FRR2(R2Step({Fwd(0)}), 0, 1);
const Formula b = FRR1(R1NF({Fwd(0)}), 0);
const Formula c = FRR1(R1NF({Fwd(1)}), 1);

}  // namespace

TEST(Reindex, RestrictionsRenumberTheirBodies) {
  struct Case {
    Formula in;
    Formula want;
  };
  // A body position picks the entry at that place of the list: under {2, 0}, 0 becomes 2 and 1
  // becomes 0, while 2 and 5 lie beyond the list and keep their numbers. Nested lists apply from
  // the inside out: with {1} inside {4, 7}, 0 goes to 1 and then to 7, and 1 falls past the inner
  // list and goes to 7 through the outer one.
  const std::vector<Case> cases = {
      {probe(), probe()},
      {FRestrict(probe(), {2, 0}), stepAtom({Fwd(2), Bwd(2), Fwd(0), Bwd(0), Fwd(2), Bwd(2), Fwd(5), Bwd(5)})},
      {FRestrict(probe(), {}), probe()},
      {FRestrict(FRestrict(probe(), {1}), {4, 7}),
       stepAtom({Fwd(7), Bwd(7), Fwd(7), Bwd(7), Fwd(2), Bwd(2), Fwd(5), Bwd(5)})},
      // Position 5 lies beyond the outer list and reaches the identity.
      {FRestrict(FRestrict(stepAtom({Fwd(0), Fwd(1)}), {5}), {1}), stepAtom({Fwd(5), Fwd(1)})},
      {FRestrict(stepAtom({Fwd(0), Fwd(1)}), {3, 3}), stepAtom({Fwd(3), Fwd(3)})},
      {FNot(FExists(FForall(FExtendSig(FAnd({FRestrict(a, {4}), FOr({FRestrict(b, {6}), FAnd({}), FOr({})})}), 2)))),
       FNot(FExists(FForall(
           FExtendSig(FAnd({FRR2(R2Step({Fwd(4)}), 0, 1), FOr({FRR1(R1NF({Fwd(6)}), 0), FAnd({}), FOr({})})}), 2))))},
      {FRestrict(FAnd({FTrue(), FFalse(), FRR1(R1Terms(), -4), FRR2(R2Eq(), 3, 2)}), {9}),
       FAnd({FTrue(), FFalse(), FRR1(R1Terms(), -4), FRR2(R2Eq(), 3, 2)})},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Formula got = elimRestrict(cases[i].in);
    EXPECT_EQ(toText(got), toText(cases[i].want)) << "case " << i;
    // This guards the table as well: an expected formula that still held a restriction would pass
    // the comparison above and fail here.
    EXPECT_EQ(toText(got).find("FRestrict"), std::string::npos);
  }
}

// With the list {9, 8}, position 0 becomes 9 and position 1 becomes 8, while the direction of a
// reference stays, so t0 must turn into t9 wherever it occurs.
TEST(Reindex, EveryRelationFormIsRenumberedAndNothingElseChanges) {
  const std::vector<Trs> t0 = {Fwd(0), Bwd(1)}, t9 = {Fwd(9), Bwd(8)};
  // One tree nests transducer, unary and binary forms, so a form that did not pass the list on to
  // its operands would leave a 0 or 1 behind. The empty ARoot, the projection index -1 and the
  // position and number arguments of R2GTT hold no system number and must come out as they went
  // in.
  const RR2_rel in = R2Union(
      R2GTT(AUnion(GInv(ARoot(t0)), AComp(ATrancl(GSteps(t0)), GComp(GTrancl(ARoot({})), ARoot(t0)))), PNonRoot,
            EStrictParallel),
      R2Comp(
          R2Diag(R1Union(R1NF(t0), R1Inter(R1Inf(R2Join(t0)), R1Diff(R1Terms(), R1Fin(R2Meet(t0)))))),
          R2Inter(R2Prod(R1Proj(-1, R2StepsNF(t0)), R1Terms()), R2Diff(R2Inv(R2Reflc(R2NonRootStepsEq(t0))), R2Eq()))));
  const RR2_rel want = R2Union(
      R2GTT(AUnion(GInv(ARoot(t9)), AComp(ATrancl(GSteps(t9)), GComp(GTrancl(ARoot({})), ARoot(t9)))), PNonRoot,
            EStrictParallel),
      R2Comp(
          R2Diag(R1Union(R1NF(t9), R1Inter(R1Inf(R2Join(t9)), R1Diff(R1Terms(), R1Fin(R2Meet(t9)))))),
          R2Inter(R2Prod(R1Proj(-1, R2StepsNF(t9)), R1Terms()), R2Diff(R2Inv(R2Reflc(R2NonRootStepsEq(t9))), R2Eq()))));
  const ReindexList l = restrictIndices(identityIndices(), {9, 8});
  EXPECT_EQ(toText(reindexRR2(l, in)), toText(want));
  // The variables 4 and 0 and the extension count 3 are plain numbers too, but not system
  // positions, so they stay.
  EXPECT_EQ(reindexFormula(l, FExtendSig(FRR2(in, 4, 0), 3)), FExtendSig(FRR2(want, 4, 0), 3));
  // The loop counts through the enumerators from R2Step to R2Join. A tag placed between them must
  // therefore be a form that R2WithTrs can build from a list of systems.
  for (int k = static_cast<int>(RR2_rel::Tag::R2Step); k <= static_cast<int>(RR2_rel::Tag::R2Join); ++k) {
    const auto tag = static_cast<RR2_rel::Tag>(k);
    EXPECT_EQ(reindexRR2(l, R2WithTrs(tag, t0)), R2WithTrs(tag, t9)) << k;
  }
  EXPECT_EQ(reindexTrs(l, Bwd(1)), Bwd(8));
  EXPECT_EQ(reindexRR1(l, R1NF({Fwd(1)})), R1NF({Fwd(8)}));
  EXPECT_EQ(reindexGTT(l, GSteps({Fwd(0)})), GSteps({Fwd(9)}));
}

TEST(Reindex, LookupsFailOnlyForUsedPositions) {
  // This list has no identity behind it, unlike the one elimRestrict starts from, so position 1 is
  // an error here and not a number that passes through.
  const ReindexList seven({7});
  EXPECT_EQ(reindexFormula(seven, FRR2(R2Step({Fwd(0)}), 0, 1)), FRR2(R2Step({Fwd(7)}), 0, 1));
  EXPECT_EQ(fatalText([&] { reindexFormula(seven, FRR2(R2Step({Fwd(1)}), 0, 1)); }),
            "restriction elimination: system position 1 beyond a list of 1 systems");
  EXPECT_EQ(fatalText([&] { reindexFormula(seven, FRR2(R2Step({Fwd(-1)}), 0, 1)); }),
            "restriction elimination: negative system position -1");
  // The identity that elimRestrict starts from takes large numbers but still refuses negative
  // ones, even with no restriction around the atom.
  EXPECT_EQ(fatalText([&] { elimRestrict(FRR1(R1NF({Bwd(-1)}), 0)); }),
            "restriction elimination: negative system position -1");
  // A negative entry of a restriction list stops the run once it is used.
  EXPECT_EQ(fatalText([&] { elimRestrict(FRestrict(FRR2(R2Step({Fwd(0)}), 0, 1), {-3})); }),
            "restriction elimination: negative system position -3");
  // Position 1 lies past the single entry, so -3 is not looked at and the reference keeps its
  // number.
  EXPECT_EQ(elimRestrict(FRestrict(FRR2(R2Step({Fwd(1)}), 0, 1), {-3})), FRR2(R2Step({Fwd(1)}), 0, 1));
  // The entry 9 is never looked up.
  EXPECT_EQ(reindexFormula(seven, FRestrict(FRR2(R2Step({Fwd(0)}), 0, 1), {0, 9})), FRR2(R2Step({Fwd(7)}), 0, 1));
  // Non-negative numbers beyond the systems pass through.
  EXPECT_EQ(elimRestrict(FRR2(R2Step({Fwd(1000000)}), 0, 1)), FRR2(R2Step({Fwd(1000000)}), 0, 1));
  // The identity has to answer for the largest Int as well, so it cannot be a table of limited
  // length.
  EXPECT_EQ(identityIndices().at(std::numeric_limits<Int>::max()), std::numeric_limits<Int>::max());
}

// Both forms push negations down to the atoms. The simplifying one also flattens nested lists of
// the same connective, drops neutral members, lets an absorbing member decide, and sorts and
// deduplicates what is left; the plain one keeps the lists as written.
TEST(NNF, SimplifyingAndPlainForms) {
  ASSERT_LT(b, c);  // unary atoms (constructor 1) before binary ones
  ASSERT_LT(c, a);
  struct Case {
    Formula in;
    Formula simplified;
    Formula plain;
  };
  // In the last case the negation turns the outer and inner conjunctions into disjunctions and
  // FTrue into FFalse: the plain form keeps FOr({FOr({FNot(b)}), FFalse()}), the simplified one
  // shrinks it to FNot(b). Simplifying has limits that the table pins down: b beside FNot(b)
  // stays, and so does a quantifier over FFalse. Members are sorted after their own rewriting, so
  // a negated conjunction takes its place as the disjunction it became.
  const std::vector<Case> cases = {
      {FAnd({}), FTrue(), FAnd({})},
      {FOr({}), FFalse(), FOr({})},
      {FNot(FAnd({})), FFalse(), FOr({})},
      {FNot(FTrue()), FFalse(), FFalse()},
      {FNot(FFalse()), FTrue(), FTrue()},
      {FNot(FNot(FTrue())), FTrue(), FTrue()},
      {FNot(FNot(a)), a, a},
      {FNot(FNot(FNot(a))), FNot(a), FNot(a)},
      {FAnd({a}), a, FAnd({a})},
      {FAnd({a, a}), a, FAnd({a, a})},
      {FAnd({c, b}), FAnd({b, c}), FAnd({c, b})},
      {FAnd({FTrue()}), FTrue(), FAnd({FTrue()})},
      {FAnd({FTrue(), a}), a, FAnd({FTrue(), a})},
      {FAnd({FFalse(), a}), FFalse(), FAnd({FFalse(), a})},
      {FAnd({FFalse()}), FFalse(), FAnd({FFalse()})},
      {FOr({FFalse(), a}), a, FOr({FFalse(), a})},
      {FOr({FTrue(), a}), FTrue(), FOr({FTrue(), a})},
      {FAnd({FNot(b), b}), FAnd({b, FNot(b)}), FAnd({FNot(b), b})},
      {FAnd({FAnd({b, c}), FAnd({c, a})}), FAnd({b, c, a}), FAnd({FAnd({b, c}), FAnd({c, a})})},
      {FNot(FOr({c, b})), FAnd({FNot(b), FNot(c)}), FAnd({FNot(c), FNot(b)})},
      {FAnd({FOr({b, c}), a}), FAnd({a, FOr({b, c})}), FAnd({FOr({b, c}), a})},
      {FAnd({FNot(FAnd({b, c})), a}), FAnd({a, FOr({FNot(b), FNot(c)})}), FAnd({FOr({FNot(b), FNot(c)}), a})},
      {FAnd({FExists(FAnd({c, b})), a}), FAnd({a, FExists(FAnd({b, c}))}), FAnd({FExists(FAnd({c, b})), a})},
      {FNot(FExists(a)), FForall(FNot(a)), FForall(FNot(a))},
      {FNot(FForall(FOr({b, FTrue()}))), FExists(FFalse()), FExists(FAnd({FNot(b), FFalse()}))},
      {FNot(FExtendSig(FNot(b), 3)), FExtendSig(b, 3), FExtendSig(b, 3)},
      {FNot(FRestrict(FAnd({b, c}), {2})), FRestrict(FOr({FNot(b), FNot(c)}), {2}),
       FRestrict(FOr({FNot(b), FNot(c)}), {2})},
      {FNot(FAnd({FAnd({b}), FTrue()})), FNot(b), FOr({FOr({FNot(b)}), FFalse()})},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(toText(toNNFSimplified(cases[i].in)), toText(cases[i].simplified)) << "case " << i;
    EXPECT_EQ(toText(toNNFKeepLists(cases[i].in)), toText(cases[i].plain)) << "case " << i;
  }
}

TEST(NNF, FlatteningIsOneLevel) {
  // Members of a direct FAnd are spliced in and a direct FTrue vanishes, but spliced members are
  // not looked at again. The FTrue in the result is the one from the inner list, and FAnd({a})
  // stays whole.
  EXPECT_EQ(flattenAnd({FAnd({FTrue(), FAnd({a})}), FTrue(), b}), (std::vector<Formula>{FTrue(), FAnd({a}), b}));
  EXPECT_EQ(flattenAnd({a, a}), (std::vector<Formula>{a, a}));
  EXPECT_EQ(flattenOr({FOr({FFalse(), FOr({a})}), FFalse(), FAnd({b})}),
            (std::vector<Formula>{FFalse(), FOr({a}), FAnd({b})}));
  // With false the lists are simplified: the operands give b, c, c, a, and the second c goes. With
  // true, below, the empty conjunction stays a list and does not become FTrue.
  EXPECT_EQ(nnfOr(false, {FOr({b, c}), FOr({c, a})}), FOr({b, c, a}));
  EXPECT_EQ(nnfAnd(true, {}), FAnd({}));
}

TEST(FreeVars, SetsBoundsAndRenaming) {
  const RR2_rel r = R2Eq();
  const RR1_rel u = R1Terms();
  struct Case {
    Formula f;
    std::vector<Int> vars;
    Int bound;
  };
  // Variables are counted from the innermost quantifier, so index 2 under one quantifier is free
  // variable 1. The bound is one more than the largest free variable. A negative index is left out
  // of the set, yet an atom with -3 reports -3 + 1 = -2; FNot, FExtendSig and FRestrict hand that
  // on, while lists and quantifiers give at least 0.
  const std::vector<Case> cases = {
      {FTrue(), {}, 0},
      {FFalse(), {}, 0},
      {FAnd({}), {}, 0},
      {FOr({}), {}, 0},
      {FRR2(r, 3, 3), {3}, 4},
      {FExists(FRR2(r, 0, 2)), {1}, 2},
      {FForall(FExists(FRR2(r, 1, 0))), {}, 0},
      {FAnd({FExists(FRR1(u, 0)), FRR1(u, 0)}), {0}, 1},
      {FExtendSig(FRR1(u, 0), 2), {0}, 1},
      {FRestrict(FRR1(u, 4), {1, 2}), {4}, 5},
      {FRR1(u, -3), {}, -2},
      {FAnd({FRR1(u, -3)}), {}, 0},
      {FNot(FExtendSig(FRestrict(FRR1(u, -3), {1}), 1)), {}, -2},
      {FExists(FRR1(u, -3)), {}, 0},
      {FOr({FNot(FRR2(r, 5, 1)), FExists(FExists(FRR2(r, 2, 7)))}), {0, 1, 5}, 6},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const VarSet vs = freeVars(cases[i].f);
    EXPECT_EQ(std::vector<Int>(vs.begin(), vs.end()), cases[i].vars) << "case " << i;
    EXPECT_EQ(freeVarBound(cases[i].f), cases[i].bound) << "case " << i;
  }

  // Closed: every index bound by a quantifier around it, none negative.
  const std::vector<std::tuple<Formula, bool, bool>> closedCases = {
      {FTrue(), false, true},
      {FForall(FRR2(r, 0, 0)), false, true},
      {FExists(FRR2(r, 0, 1)), false, false},
      {FRR1(u, -3), true, false},
      {FForall(FRR2(r, 0, -1)), true, false},
      {FExists(FExists(FAnd({FRR2(r, 1, 0), FNot(FExtendSig(FRestrict(FRR1(u, -1), {1}), 1))}))), true, false},
      {FAnd({FExists(FRR1(u, 0)), FExists(FRR1(u, 0))}), false, true},
  };
  for (std::size_t i = 0; i < closedCases.size(); ++i) {
    const auto& [f, negative, closed] = closedCases[i];
    EXPECT_EQ(hasNegativeVar(f), negative) << "case " << i;
    // An empty set of free variables is not enough to be closed: the atom over -3 has none in the
    // table above and still counts as open.
    EXPECT_EQ(isClosed(f), closed) << "case " << i;
  }

  // The counter shows which occurrences reach the renaming function: bound ones must not.
  int calls = 0;
  auto plus1 = [&](Int v) {
    ++calls;
    return v + 1;
  };
  // Index 2 under one quantifier is free variable 1; the function makes it 2, and adding the depth
  // back gives 3.
  EXPECT_EQ(renameFreeVars(plus1, FExists(FRR2(r, 0, 2))), FExists(FRR2(r, 0, 3)));
  calls = 0;
  EXPECT_EQ(renameFreeVars(plus1, FForall(FExists(FRR2(r, 1, 0)))), FForall(FExists(FRR2(r, 1, 0))));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(renameFreeVars(plus1, FRR2(r, 3, 3)), FRR2(r, 4, 4));
  // Variable 3 occurs twice, so two calls are allowed, and a pass that remembers results may make
  // fewer.
  EXPECT_LE(calls, 2);
  EXPECT_EQ(renameFreeVars([](Int v) { return 10 * v; }, FAnd({FExists(FRR1(u, 0)), FRR1(u, 1), FTrue(), FOr({})})),
            FAnd({FExists(FRR1(u, 0)), FRR1(u, 10), FTrue(), FOr({})}));
  // Index 3 under the quantifier is free variable 2, which becomes 0 and is written as 1. The
  // extension count and the restriction list are left alone.
  EXPECT_EQ(renameFreeVars([](Int v) { return v - 2; }, FExtendSig(FRestrict(FExists(FRR1(u, 3)), {1, 2}), 2)),
            FExtendSig(FRestrict(FExists(FRR1(u, 1)), {1, 2}), 2));
  // A result below the depth becomes a bound occurrence, unchecked.
  EXPECT_EQ(renameFreeVars([](Int) { return -1; }, FExists(FRR1(u, 1))), FExists(FRR1(u, 0)));
}

TEST(TrsRefs, ListsReferencesAsWritten) {
  struct Case {
    Formula f;
    std::vector<Trs> want;
  };
  // References come out from left to right with repetitions kept and restrictions already applied:
  // {1} inside {7, 9} sends 0 to 1 and then to 9.
  const std::vector<Case> cases = {
      {FTrue(), {}},
      {FAnd({}), {}},
      {FRR1(R1Terms(), 0), {}},
      {FRR2(R2Eq(), 0, 1), {}},
      {FRR2(R2Join({Fwd(0), Bwd(1)}), 0, 1), {Fwd(0), Bwd(1)}},
      {FAnd({FRR2(R2Step({Fwd(0)}), 0, 1), FRR2(R2Step({Fwd(0)}), 1, 0)}), {Fwd(0), Fwd(0)}},
      {FRR2(R2Union(R2Step({Fwd(1)}), R2Inv(R2Step({Bwd(0)}))), 0, 1), {Fwd(1), Bwd(0)}},
      {FRR1(R1Proj(1, R2GTT(GComp(ARoot({Fwd(0)}), GSteps({Bwd(2)})), PAny, ESingle)), 0), {Fwd(0), Bwd(2)}},
      {FExists(FNot(FExtendSig(FRR2(R2Step({Bwd(3)}), 0, 1), 2))), {Bwd(3)}},
      {FRestrict(FRR2(R2Step({Fwd(0), Bwd(1)}), 0, 1), {3, 5}), {Fwd(3), Bwd(5)}},
      {FRestrict(FRestrict(FRR2(R2Step({Fwd(0)}), 0, 1), {1}), {7, 9}), {Fwd(9)}},
      {FOr({FRR1(R1Diff(R1NF({Bwd(4)}), R1Inf(R2Prod(R1NF({Fwd(2)}), R1Terms()))), 0),
            FForall(FRR2(R2Diag(R1Fin(R2Meet({Fwd(6)}))), 0, 0))}),
       {Bwd(4), Fwd(2), Fwd(6)}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(trsRefs(cases[i].f), cases[i].want) << "case " << i;
  EXPECT_EQ(trsRefsGTT(AUnion(GSteps({Bwd(1)}), ARoot({Fwd(0), Fwd(0)}))), (std::vector<Trs>{Bwd(1), Fwd(0), Fwd(0)}));
  EXPECT_EQ(trsRefsRR1(R1Union(R1NF({Fwd(3)}), R1Proj(0, R2StepsNF({Bwd(3)})))), (std::vector<Trs>{Fwd(3), Bwd(3)}));
  EXPECT_EQ(trsRefsRR2(R2Comp(R2Diag(R1NF({Fwd(1)})), R2Reflc(R2ParStep({Fwd(2)})))),
            (std::vector<Trs>{Fwd(1), Fwd(2)}));
  // Here a position beyond the restriction list stops the run, whereas elimRestrict would let 2
  // keep its number.
  EXPECT_EQ(fatalText([] {
              trsRefs(FRestrict(FRR2(R2Step({Fwd(2)}), 0, 1), {3, 5}));
            }),
            "restriction elimination: system position 2 beyond a list of 2 systems");
}

TEST(Basics, DeepAndSharedInputs) {
  // 5000 levels of mixed connectives over one atom.
  Formula f = FRR2(R2Step({Fwd(0)}), 0, 1);
  // The restriction {0} maps 0 to itself, so the reference at the bottom still reads Fwd(0) after
  // all the layers.
  for (int i = 0; i < 5000; ++i) {
    switch (i % 4) {
      case 0: f = FNot(FExists(f)); break;
      case 1: f = FRestrict(f, {0}); break;
      case 2: f = FAnd({f, FTrue()}); break;
      default: f = FForall(FExtendSig(f, 1)); break;
    }
  }
  const Formula g = elimRestrict(f);
  EXPECT_EQ(toText(g).find("FRestrict"), std::string::npos);
  // Both normal forms must be fixed points: a second run over the result changes nothing.
  EXPECT_EQ(toNNFSimplified(toNNFSimplified(g)), toNNFSimplified(g));
  EXPECT_EQ(toNNFKeepLists(toNNFKeepLists(g)), toNNFKeepLists(g));
  EXPECT_TRUE(freeVars(g).empty());
  EXPECT_EQ(freeVarBound(g), 0);
  EXPECT_EQ(renameFreeVars([](Int v) { return v; }, g), g);
  EXPECT_EQ(trsRefs(f), std::vector<Trs>{Fwd(0)});

  // A chain of equivalences shares its operands: 2^50 paths, 50 levels of nodes.
  Formula h = FRestrict(FRR2(R2Step({Fwd(0)}), 0, 1), {3});
  // Each step uses the previous formula in both directions of an equivalence. A pass that did not
  // remember its result per node would visit the bottom along each path and not finish.
  for (int i = 0; i < 50; ++i) h = fIff(FRR1(R1NF({Fwd(1)}), i), FExists(h));
  const Formula e = elimRestrict(h);
  EXPECT_EQ(elimRestrict(e), e);
  // The atom of step i ends up under the 49 - i quantifiers of the later steps, so its variable is
  // seen from outside as i - (49 - i). Step 25 gives 1 and step 49 gives 49, while step 24 gives
  // -1 and is bound.
  EXPECT_EQ(freeVars(e).size(), 25u);  // 2i - 49 for i = 25..49
  EXPECT_EQ(freeVarBound(e), 49 + 1);
  EXPECT_EQ(toNNFKeepLists(toNNFKeepLists(e)), toNNFKeepLists(e));
  EXPECT_EQ(renameFreeVars([](Int v) { return v + 1; }, e), renameFreeVars([](Int v) { return v + 1; }, e));
}

TEST(Basics, WalksNeedNoDeepCallStack) {
  // The lambda captures nothing, so it reports through a static string. The text is cleared once
  // the inputs are built, so a body that did not get that far would still fail the final check.
  static std::string why = "not run";
  onSmallStack([] {
    // 40000 levels of formula over an atom whose relation nests 20000 levels.
    RR2_rel r = R2Step({Fwd(0)});
    for (int i = 0; i < 20000; ++i) r = i % 2 ? R2Inv(r) : R2Diag(R1Inf(r));
    Formula f = FRR2(r, 0, 1);
    for (int i = 0; i < 40000; ++i) {
      switch (i % 4) {
        case 0: f = FNot(FExists(f)); break;
        case 1: f = FRestrict(f, {0}); break;
        case 2: f = FOr({FTrue(), f}); break;
        default: f = FForall(FExtendSig(f, 1)); break;
      }
    }
    why.clear();
    if (trsRefs(f) != std::vector<Trs>{Fwd(0)}) why += "trsRefs ";
    if (!freeVars(f).empty() || freeVarBound(f) != 0) why += "freeVars ";
    if (renameFreeVars([](Int v) { return v; }, f) != f) why += "renameFreeVars ";
    // The last layer, i = 39999, is the quantifier with its extension, and right below it lies a
    // disjunction with FTrue. That absorbs all the deeper layers and leaves just the outermost
    // pair.
    if (toNNFSimplified(f) != FForall(FExtendSig(FTrue(), 1))) why += "toNNF ";
    if (toNNFKeepLists(f).tag() != Formula::Tag::FForall) why += "toNNF plain ";
    if (reindexRR2(identityIndices(), r) != r) why += "reindexRR2 ";
  });
  EXPECT_EQ(why, "");
}

// Written-out sizes count shared subterms at every place, cheaply, and stop
// counting beyond the limit.
TEST(WrittenSize, CountsTheTreeAndStopsAtTheLimit) {
  const Formula a = FRR2(R2Step({Fwd(0)}), 0, 1);  // the atom and its relation
  EXPECT_EQ(writtenSize(a, 100), 2);
  EXPECT_EQ(writtenSize(FAnd({a, a}), 100), 5);
  EXPECT_EQ(writtenSize(FNot(FExists(a)), 100), 4);
  // A result above the limit is the limit plus one and means "more than that": 5 against the limit
  // 4. The next line gets 5 as an exact count.
  EXPECT_EQ(writtenSize(FAnd({a, a}), 4), 5);
  EXPECT_EQ(writtenSize(FAnd({a, a}), 5), 5);
  // 200 levels of doubling: far beyond any integer, still counted at once.
  Formula f = a;
  // A level turns size n into 2n + 2, so 2 becomes 6, then 14, although just two new nodes are
  // made.
  for (int i = 0; i < 200; ++i) f = FOr({f, FNot(f)});
  EXPECT_EQ(writtenSize(f, 1000000), 1000001);
  // The limit is one below the largest Int so that the limit plus one still fits.
  EXPECT_EQ(writtenSize(f, std::numeric_limits<Int>::max() - 1), std::numeric_limits<Int>::max());
}

// The most fresh constants along any path of subformulas: nested extensions
// add up, side by side ones do not, shared parts count once per path.
TEST(FreshConstantDemand, TheLargestSumAlongAPath) {
  const Formula a = FRR2(R2Step({Fwd(0)}), 0, 1);
  constexpr Int kMax = std::numeric_limits<Int>::max();
  struct Case {
    Formula f;
    Int demand;
  };
  Formula shared = FExtendSig(FExists(a), 3);
  // The heavier branch adds 1 at each of 100 levels on top of the 3 at the bottom, which gives
  // 103. There are 2^100 paths, so the maximum has to be remembered per node.
  for (int i = 0; i < 100; ++i) shared = FOr({FExtendSig(shared, 1), FNot(shared)});
  Formula deep = FExists(FExists(a));
  for (int i = 0; i < 5000; ++i) deep = FExtendSig(FNot(deep), 2);
  // Side by side parts compete and nested ones add: 7, 4 + 4 and 2 under one conjunction give 8,
  // and 1 around the larger of 7 and 9 gives 10.
  const std::vector<Case> cases = {
      {FExists(FExists(a)), 0},
      {FExtendSig(FExists(FExists(a)), 7), 7},
      {FExtendSig(FExtendSig(FExists(FExists(a)), 7), 5), 12},
      {FAnd({FExtendSig(FTrue(), 7), FExtendSig(FExtendSig(FTrue(), 4), 4), FExtendSig(FFalse(), 2)}), 8},
      {FExtendSig(FAnd({FExtendSig(FTrue(), 7), FNot(FExtendSig(FTrue(), 9))}), 1), 10},
      {FRestrict(FExtendSig(FForall(FExists(a)), 6), {0}), 6},
      // Counts that wrapped below zero add nothing.
      {FExtendSig(FExtendSig(FTrue(), -5), 3), 3},
      {FExtendSig(FTrue(), std::numeric_limits<Int>::min()), 0},
      // The sum stops at the largest Int.
      {FExtendSig(FExtendSig(FTrue(), kMax), kMax), kMax},
      {shared, 103},
      {deep, 10000},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(freshConstantDemand(cases[i].f), cases[i].demand) << i;
}

// Joins of one list of systems, spelt as canonicalRelations spells them,
// become R2Join; compositions of other relations stay.
TEST(JoinsAsTransducers, RewritesJoinsOfOneList) {
  const std::vector<Trs> r = {Fwd(0)}, rs = {Fwd(0), Fwd(1)};
  const RR2_rel join = R2Comp(R2StepsEq(r), R2Inv(R2StepsEq(r)));
  // The two sides rewrite with different lists, so this composition is no join of one list. In
  // peak the inverse comes first, which is the shape of a meet and not of a join.
  const RR2_rel other = R2Comp(R2StepsEq(r), R2Inv(R2StepsEq(rs)));
  const RR2_rel peak = R2Comp(R2Inv(R2Step(r)), R2StepsEq(r));
  EXPECT_EQ(joinsAsTransducers(FRR2(join, 0, 1)), FRR2(R2Join(r), 0, 1));
  EXPECT_EQ(joinsAsTransducers(FExists(FAnd({FRR2(peak, 0, 1), FNot(FRR2(join, 1, 0))}))),
            FExists(FAnd({FRR2(peak, 0, 1), FNot(FRR2(R2Join(r), 1, 0))})));
  for (const RR2_rel& kept : {other, peak, R2Join(rs)})
    EXPECT_EQ(joinsAsTransducers(FRR2(kept, 0, 1)), FRR2(kept, 0, 1));
  // Inside other expressions too.
  EXPECT_EQ(joinsAsTransducers(FRR1(R1Inf(R2Union(join, other)), 0)), FRR1(R1Inf(R2Union(R2Join(r), other)), 0));
}
