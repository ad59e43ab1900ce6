/*
 * Runs formula texts through the parser and compares each result with a formula built by hand from
 * the constructors, or with an expected error. Many tests loop over a table of cases: the text
 * goes through parse, alternative 1 of the result is the formula and alternative 0 the error, and
 * describe puts the result into the failure message. Expected formulas name a variable by the
 * number of quantifiers between its use and its binder, so 0 is the innermost. The nesting tests
 * run the parser on stacks of a chosen size, because its recursion is limited by both a fixed
 * bound and the stack at hand. The last test drives the grammar through a second context reader
 * and expects the same formula as from parseFormula.
 */
#include "FormulaLanguage/Parse.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "FormulaLanguage/ParseFixtures.hpp"
#include "FormulaLanguage/StructuralText.hpp"
#include "Util/StackThreads.hpp"

namespace {

using namespace tarn::formula;
using tarn::testing::onStackOf;
using tarn::testing::stackFor;
using tarn::util::expectMsg;
using tarn::util::ParseError;
using tarn::util::Property;
using tarn::util::SourcePos;
using tarn::util::State;
using tarn::util::sysUnExpect;
using tarn::util::unExpect;

using tarn::formula::fixtures::at;
using tarn::formula::fixtures::constants;
using tarn::formula::fixtures::describe;

// The context of a parse: the indices of the systems in force and the choice between the two
// fresh-constant functions. The defaults are the single system 0 and the non-LV function; Ctx{{},
// false} stands for no systems at all, which the parser must accept.
struct Ctx {
  std::vector<Int> ts = {0};
  bool lv = false;
};

// An unsuccessful parse is a value here, not an exception, so callers check index() before they
// take an alternative: std::get on the wrong one throws std::bad_variant_access and ends the test
// without the describe text.
FormulaParse parse(const std::string& text, const Ctx& c = {}) { return parseFormula(constants(c.lv), c.ts, text); }

// Shorthands over the systems [0].
const std::vector<Trs> F0{Fwd(0)};
// Built from F0 during dynamic initialization, which follows the order of definition within a
// file, so F0 has to stay above this line.
const RR2_rel step = R2Step(F0);
// The arguments are variable numbers, not names. Under "forall x, y" the atom x -> y is x_y(step,
// 1, 0), since y is bound last and gets 0.
Formula x_y(const RR2_rel& r, Int x, Int y) { return FRR2(r, x, y); }

// ---------------------------------------------------------------- accepted

TEST(FormulaGrammar, PropertyAtomsCarryTheirFreshConstants) {
  // The macro holds the property's formula without its signature extension. lvOff and lvOn are the
  // counts the parser must wrap around it under the two fresh-constant functions.
  struct Case {
    std::string text;
    PropertyMacro macro;
    Int lvOff, lvOn;
  };
  // UNC expects 2 under both functions and CE expects 1 under both; the other rows go from 1 to 2.
  // "UN" is a second spelling of UNR and yields the same property, and "Com" and "LCom" are
  // accepted beside the capitals, with blanks allowed around the brackets.
  const std::vector<Case> cases = {
      {"UNC", {Property::UNC, FForall(uncFormula({0}))}, 2, 2},
      {"CR", {Property::CR, FForall(crFormula({0}))}, 1, 2},
      {"NFP", {Property::NFP, FForall(nfpFormula({0}))}, 1, 2},
      {"UNR", {Property::UNR, FForall(unrFormula({0}))}, 1, 2},
      {"UN", {Property::UNR, FForall(unrFormula({0}))}, 1, 2},
      {"WCR", {Property::WCR, FForall(wcrFormula({0}))}, 1, 2},
      {"SCR", {Property::SCR, FForall(scrFormula({0}))}, 1, 2},
      {"COM([0],[1])", comProperty({0}, {1}), 1, 2},
      {"Com ( [0] , [1] )", comProperty({0}, {1}), 1, 2},
      {"NE([2],[0])", neProperty({2}, {0}), 1, 2},
      {"CE([0,1],[2])", ceProperty({0, 1}, {2}), 1, 1},
      {"LCOM([0],[1])", lcomProperty({0}, {1}), 1, 2},
      {"LCom([0],[1])", lcomProperty({0}, {1}), 1, 2},
      // A property is closed: a quantifier around it changes nothing inside.
      {"forall x (CR)", {Property::CR, FForall(crFormula({0}))}, 1, 2},
  };
  for (const auto& c : cases) {
    for (bool lv : {false, true}) {
      // The extension sits outside the property's own quantifier: "CR" with the LV function gives
      // FExtendSig(FForall(crFormula({0})), 2).
      Formula expected = FExtendSig(c.macro.formula, lv ? c.lvOn : c.lvOff);
      // rfind with start position 0 can match only at the very beginning, so this is a prefix
      // test. The quantified row gets one more FForall around the extension, while the formula
      // inside stays as it is because it has no free variables to renumber.
      if (c.text.rfind("forall", 0) == 0) expected = FForall(expected);
      const auto r = parse(c.text, Ctx{{0}, lv});
      // The assertion leaves the test at the first text that is rejected, which keeps the std::get
      // below from throwing; the remaining rows are then not run.
      ASSERT_EQ(r.index(), 1u) << c.text << ": " << describe(r);
      EXPECT_EQ(std::get<1>(r), expected) << c.text << " lv=" << lv << ": " << describe(r);
    }
  }
}

// System keywords and the G properties give bare formulas: no fresh constants are added, so
// FExtendSig appears only where the text itself has a "{+n}" prefix. Keywords without arguments
// use all systems of the context, here 0 and 1.
TEST(FormulaGrammar, SystemKeywordsAndGroundProperties) {
  const std::vector<Trs> f01{Fwd(0), Fwd(1)};
  struct Case {
    std::string text;
    Formula expected;
  };
  // The first two rows spell out WN and SN in full, while later rows use wnFormula and snFormula,
  // so the helpers are checked along with the parser. Indices written as arguments are taken as
  // they stand: GCOM([7],[9]) is accepted though the context has only 0 and 1. Under a "[...]"
  // prefix the systems are renumbered from 0, so "[2] GCR" holds crFormula({0}) inside FRestrict
  // with {2}.
  const std::vector<Case> cases = {
      {"WN", FForall(FExists(FAnd({FRR2(R2StepsEq(f01), 1, 0), FRR1(R1NF(f01), 0)})))},
      {"SN", FAnd({FForall(FNot(FRR2(R2Steps(f01), 0, 0))), FForall(FNot(FRR1(R1Inf(R2StepsEq(f01)), 0)))})},
      {"GUNC", FForall(uncFormula({0, 1}))},
      {"GCR", FForall(crFormula({0, 1}))},
      {"GNFP", FForall(nfpFormula({0, 1}))},
      {"GUNR", FForall(unrFormula({0, 1}))},
      {"GUN", FForall(unrFormula({0, 1}))},
      {"GWCR", FForall(wcrFormula({0, 1}))},
      {"GSCR", FForall(scrFormula({0, 1}))},
      {"GCOM([0],[1])", gcomFormula({0}, {1})},
      {"GCom ( [0] , [1] )", gcomFormula({0}, {1})},
      {"GLCOM([1,2],[0])", glcomFormula({1, 2}, {0})},
      {"GLCom([1],[0])", glcomFormula({1}, {0})},
      {"GNE([0],[1])", gneFormula({0}, {1})},
      {"GCE([0],[1])", gceFormula({0}, {1})},
      {"GCOM([7],[9])", gcomFormula({7}, {9})},
      {"WN & SN", FAnd({wnFormula({0, 1}), snFormula({0, 1})})},
      {"forall x (WN)", FForall(wnFormula({0, 1}))},
      {"{+2} GCR", FExtendSig(FForall(crFormula({0, 1})), 2)},
      {"[2] GCR", FRestrict(FForall(crFormula({0})), {2})},
      {"[2,0] SN", FRestrict(snFormula({0, 1}), {2, 0})},
  };
  for (const auto& c : cases) {
    // Two systems in force, so a keyword that used only the first one would give a different
    // formula.
    const auto r = parse(c.text, Ctx{{0, 1}, false});
    ASSERT_EQ(r.index(), 1u) << c.text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), c.expected) << c.text << ": " << describe(r);
  }
  // With no systems every keyword still gives its formula.
  EXPECT_EQ(std::get<1>(parse("WN", Ctx{{}, false})), wnFormula({}));
}

