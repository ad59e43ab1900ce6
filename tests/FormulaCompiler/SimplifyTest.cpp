/*
 * Checks the normal form of formulas: exForm pushes negations inwards, writes a universal
 * quantifier as a negated existential and sinks signature extensions, while exFormScoped leaves
 * the extensions in place. Tables pair an input with the wanted result and compare structural
 * texts; further cases pin the stop on a restriction, the cost on shared nodes and the stack use
 * on deep ones. Restrictions have to be eliminated before the normal form is taken.
 */
#include "FormulaCompiler/Simplify.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "FormulaCompiler/Passes.hpp"
#include "FormulaLanguage/SmallStack.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "Util/Error.hpp"

using namespace tarn::formula;

namespace {

// The tables use these two atoms as opaque leaves: a relates variables 0 and 1, b holds of
// variable 0.
const Formula a = FRR2(R2Step({Fwd(0)}), 0, 1);
const Formula b = FRR1(R1NF({Fwd(0)}), 0);

struct Case {
  Formula in;
  Formula want;
};

void checkAll(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(toText(exForm(cases[i].in)), toText(cases[i].want)) << "case " << i << ": " << toText(cases[i].in);
}

}  // namespace

// Nothing is simplified away: true conjuncts and duplicates stay, and the negated empty
// conjunction becomes the empty disjunction, not FFalse.
TEST(ExForm, NegationsConnectivesAndConstants) {
  checkAll({
      {a, a},
      {FNot(a), FNot(a)},
      {FNot(FNot(a)), a},
      {FNot(FNot(FNot(a))), FNot(a)},
      {FTrue(), FTrue()},
      {FNot(FTrue()), FFalse()},
      {FNot(FFalse()), FTrue()},
      {FAnd({}), FAnd({})},
      {FNot(FAnd({})), FOr({})},
      {FNot(FOr({})), FAnd({})},
      {FNot(FAnd({a, FNot(b)})), FOr({FNot(a), b})},
      {FAnd({FTrue(), a, a}), FAnd({FTrue(), a, a})},
      {FNot(FOr({FTrue(), FAnd({b})})), FAnd({FFalse(), FOr({FNot(b)})})},
  });
}

// Double negations vanish between quantifiers: forall forall not a becomes not exists not not
// exists not not a, which shrinks to not exists exists a.
TEST(ExForm, Quantifiers) {
  checkAll({
      {FForall(a), FNot(FExists(FNot(a)))},
      {FNot(FForall(a)), FExists(FNot(a))},
      {FNot(FExists(a)), FNot(FExists(a))},
      {FExists(FForall(a)), FExists(FNot(FExists(FNot(a))))},
      {FForall(FForall(FNot(a))), FNot(FExists(FExists(a)))},
  });
}

// An extension gets below FForall because the quantifier has become not exists not. Conjunctions,
// atoms and other extensions stop it, so nested extensions keep their order, 2 outside 1.
TEST(ExForm, SignatureExtensionsMoveBelowLeadingNegationsAndExistentials) {
  checkAll({
      {FExtendSig(a, 1), FExtendSig(a, 1)},
      {FNot(FExtendSig(a, 1)), FNot(FExtendSig(a, 1))},
      {FExtendSig(FNot(a), 1), FNot(FExtendSig(a, 1))},
      {FExtendSig(FExists(FNot(FExists(a))), 3), FExists(FNot(FExists(FExtendSig(a, 3))))},
      {FExtendSig(FForall(FExists(a)), 2), FNot(FExists(FNot(FExists(FExtendSig(a, 2)))))},
      {FExtendSig(FAnd({FExists(a), b}), 1), FExtendSig(FAnd({FExists(a), b}), 1)},
      {FExtendSig(FExists(FExtendSig(FExists(a), 1)), 2), FExists(FExists(FExtendSig(FExtendSig(a, 1), 2)))},
      {FExtendSig(FTrue(), 0), FExtendSig(FTrue(), 0)},
      {FNot(FExtendSig(FTrue(), 0)), FExtendSig(FFalse(), 0)},
      {FNot(FExtendSig(FExtendSig(a, 1), -2)), FNot(FExtendSig(FExtendSig(a, 1), -2))},
  });
}