TEST(FormulaGrammar, QuantifiersBindTheLastNameInnermost) {
  struct Case {
    std::string text;
    Formula expected;
  };
  // In "exists x, y, z (z = x)" z is 0 and x is 2. A repeated name hides the earlier one, so both
  // uses in "forall x, x (x -> x)" are 0. The body ends with its closing parenthesis, which leaves
  // "& CR" outside the quantifier. A keyword may serve as a variable name where the grammar
  // expects a name, and "forallx" shows that no blank is needed after the quantifier keyword.
  const std::vector<Case> cases = {
      {"forall x, y (x -> y)", FForall(FForall(x_y(step, 1, 0)))},
      {"forall x (exists y (x -> y))", FForall(FExists(x_y(step, 1, 0)))},
      {"forall x (exists x (x -> x))", FForall(FExists(x_y(step, 0, 0)))},
      {"forall x, x (x -> x)", FForall(FForall(x_y(step, 0, 0)))},
      {"exists x, y, z (z = x)", FExists(FExists(FExists(x_y(R2Eq(), 0, 2))))},
      {"\u2200x (x = x)", FForall(x_y(R2Eq(), 0, 0))},
      {"forallx (x = x)", FForall(x_y(R2Eq(), 0, 0))},
      {"\u2203 z (z ->! z)", FExists(x_y(R2StepsNF(F0), 0, 0))},
      {"forall CR, x (x -> CR)", FForall(FForall(x_y(step, 0, 1)))},
      {"forall x ,y ( x->y )", FForall(FForall(x_y(step, 1, 0)))},
      {"forall x (x = x) & CR", FAnd({FForall(x_y(R2Eq(), 0, 0)), FExtendSig(FForall(crFormula({0})), 1)})},
      // Names that begin only with a group keyword reach the binary atom.
      {"forall NFa (NFa = NFa)", FForall(x_y(R2Eq(), 0, 0))},
      {"forall Finx (Finx = Finx)", FForall(x_y(R2Eq(), 0, 0))},
      {"forall x, y (x ->e y)", FForall(FForall(x_y(R2RootStep(F0), 1, 0)))},
      {"forall x, ey (x -> ey)", FForall(FForall(x_y(step, 1, 0)))},
      {"forall x, y (x e<- y)", FForall(FForall(x_y(R2RootStep({Bwd(0)}), 1, 0)))},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_EQ(r.index(), 1u) << c.text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), c.expected) << c.text << ": " << describe(r);
  }
}

TEST(FormulaGrammar, RestrictionAndExtensionPrefixes) {
  // A list prefix replaces the systems by their positions in the list: "[2,0] CR" parses CR over
  // {0,1}, and FRestrict keeps {2,0} to map them back. The count depends on the length of the list
  // alone, so "[1,1]" keeps its duplicate and also gives two systems.
  const Formula cr01 = FExtendSig(FForall(crFormula({0, 1})), 1);
  const Formula cr0 = FExtendSig(FForall(crFormula({0})), 1);
  // Built over system 5, the surrounding context, because a prefix reaches only the atom after it:
  // in "[0] CR & WCR" the WCR is no longer restricted.
  const Formula wcr = FExtendSig(FForall(wcrFormula({5})), 1);
  struct Case {
    std::string text;
    Formula expected;
  };
  // The first prefix written ends up outermost, and the property's own constant stays innermost:
  // "{+1} {+2} CR" has the counts 1, 2, 1 from outside in. A "{+n}" leaves the systems alone, and
  // "{+0}" still makes a node. Neither kind of prefix binds a variable, so x keeps its number
  // under both.
  const std::vector<Case> cases = {
      {"[2,0] CR", FRestrict(cr01, {2, 0})},
      {"[1,1] CR", FRestrict(cr01, {1, 1})},
      {"[ 2 , 0 ] CR", FRestrict(cr01, {2, 0})},
      {"[0] CR & WCR", FAnd({FRestrict(cr0, {0}), wcr})},
      {"[1,2] [1] CR", FRestrict(FRestrict(cr0, {1}), {1, 2})},
      {"[0] (~CR)", FRestrict(FNot(cr0), {0})},
      {"~[0] CR", FNot(FRestrict(cr0, {0}))},
      {"{+2} CR", FExtendSig(FExtendSig(FForall(crFormula({5})), 1), 2)},
      {"{+0} CR", FExtendSig(FExtendSig(FForall(crFormula({5})), 1), 0)},
      {"{+1} {+2} CR", FExtendSig(FExtendSig(FExtendSig(FForall(crFormula({5})), 1), 2), 1)},
      {"{+1} [0] CR", FExtendSig(FRestrict(cr0, {0}), 1)},
      {"{+1} CR | WCR", FOr({FExtendSig(FExtendSig(FForall(crFormula({5})), 1), 1), wcr})},
      {"forall x, y ({+ 1 } (x -> y))", FForall(FForall(FExtendSig(x_y(R2Step({Fwd(5)}), 1, 0), 1)))},
      {"forall x ([3] NF(x))", FForall(FRestrict(FRR1(R1NF(F0), 0), {3}))},
      {"forall x ([2,7] x -> x)", FForall(FRestrict(x_y(R2Step({Fwd(0), Fwd(1)}), 0, 0), {2, 7}))},
      {"{+2} (forall x (NF(x)))", FExtendSig(FForall(FRR1(R1NF({Fwd(5)}), 0)), 2)},
  };
  for (const auto& c : cases) {
    // The outer system is 5, a number that renumbering does not produce in these rows, so a
    // formula that kept the outer list, or lost it, differs visibly.
    const auto r = parse(c.text, Ctx{{5}, false});
    ASSERT_EQ(r.index(), 1u) << c.text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), c.expected) << c.text << ": " << describe(r);
  }
}

// Gives 7 for CR and 3 for every other property. The library's two functions give 1 or 2 for CR
// and WCR, so these numbers can reach a formula only through the function that was passed in.
Int seven(Property p) { return p == Property::CR ? 7 : 3; }

// A context always has its fresh-constant function: none cannot be written,
// and a null one is refused where the context is made, not where CR needs it.
static_assert(!std::is_default_constructible_v<PropertyConstants>);
// A literal nullptr has a type of its own and can be turned away by the compiler. A null held in a
// function pointer variable has the same type as a valid one, so that case is left to a check at
// run time.
static_assert(!std::is_constructible_v<PropertyConstants, std::nullptr_t>);
// The list of systems alone does not make a context; the function has to be given with it.
static_assert(!std::is_constructible_v<ParseContext, std::vector<Int>>);

TEST(FormulaGrammar, ANullFreshConstantFunctionIsRefused) {
  PropertyConstants::Count none = nullptr;
  try {
    // The throw must come from this line: ADD_FAILURE is reached only if construction succeeds.
    ParseContext context{{0}, none};
    ADD_FAILURE() << "a context without its function was made";
  } catch (const tarn::util::FatalError& e) {
    EXPECT_STREQ(e.what(), "Formula.Lexer.PropertyConstants: the fresh-constant function is null");
  }
  // A null function is a programming error and throws, unlike a malformed text, which comes back
  // as the error alternative of the result.
  EXPECT_THROW(parseFormula(none, {0}, "CR"), tarn::util::FatalError);
  const PropertyConstants lv = tarn::util::freshConstantCountLV;
  EXPECT_EQ(lv(Property::CR), 2);
  // Two wrappers compare equal when they hold the same function, and unequal when they hold
  // different ones, as the next line shows.
  EXPECT_EQ(lv, PropertyConstants(tarn::util::freshConstantCountLV));
  EXPECT_FALSE(lv == PropertyConstants(tarn::util::freshConstantCount));
}

TEST(FormulaGrammar, RestrictionKeepsTheFreshConstantFunction) {
  // CR is parsed with the systems {0} and WCR with the outer {4}, yet both take their counts from
  // the same function: the prefix replaces the list of systems and nothing else, and only for its
  // own atom.
  const auto r = parseFormula(seven, {4}, "[1] CR & WCR");
  ASSERT_EQ(r.index(), 1u) << describe(r);
  EXPECT_EQ(std::get<1>(r),
            FAnd({FRestrict(FExtendSig(FForall(crFormula({0})), 7), {1}), FExtendSig(FForall(wcrFormula({4})), 3)}));
}

TEST(FormulaGrammar, TermPredicates) {
  // Predicates applied to a variable use the systems by their own indices, here 0 and 2, and get
  // no signature extension, unlike the closed property of the same name. Each quantifier the
  // predicate brings raises the variable's number by one: x is 0 in "forall x (CR(x))", becomes 2
  // under the two added quantifiers, and the two terms it reaches are 1 and 0.
  const std::vector<Trs> f02{Fwd(0), Fwd(2)};
  // Holds both directions of each system, so R2StepsEq over it relates terms joined by steps
  // either way. The NFP row cuts that relation down to pairs whose second term is in R1NF of the
  // forward systems.
  const std::vector<Trs> fb02{Fwd(0), Fwd(2), Bwd(0), Bwd(2)};
  const RR2_rel many = R2StepsEq(f02);
  const RR2_rel one = R2Step(f02);
  const RR2_rel nf = R2StepsNF(f02);
  // Pairs with a common reduct: many steps forward, then many steps backward.
  const RR2_rel joinable = R2Comp(many, R2Inv(many));
  struct Case {
    std::string text;
    Formula expected;
  };
  // In "forall x, y (...)": x is 1, y is 0.
  const std::vector<Case> cases = {
      {"forall x (CR(x))",
       FForall(FForall(FForall(FOr({FNot(FAnd({FRR2(many, 2, 0), FRR2(many, 2, 1)})), FRR2(joinable, 0, 1)}))))},
      {"forall x, y (WCR(x))",
       FForall(FForall(FForall(FForall(FOr({FNot(FAnd({FRR2(one, 3, 0), FRR2(one, 3, 1)})), FRR2(joinable, 0, 1)})))))},
      {"forall x, y (NF(x))", FForall(FForall(FRR1(R1NF(f02), 1)))},
      {"forall x, y (SN(x))",
       FForall(FForall(
           FAnd({FForall(FOr({FNot(FRR2(many, 2, 0)), FNot(FRR2(R2Steps(f02), 0, 0))})), FRR1(R1Fin(many), 1)})))},
      {"forall x, y (WN(y))", FForall(FForall(FExists(FRR2(nf, 1, 0))))},
      {"forall x (NFP(x))",
       FForall(
           FForall(FOr({FNot(FRR2(R2Inter(R2StepsEq(fb02), R2Prod(R1Terms(), R1NF(f02))), 1, 0)), FRR2(many, 1, 0)})))},
      {"forall x (SCR(x))", FForall(FForall(FForall(FOr({FNot(FAnd({FRR2(one, 2, 0), FRR2(one, 2, 1)})),
                                                         FRR2(R2Comp(R2Reflc(one), R2Inv(many)), 0, 1)}))))},
      {"forall x (UNR(x))",
       FForall(FForall(FForall(FOr({FNot(FAnd({FRR2(nf, 2, 0), FRR2(nf, 2, 1)})), FRR2(R2Eq(), 0, 1)}))))},
      {"forall x (UN(x))",
       FForall(FForall(FForall(FOr({FNot(FAnd({FRR2(nf, 2, 0), FRR2(nf, 2, 1)})), FRR2(R2Eq(), 0, 1)}))))},
      {"forall x (CR ( x ))",
       FForall(FForall(FForall(FOr({FNot(FAnd({FRR2(many, 2, 0), FRR2(many, 2, 1)})), FRR2(joinable, 0, 1)}))))},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text, Ctx{{0, 2}, false});
    ASSERT_EQ(r.index(), 1u) << c.text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), c.expected) << c.text << ": " << describe(r);
  }
  // Calls the builder directly with variable 3. It must be 4 in the first conjunct, which lies
  // under a quantifier of the builder, and still 3 in the second, which lies outside it.
  EXPECT_EQ(termPredicateFormula(TermPredicate::SN, {0}, 3),
            FAnd({FForall(FOr({FNot(FRR2(R2StepsEq(F0), 4, 0)), FNot(FRR2(R2Steps(F0), 0, 0))})),
                  FRR1(R1Fin(R2StepsEq(F0)), 3)}));
}