// Nothing is normalised beforehand here, so FForall itself stops the extension. The flag true
// makes exFormWith give the form of the negated formula.
TEST(ExForm, PushExtendSigStopsAtTheFirstOtherNode) {
  EXPECT_EQ(pushExtendSig(FNot(FExists(FNot(FAnd({a})))), 4), FNot(FExists(FNot(FExtendSig(FAnd({a}), 4)))));
  EXPECT_EQ(pushExtendSig(FExtendSig(a, 1), 2), FExtendSig(FExtendSig(a, 1), 2));
  EXPECT_EQ(pushExtendSig(FForall(a), 0), FExtendSig(FForall(a), 0));
  EXPECT_EQ(exFormWith(true, FExists(a)), FNot(FExists(a)));
}

TEST(ExForm, RestrictionIsAFatalStop) {
  const std::string want =
      "exForm: expected FRestrict-free formula\n"
      "CallStack (from HasCallStack):\n"
      "  error, called at src/Formula/Simplify:21:28 in tarnlib-1.1-inplace:Formula.Simplify";
  for (const Formula& f : {FNot(FRestrict(a, {0})), FAnd({a, FRestrict(a, {0})})}) {
    try {
      exForm(f);
      ADD_FAILURE() << "no stop for " << toText(f);
    } catch (const tarn::util::FatalError& e) {
      EXPECT_EQ(std::string(e.what()), want);
    }
  }
}

TEST(ExForm, SharedChainsAreTransformedOncePerNode) {
  Formula f = a;
  // The paths to the first atom double with each round while the nodes grow linearly, so the
  // second exForm below has to profit from sharing as well.
  for (int i = 0; i < 60; ++i) f = fIff(FRR1(R1NF({Fwd(0)}), i), FForall(f));
  const Formula g = exForm(f);  // a tree walk would take 2^60 steps
  EXPECT_EQ(g.tag(), Formula::Tag::FAnd);
  EXPECT_EQ(exForm(g), g);
}

TEST(ExForm, DeepInputsDoNotExhaustTheStack) {
  Formula f = a;
  // The chain holds nothing but negations, quantifiers and extensions, so all 2500 extensions sink
  // to the atom.
  for (int i = 0; i < 5000; ++i) f = i % 2 ? FForall(FNot(f)) : FExtendSig(FExists(f), 1);
  const Formula g = exForm(f);
  EXPECT_EQ(exForm(g), g);
}

TEST(ExForm, RestrictionEliminationAndNormalFormNeedNoDeepCallStack) {
  // What a decision does to its formula, on 40000 nested levels, on a thread
  // whose stack holds a few hundred recursive frames at most.
  static bool done = false;
  // The lambda captures nothing and reports through the static flag. Its formulas are also
  // compared and destroyed on the small stack.
  onSmallStack([] {
    Formula f = a;
    for (int i = 0; i < 40000; ++i) {
      switch (i % 4) {
        case 0: f = FNot(FExists(f)); break;
        case 1: f = FRestrict(f, {0, 2}); break;
        case 2: f = FAnd({f, FTrue()}); break;
        default: f = FForall(FExtendSig(f, 1)); break;
      }
    }
    const Formula g = exForm(elimRestrict(f));
    // The last round, 39999 % 4 = 3, puts FForall outermost, hence the leading FNot.
    done = g.tag() == Formula::Tag::FNot && toText(g).size() > 40000 && g != f;
  });
  EXPECT_TRUE(done);
}

// The decision's form: the same normal form, with every extension left where
// it stands and the polarity passed through it.
TEST(ExFormScoped, ExtensionsStayWhereTheyStand) {
  // A negation crosses an extension instead of stopping above it: not {2} forall a becomes {2}
  // exists not a.
  const std::vector<Case> cases = {
      {FExtendSig(a, 1), FExtendSig(a, 1)},
      {FNot(FExtendSig(a, 1)), FExtendSig(FNot(a), 1)},
      {FExtendSig(FNot(a), 1), FExtendSig(FNot(a), 1)},
      {FExtendSig(FForall(FExists(a)), 2), FExtendSig(FNot(FExists(FNot(FExists(a)))), 2)},
      {FNot(FExtendSig(FForall(a), 2)), FExtendSig(FExists(FNot(a)), 2)},
      {FExists(FExtendSig(FExists(b), 1)), FExists(FExtendSig(FExists(b), 1))},
      {FForall(FAnd({b, FExtendSig(FNot(b), 1)})), FNot(FExists(FOr({FNot(b), FExtendSig(b, 1)})))},
      {FExtendSig(FExists(FExtendSig(FExists(a), 1)), 2), FExtendSig(FExists(FExtendSig(FExists(a), 1)), 2)},
      {FNot(FExtendSig(FTrue(), 0)), FExtendSig(FFalse(), 0)},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(toText(exFormScoped(cases[i].in)), toText(cases[i].want)) << "case " << i << ": " << toText(cases[i].in);
}