TEST(FormulaGrammar, FinAndInfAtoms) {
  struct Case {
    std::string text;
    Formula expected;
  };
  // Without a relation, INF and FIN take the one-step relation, so "INF(x)" and "INF(->, x)" are
  // the same formula. The first argument is a whole relation expression, as in "->+ & ->e". A
  // variable called joint is fine after the comma, where no relation can stand.
  const std::vector<Case> cases = {
      {"forall x (INF(x))", FForall(FRR1(R1Inf(step), 0))},
      {"forall x (INF(->, x))", FForall(FRR1(R1Inf(step), 0))},
      {"forall x (Inf ( -> , x ) )", FForall(FRR1(R1Inf(step), 0))},
      {"forall x (Fin(->*, x))", FForall(FRR1(R1Fin(R2StepsEq(F0)), 0))},
      {"forall x (FIN(x))", FForall(FRR1(R1Fin(step), 0))},
      {"forall x (FIN (join, x))", FForall(FRR1(R1Fin(R2Join(F0)), 0))},
      {"forall x (FIN(->+ & ->e, x))", FForall(FRR1(R1Fin(R2Inter(R2Steps(F0), R2RootStep(F0))), 0))},
      {"forall joint (INF(->, joint))", FForall(FRR1(R1Inf(step), 0))},
      {"forall x ([1] INF(x))", FForall(FRestrict(FRR1(R1Inf(step), 0), {1}))},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_EQ(r.index(), 1u) << c.text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), c.expected) << c.text << ": " << describe(r);
  }
}

TEST(FormulaGrammar, RelationExpressions) {
  const RR2_rel a = step;
  const RR2_rel b = R2StepsEq(F0);
  const RR2_rel c = R2Join(F0);
  // The relation of all pairs of terms. Negation is written as the difference from it, so "~->" is
  // R2Diff(U, a), and "=>" becomes the union of the negated left side with the right side.
  const RR2_rel U = R2Prod(R1Terms(), R1Terms());
  // The expected relation for "->* <=> join". The last row needs it as a unit, because a chain of
  // "<=>" groups to the right: its left side is a and its right side is all of e.
  const RR2_rel e = R2Inter(R2Union(R2Diff(U, b), c), R2Union(R2Diff(U, c), b));
  struct Case {
    std::string expr;
    RR2_rel expected;
  };
  // Relation operators are binary and nest to the right, so "-> & ->* & join" is a with (b with
  // c), not one flat list as for formulas. The rows with mixed operators show "~" binding tighter
  // than "&", then "|", then "=>".
  const std::vector<Case> cases = {
      {"->", a},
      {"((->))", a},
      {"~->", R2Diff(U, a)},
      {"\u00ac \u00ac ->", R2Diff(U, R2Diff(U, a))},
      {"~-> & ->*", R2Inter(R2Diff(U, a), b)},
      {"~(-> & ->*)", R2Diff(U, R2Inter(a, b))},
      {"-> & ->* & join", R2Inter(a, R2Inter(b, c))},
      {"-> \u2227 ->* & join", R2Inter(a, R2Inter(b, c))},
      {"-> | ->* & join", R2Union(a, R2Inter(b, c))},
      {"(-> | ->*) & join", R2Inter(R2Union(a, b), c)},
      {"-> => ->*", R2Union(R2Diff(U, a), b)},
      {"-> => ->* => join", R2Union(R2Diff(U, a), R2Union(R2Diff(U, b), c))},
      {"-> => ->* | join", R2Union(R2Diff(U, a), R2Union(b, c))},
      {"-> <=> ->*", R2Inter(R2Union(R2Diff(U, a), b), R2Union(R2Diff(U, b), a))},
      {"-> \u21d4 ->* <=> join", R2Inter(R2Union(R2Diff(U, a), e), R2Union(R2Diff(U, e), a))},
  };
  for (const auto& cs : cases) {
    // The expression is tested through an INF atom, so the closing ", x))" also checks that it
    // stops at the comma.
    const std::string text = "forall x (INF(" + cs.expr + ", x))";
    const auto r = parse(text);
    ASSERT_EQ(r.index(), 1u) << text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), FForall(FRR1(R1Inf(cs.expected), 0))) << text << ": " << describe(r);
  }
}

TEST(FormulaGrammar, ConnectiveLevels) {
  // Atoms: A..D are x = x, x -> x, x ->* x, x join x under forall x.
  const Formula A = x_y(R2Eq(), 0, 0);
  const Formula B = x_y(step, 0, 0);
  const Formula C = x_y(R2StepsEq(F0), 0, 0);
  const Formula D = x_y(R2Join(F0), 0, 0);
  struct Case {
    std::string body;
    Formula expected;
  };
  // An unbracketed run of "&" or "|" collects into one list of operands, while brackets keep a
  // node of their own: "(x=x & x->x) & x->* x" is an FAnd holding an FAnd. "=>" groups to the
  // right and binds tighter than "<=>", and the symbol forms may be mixed with the ASCII ones in a
  // single chain.
  const std::vector<Case> cases = {
      {"x = x", A},
      {"x=x & x->x & x->* x", FAnd({A, B, C})},
      {"x=x | x->x | x->* x", FOr({A, B, C})},
      {"x=x & x->x | x->* x & x join x", FOr({FAnd({A, B}), FAnd({C, D})})},
      {"x=x | x->x & x->* x", FOr({A, FAnd({B, C})})},
      {"(x=x & x->x) & x->* x", FAnd({FAnd({A, B}), C})},
      {"x=x \u2227 x->x & x->* x", FAnd({A, B, C})},
      {"~~x=x", FNot(FNot(A))},
      {"~\u00acx=x", FNot(FNot(A))},
      {"~x=x & x->x", FAnd({FNot(A), B})},
      {"\u00acx=x \u2227 x->x", FAnd({FNot(A), B})},
      {"~(x=x & x->x)", FNot(FAnd({A, B}))},
      {"x=x => x->x => x->* x", FOr({FNot(A), FOr({FNot(B), C})})},
      {"x=x \u21d2 x->x | x->* x", FOr({FNot(A), FOr({B, C})})},
      {"x=x <=> x->x", FAnd({FOr({FNot(A), B}), FOr({FNot(B), A})})},
      {"x=x => x->x <=> x->* x", fIff(fImplies(A, B), C)},
      {"x=x | x->x => x->* x <=> x join x", fIff(fImplies(FOr({A, B}), C), D)},
      {"((x = x))", A},
      {"\n\t x = x \n", A},
  };
  for (const auto& c : cases) {
    const std::string text = "forall x (" + c.body + ")";
    const auto r = parse(text);
    ASSERT_EQ(r.index(), 1u) << text << ": " << describe(r);
    EXPECT_EQ(std::get<1>(r), FForall(c.expected)) << text << ": " << describe(r);
  }
  // A chain of "<=>" shares the rest of the chain instead of copying it.
  const auto r = parse("forall x (x=x <=> x->x <=> x->* x <=> x join x)");
  // For "A <=> rest" the tree is FAnd of (not A or rest) and (not rest or A), so the rest occurs
  // twice.
  const Formula body = std::get<1>(r).body();
  // The first path leads to the rest inside the left operand, the second to the rest under the
  // negation of the right one; both must be the same node. If it were copied, each further "<=>"
  // would double the size of the tree.
  EXPECT_EQ(body.list()[0].list()[1].node(), body.list()[1].list()[0].body().node());
  EXPECT_EQ(body, fIff(A, fIff(B, fIff(C, D))));
}

// Texts nested up to the bound, in the shapes that recurse, on a stack sized
// for the deepest of them.
std::string quantifierNest(int n) {
  // Two atoms per level: the quantifier and the parenthesised body.
  std::string text;
  // The outer bracket belongs to the quantifier and the inner one opens an atom of its own. The
  // names all coincide, so the innermost x = x refers to variable 0 at any depth.
  for (int i = 0; i < n; ++i) text += "forall x ((";
  text += "x = x";
  for (int i = 0; i < n; ++i) text += "))";
  return text;
}
// The CR inside counts as a level too, so n brackets make n + 1 nested atoms.
std::string parenNest(int n) { return std::string(n, '(') + "CR" + std::string(n, ')'); }
std::string relationNest(int n) {
  return "forall x (INF(" + std::string(n, '(') + "->" + std::string(n, ')') + ", x))";
}

TEST(FormulaGrammar, DeepNestingIsAcceptedUpToTheBound) {
  if (!tarn::testing::kDeepParsesAffordable) GTEST_SKIP() << "parses thousands of levels deep";
  // Two atoms per level plus the innermost x = x have to stay within the bound: with a bound of 10
  // this gives 4 levels, which are 9 nested atoms.
  const int quantifiers = kMaxNesting / 2 - 1;
  // One stack serves all the parses below, so it takes the largest of the sizes found for the
  // three shapes.
  const std::size_t stack = std::max({stackFor(quantifiers, [](int n) { parse(quantifierNest(n)); }),
                                      stackFor(kMaxNesting, [](int n) { parse(parenNest(n)); }),
                                      stackFor(kMaxNesting, [](int n) { parse(relationNest(n)); })});
  onStackOf(stack, [&] {
    const auto r = parse(quantifierNest(quantifiers));
    // ASSERT_* returns from the lambda, not from the test, so the lambda must return void. The
    // description is cut short because a failing formula of this depth would flood the log.
    ASSERT_EQ(r.index(), 1u) << describe(r).substr(0, 200);
    Formula f = std::get<1>(r);
    // One body() per quantifier must lead straight to x = x, which shows that the brackets leave
    // no nodes in the formula.
    for (int i = 0; i < quantifiers; ++i) f = f.body();
    EXPECT_EQ(f, x_y(R2Eq(), 0, 0));

    // A run of negations has to parse on the same stack, although its length has no part in how
    // that stack was sized. Only acceptance is checked here.
    const auto negs = parse(std::string(200000, '~') + "CR");
    ASSERT_EQ(negs.index(), 1u);

    // The brackets fill columns 1 to kMaxNesting, so the atom over the bound is the CR one column
    // later. With one bracket less the same text is accepted.
    const auto bad = parse(parenNest(kMaxNesting));
    ASSERT_EQ(bad.index(), 0u);
    EXPECT_EQ(std::get<0>(bad), (ParseError{at(kMaxNesting + 1), {tarn::util::plainMsg("formula nested too deeply")}}));
    EXPECT_EQ(parse(parenNest(kMaxNesting - 1)).index(), 1u);

    // Too deep a relation inside INF: the atom is given back, and INF is then an
    // unbound name.
    const auto rel = parse("forall x (INF(" + std::string(kMaxNesting + 1, '(') + "->, x))");
    ASSERT_EQ(rel.index(), 0u);
    // "forall x (" takes ten columns, so INF begins at column 11. The complaint about the
    // relation's depth is gone, and what remains is the unbound name.
    EXPECT_EQ(std::get<0>(rel).pos, at(11));
    EXPECT_EQ(parse(relationNest(kMaxNesting - 3)).index(), 1u);
  });
}

// On a stack too small for a text within the bound, the parse stops with the
// nesting error where the atom that would not fit begins, as the bound does
// where it is crossed; a larger stack holds more levels.
TEST(FormulaGrammar, NestingBeyondTheStackIsRejectedAsTooDeep) {
  struct Shape {
    std::string open, inner, close;
  };
  // Each opener nests through a different construct: brackets, quantifiers, both prefixes, the
  // right side of "&" and a negated bracket. The prefixes need no closer.
  const std::vector<Shape> shapes = {
      {"(", "CR", ")"},   {"forall x (", "x = x", ")"}, {"{+1} ", "CR", ""},
      {"[0] ", "CR", ""}, {"CR & (", "CR", ")"},        {"~(", "CR", ")"},
  };
  const ParseError tooDeep{at(1), {tarn::util::plainMsg("formula nested too deeply")}};
  // The column of the nesting error, which must begin an atom.
  const auto failureColumn = [&](const std::string& text) {
    const auto r = parse(text);
    // The return value has three meanings: 0 if the text was accepted, -1 if the error lies
    // outside the text, otherwise the column of the nesting error.
    if (r.index() != 0) return std::int64_t{0};
    ParseError e = std::get<0>(r);
    const std::int64_t column = e.pos.column;
    // The column depends on the frame sizes of the build, so it is saved and overwritten with 1;
    // the comparison then covers the source name, the line and the messages.
    e.pos.column = 1;
    EXPECT_EQ(e, tooDeep) << text.substr(0, 40);
    // Columns count from 1, so this range check has to come before text[column - 1] is read.
    if (column < 1 || column > static_cast<std::int64_t>(text.size())) return std::int64_t{-1};
    // These are the characters that start a nested atom in the shapes. "~" is not among them: for
    // "~(" the error must point at the bracket.
    EXPECT_NE(std::string("(f{[C").find(text[column - 1]), std::string::npos) << text.substr(0, 40) << " " << column;
    return column;
  };
  for (const Shape& shape : shapes) {
    std::string text;
    for (int i = 0; i < kMaxNesting - 1; ++i) text += shape.open;
    text += shape.inner;
    for (int i = 0; i < kMaxNesting - 1; ++i) text += shape.close;
    std::int64_t small = 0;
    std::int64_t large = 0;
    // Turns a column into a rough depth by dividing by the opener's length: column 501 with the
    // ten characters of "forall x (" is 50 levels.
    const auto levels = [&](std::int64_t column) { return column / static_cast<std::int64_t>(shape.open.size()); };
    onStackOf(std::size_t{1} << 20, [&] { small = failureColumn(text); });
    // Also rules out the results 0 and -1, so the text must have been rejected for its depth at a
    // position inside it.
    EXPECT_GT(levels(small), 10) << shape.open;
    if (!tarn::testing::kDeepParsesAffordable) continue;
    onStackOf(std::size_t{8} << 20, [&] { large = failureColumn(text); });
    // Eight times the stack must hold more than four times the levels, which leaves room for a
    // fixed part of the stack that does not grow with depth. If the parser's frames shrank until
    // the whole text fitted into 8 MiB, failureColumn would return 0 and this check would fail.
    EXPECT_GT(levels(large), levels(small) * 4) << shape.open;
    // The parse must stop short of the last level, so it is the stack and not the fixed bound that
    // ends it.
    EXPECT_LT(levels(large), kMaxNesting - 1) << shape.open;
  }
  // The same on the main thread, whatever its stack holds: the formula or the
  // nesting error.
  if (tarn::testing::kDeepParsesAffordable) {
    // Both 0 for an accepted formula and a positive column pass, because the size of the main
    // stack is not known here.
    EXPECT_GE(failureColumn(parenNest(kMaxNesting - 1)), 0);
  }
}

// A relation expression nests on the caller's stack alike.
TEST(FormulaGrammar, RelationNestingBeyondTheStackIsRejectedAsTooDeep) {
  const std::u32string text = std::u32string(kMaxNesting - 1, U'(') + U"->" + std::u32string(kMaxNesting - 1, U')');
  onStackOf(std::size_t{1} << 20, [&] {
    tarn::util::Input input(text, "<formula>");
    PlainReader reader(ParseContext{{0}, tarn::util::freshConstantCount});
    State s = input.start();
    // Calls the relation parser directly. Inside an INF atom the error would be lost, since the
    // atom gives its input back and the message becomes one about an unbound name.
    const auto r = relationExpr(s, reader);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.consumed);
    const std::int64_t column = r.error.pos.column;
    EXPECT_GT(column, 10);
    EXPECT_LT(column, kMaxNesting);
    // The position is built from the error's own column, so this line checks the source name, the
    // line number and the message; the range of the column is checked by the two lines above.
    EXPECT_EQ(r.error, (ParseError{at(column), {tarn::util::plainMsg("relation nested too deeply")}}));
  });
}

// ---------------------------------------------------------------- rejected

TEST(FormulaGrammar, RejectedTextsAndTheirErrors) {
  const std::string closed = "': closed formula expected";
  struct Case {
    std::string text;
    ParseError error;
  };
  // Positions count from 1 and point at the offending item: in "forall x (x -> zz )" the name zz
  // starts at column 16. In "forall CEx (CEx = CEx)" the name is accepted after forall, but in the
  // body CE is read as the keyword at columns 13 and 14, and the error stands at the x in column
  // 15 without a second try as a name.
  const std::vector<Case> cases = {
      {"x -> x", {at(1), {sysUnExpect("variable `x" + closed)}}},
      {"forall x (x -> zz )", {at(16), {sysUnExpect("variable `zz" + closed)}}},
      {"exists x (x -> y)", {at(16), {sysUnExpect("variable `y" + closed)}}},
      // Keywords are case-sensitive: these are binary atoms with unbound names.
      {"Forall x (x -> x)", {at(1), {sysUnExpect("variable `Forall" + closed)}}},
      {"EXISTS x (x -> x)", {at(1), {sysUnExpect("variable `EXISTS" + closed)}}},
      {"NF", {at(1), {sysUnExpect("variable `NF" + closed)}}},
      // The group gives FIN(joint) back; it is then a binary atom.
      {"forall joint (FIN(joint))", {at(15), {sysUnExpect("variable `FIN" + closed)}}},
      // A quantifier commits after its keyword.
      // "forall" is a name after the keyword, but starts a quantifier in the body.
      {"forall forall (forall = forall)",
       {at(23), {expectMsg("space"), sysUnExpect("\"=\""), expectMsg("letter"), sysUnExpect("\"=\"")}}},
      {"forall x y (x -> y)",
       {at(10),
        {expectMsg("space"), sysUnExpect("\"y\""), expectMsg("\",\""), sysUnExpect("\"y\""), expectMsg("\"(\""),
         sysUnExpect("\"y\"")}}},
      {"forall x, (x -> x)",
       {at(11), {expectMsg("space"), sysUnExpect("\"(\""), expectMsg("letter"), sysUnExpect("\"(\"")}}},
      // A property keyword commits too: CE is followed by x, not "(".
      {"forall CEx (CEx = CEx)",
       {at(15), {expectMsg("white space"), sysUnExpect("\"x\""), expectMsg("\"(\""), sysUnExpect("\"x\"")}}},
      {"forall GCEx (GCEx = GCEx)",
       {at(17), {expectMsg("white space"), sysUnExpect("\"x\""), expectMsg("\"(\""), sysUnExpect("\"x\"")}}},
      {"forall COM (COM = COM)",
       {at(17), {expectMsg("space"), sysUnExpect("\"=\""), expectMsg("\"(\""), sysUnExpect("\"=\"")}}},
      {"COM([0],[1]", {at(12), {expectMsg("white space"), sysUnExpect(""), expectMsg("\")\""), sysUnExpect("")}}},
      // The operand of a prefix is an atom: "~" is not among the expected items.
      {"[0] ~CR",
       {at(5),
        {expectMsg("space"), sysUnExpect("\"~\""), expectMsg("\"(\""), sysUnExpect("\"~\""), expectMsg("\"CR\""),
         sysUnExpect("\"~\"")}}},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_EQ(r.index(), 0u) << c.text << ": " << describe(r);
    const ParseError& e = std::get<0>(r);
    EXPECT_EQ(e.pos, c.error.pos) << c.text << ": " << describe(r);
    // The expected messages must lead the error; an atom failure lists more alternatives after them.
    ASSERT_GE(e.messages.size(), c.error.messages.size()) << c.text << ": " << describe(r);
    for (std::size_t i = 0; i < c.error.messages.size(); ++i) {
      EXPECT_EQ(e.messages[i], c.error.messages[i]) << c.text << " message " << i << ": " << describe(r);
    }
    // A row with one message describes the whole error, so nothing may follow it; rows with
    // several messages give only the beginning.
    if (c.error.messages.size() == 1) {
      EXPECT_EQ(e.messages.size(), 1u) << c.text;
    }
  }
}

TEST(FormulaGrammar, RejectedTextsAndWhereTheyFail) {
  // Texts that a parser backtracking everywhere, or one that never gives the
  // term-predicate group's input back, would read differently.
  struct Case {
    std::string text;
    Int column;
  };
  // Errors at the end of a text lie one column past it, so "CR & " fails at 6. "{+" is a single
  // token: "{ +1} CR" fails at column 1, while "{+} CR" gets as far as the missing number at 3. In
  // "forall x (CR(y))" the unbound y makes the term predicate give its input back, CR is then read
  // as the closed property, and the bracket at column 13 is left over.
  const std::vector<Case> cases = {
      {"", 1},
      {"   ", 4},
      {"CR )", 4},
      {"CR & ", 6},
      {"CR & )", 6},
      {"CR CR", 4},
      {"(CR", 4},
      {"forall x (CR(x)", 16},
      {"forall x (x = x) CR", 18},
      {"forall x, y (UNx -> y)", 16},   // "UN" is read, then x -> y cannot follow
      {"forall SNx (SNx -> SNx)", 15},  // "SN" is read, x is left over
      {"forall x (GCR(x))", 14},
      {"forall x (GSCR(x))", 15},
      {"GUN R", 5},
      {"forall x (WN(x | x = x)", 13},  // WN is the system keyword, (x ... is left
      {"forall x (CRx(x))", 13},
      {"forall x (UNC(x))", 14},
      {"forall x (CR(y))", 13},
      {"forall x, y (CR(x, y))", 16},
      {"[0] {+1} ~CR", 10},
      {"{+1} ~CR", 6},
      {"[] CR", 2},
      {"[0 CR", 4},
      {"[0]", 4},
      {"{ +1} CR", 1},
      {"{+} CR", 3},
      {"COMX([0],[1])", 4},
      {"GCOM([0])", 9},
      {"GCOM([0],[1]", 13},
      {"GCE([0],[])", 10},
      {"GNE([0],[1],[2])", 12},
      {"forall x (x - > x)", 13},
      {"forall x, y (x e <- y)", 16},
      // A broken FIN/INF atom is given back; INF is then an unbound name.
      {"forall x (INF(->=> ->, x))", 11},  // "->=" is one name, ">" ends the expression
      {"forall x (INF(-> &, x))", 11},
      {"forall x (INF((->, x))", 11},
      {"forall x (INF(~, x))", 11},
      {"forall x (INF(-> ->, x))", 11},
      {"forall x (x -> x & )", 20},
      {"forall x (x -> \u27f6 x)", 16},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    ASSERT_EQ(r.index(), 0u) << c.text << ": " << describe(r);
    // Only the position is compared, so these rows do not depend on the wording or the order of
    // the messages.
    EXPECT_EQ(std::get<0>(r).pos, at(c.column)) << c.text << ": " << describe(r);
  }
}

TEST(FormulaGrammar, AtomFailureListsEveryAlternativeInOrder) {
  // The whole text is compared, so adding a keyword to the grammar or moving an alternative
  // changes it. Symbols outside ASCII are printed by their decimal code: \172 is the negation sign
  // U+00AC, \8704 the universal and \8707 the existential quantifier.
  EXPECT_EQ(describe(parse("")),
            "error \"<formula>\" (line 1, column 1):\nunexpected end of input\n"
            "expecting white space, \"~\", \"\\172\", \"(\", \"CR\", \"WCR\", \"WN\", \"NFP\", \"SN\", \"NF\", "
            "\"SCR\", \"UNR\", \"UN\", \"INF\", \"Inf\", \"FIN\", \"Fin\", \"GUNC\", \"GCR\", \"GNFP\", \"GUNR\", "
            "\"GUN\", \"GWCR\", \"GSCR\", \"GCOM\", \"GCom\", \"GLCOM\", \"GLCom\", \"GNE\", \"GCE\", \"UNC\", "
            "\"COM\", \"Com\", \"NE\", \"CE\", \"LCOM\", \"LCom\", \"forall\", \"\\8704\", \"exists\", \"\\8707\", "
            "\"[\", \"{+\" or letter");
  // Text left after a formula: the character, and "end of input" among the
  // connectives that could have continued it.
  EXPECT_EQ(
      describe(parse("CR )")),
      "error \"<formula>\" (line 1, column 4):\nunexpected ')'\n"
      "expecting space, \"&\", \"\\8743\", \"|\", \"\\8744\", \"=>\", \"\\8658\", \"<=>\", \"\\8660\" or end of input");
  // The unexpected character is stored last in the message list although it is printed first.
  const auto tail = parse("CR )");
  EXPECT_EQ(std::get<0>(tail).messages.back(), unExpect("')'"));
}

TEST(FormulaGrammar, PropertyOrFormula) {
  // A successful result is itself a variant, with alternative 0 for a property and 1 for a
  // formula, hence the nested std::get calls below. Blanks around the text are accepted.
  const auto p = parsePropertyOrFormula(tarn::util::freshConstantCount, {0}, " CR ");
  ASSERT_EQ(p.index(), 1u);
  // A property comes back as its macro, without the FExtendSig that parse wraps around the same
  // text.
  EXPECT_EQ(std::get<0>(std::get<1>(p)), (PropertyMacro{Property::CR, FForall(crFormula({0}))}));
  const auto f = parsePropertyOrFormula(tarn::util::freshConstantCount, {0}, "forall x (x = x)");
  ASSERT_EQ(f.index(), 1u);
  EXPECT_EQ(std::get<1>(std::get<1>(f)), FForall(x_y(R2Eq(), 0, 0)));
  // A property is not undone: the connective after it cannot be read.
  const auto both = parsePropertyOrFormula(tarn::util::freshConstantCount, {0}, "CR & WCR");
  // The "&" at column 4 is an error here, while parse accepts the same text two lines further
  // down.
  ASSERT_EQ(both.index(), 0u);
  EXPECT_EQ(std::get<0>(both).pos, at(4));
  EXPECT_EQ(parse("CR & WCR").index(), 1u);
  EXPECT_EQ(parsePropertyOrFormula(tarn::util::freshConstantCount, {0}, "COM([0]").index(), 0u);
}

}  // namespace

namespace {

// A second reader: the contexts in force as a stack, to show that the grammar
// reads them only through the ContextReader operations.
class StackReader {
 public:
  // The first context is never popped, so the stack is not empty while the reader is in use and
  // back() is valid.
  explicit StackReader(ParseContext c) { stack_.push_back(std::move(c)); }
  // The reference points into the vector: the next withContext may move the elements, so it must
  // not be kept across one.
  const ParseContext& currentContext() const { return stack_.back(); }
  template <class F, class M>
  auto withContext(F&& f, M&& m) -> decltype(m()) {
    // The new context is made from the one in force, so nested prefixes build on each other.
    stack_.push_back(f(stack_.back()));
    ++replaced;
    struct Pop {
      std::vector<ParseContext>& s;
      // Runs when m returns or throws, so the previous context is back in force even if the parse
      // inside is abandoned by an exception. Each push is matched by exactly one pop.
      ~Pop() { s.pop_back(); }
    } pop{stack_};
    return m();
  }
  template <class G>
  auto fromContext(G&& g) const {
    // The plain auto return type drops references, so the caller gets a value that outlives the
    // context it was read from.
    return g(stack_.back());
  }
  // Counts every context ever pushed and is not lowered by a pop, so it tells how often a context
  // was replaced, not the current depth.
  int replaced = 0;

 private:
  std::vector<ParseContext> stack_;
};
static_assert(ContextReader<StackReader>);

TEST(FormulaGrammar, RunsOverAnyContextReader) {
  const std::string text = " [3,4] ([1] CR & CR) & CR ";
  StackReader reader(ParseContext{{7}, tarn::util::freshConstantCountLV});
  FormulaGrammar<StackReader> grammar(reader);
  tarn::util::Input input(text, "<formula>");
  State s = input.start();
  auto r = grammar.topFormula(s);
  ASSERT_TRUE(r.ok());
  // One replacement for "[3,4]" and one for the inner "[1]". Parsing a restricted atom a second
  // time would raise the number.
  EXPECT_EQ(reader.replaced, 2);
  // With the parse over, the original context must be on top again.
  EXPECT_EQ(reader.currentContext().trsIndices, (std::vector<Int>{7}));
  const auto plain = parseFormula(tarn::util::freshConstantCountLV, {7}, text);
  ASSERT_EQ(plain.index(), 1u);
  EXPECT_EQ(*r.value, std::get<1>(plain));
  const Formula cr = FExtendSig(FForall(crFormula({0})), 2);
  // The three CR atoms see different systems: {0} under "[1]", {0,1} under "[3,4]" alone, and {7}
  // after the bracket. Each gets 2 fresh constants from the LV function. Spelling the formula out
  // also catches a mistake that both readers would share.
  EXPECT_EQ(*r.value, FAnd({FRestrict(FAnd({FRestrict(cr, {1}), FExtendSig(FForall(crFormula({0, 1})), 2)}), {3, 4}),
                            FExtendSig(FForall(crFormula({7})), 2)}));
}

}  // namespace
