/*
 * Pins down the formula trees that the property builders return, and the keyword parsers that
 * choose a builder from text. Trees are compared by structure, so operand order, list order and
 * repeated entries all count, and a formula of the same meaning but another shape fails. The tree
 * tests spell the wanted value out with constructors. The parser tests then take their wanted
 * values from the builders, and go through run(), which hands back both the parse result and the
 * input left over.
 */
#include "FormulaLanguage/Properties.hpp"

#include <gtest/gtest.h>

#include "FormulaLanguage/StructuralText.hpp"

namespace {

using namespace tarn::formula;
using tarn::util::Input;
using tarn::util::Property;
using tarn::util::State;

// The fixed trees, written out constructor by constructor.
TEST(PropertyFormulas, OneSystemTrees) {
  const std::vector<Trs> f0{Fwd(0)};
  const std::vector<Trs> b0{Bwd(0)};
  // An implication is written as FOr of the negated premise and the conclusion, under a single
  // FForall. The premise uses R2Step on the backward list, while the conclusion uses R2StepsEq on
  // both sides.
  EXPECT_EQ(crFormula({0}), FForall(FOr({FNot(FRR2(R2Comp(R2Step(b0), R2StepsEq(f0)), 0, 1)),
                                         FRR2(R2Comp(R2StepsEq(f0), R2StepsEq(b0)), 0, 1)})));
  // A repeated system stays repeated: {1, 1} has to give two Fwd(1) entries in each list.
  const std::vector<Trs> f11{Fwd(1), Fwd(1)};
  EXPECT_EQ(wcrFormula({1, 1}), FForall(FOr({FNot(FRR2(R2Comp(R2Inv(R2Step(f11)), R2Step(f11)), 0, 1)),
                                             FRR2(R2Comp(R2StepsEq(f11), R2Inv(R2StepsEq(f11))), 0, 1)})));
  // The conclusion needs R2Reflc around R2Step. R2StepEq over the same list is a different value
  // and would not match.
  EXPECT_EQ(scrFormula({0}), FForall(FOr({FNot(FRR2(R2Comp(R2Inv(R2Step(f0)), R2Step(f0)), 0, 1)),
                                          FRR2(R2Comp(R2Reflc(R2Step(f0)), R2Inv(R2StepsEq(f0))), 0, 1)})));
  EXPECT_EQ(unrFormula({0}),
            FForall(FOr({FNot(FRR2(R2Comp(R2Inv(R2StepsNF(f0)), R2StepsNF(f0)), 0, 1)), FRR2(R2Eq(), 0, 1)})));
  const std::vector<Trs> f01{Fwd(0), Fwd(1)};
  // Forward entries of both systems come first, then the backward ones. Lists compare by position,
  // so Fwd(0), Bwd(0), Fwd(1), Bwd(1) would fail here.
  const std::vector<Trs> fb01{Fwd(0), Fwd(1), Bwd(0), Bwd(1)};
  EXPECT_EQ(uncFormula({0, 1}),
            FForall(FOr({FNot(FAnd({FRR2(R2Prod(R1NF(f01), R1NF(f01)), 0, 1), FNot(FRR2(R2Eq(), 0, 1))})),
                         FNot(FRR2(R2StepsEq(fb01), 0, 1))})));
  // The only tree with the indices 1 0.
  EXPECT_EQ(nfpFormula({0}),
            FForall(FOr({FNot(FRR2(R2Comp(R2Step(b0), R2StepsNF(f0)), 1, 0)), FRR2(R2StepsEq(f0), 1, 0)})));
  // Empty lists still give the trees.
  EXPECT_EQ(crFormula({}), FForall(FOr({FNot(FRR2(R2Comp(R2Step({}), R2StepsEq({})), 0, 1)),
                                        FRR2(R2Comp(R2StepsEq({}), R2StepsEq({})), 0, 1)})));
}

TEST(PropertyFormulas, TwoSystemTrees) {
  const std::vector<Trs> fa{Fwd(0)};
  const std::vector<Trs> fb{Fwd(1)};
  // The second argument's relation is inverted and stands first in the premise but last in the
  // conclusion, so swapping the arguments gives a different tree.
  const Formula com = FForall(FOr({FNot(FRR2(R2Comp(R2Inv(R2StepsEq(fb)), R2StepsEq(fa)), 0, 1)),
                                   FRR2(R2Comp(R2StepsEq(fa), R2Inv(R2StepsEq(fb))), 0, 1)}));
  EXPECT_EQ(comFormula({0}, {1}), com);
  const Formula lcom = FForall(FOr({FNot(FRR2(R2Comp(R2Inv(R2Step(fb)), R2Step(fa)), 0, 1)),
                                    FRR2(R2Comp(R2StepsEq(fa), R2Inv(R2StepsEq(fb))), 0, 1)}));
  EXPECT_EQ(lcomFormula({0}, {1}), lcom);
  // Here the two directions of a system sit side by side, unlike the list uncFormula builds. The
  // wanted formula joins the implications a to b and b to a, in that order.
  const Formula a = FRR2(R2StepsEq({Fwd(0), Bwd(0), Fwd(1), Bwd(1)}), 0, 1);
  const Formula b = FRR2(R2StepsEq({Fwd(2), Bwd(2)}), 0, 1);
  EXPECT_EQ(ceFormula({0, 1}, {2}), FForall(FAnd({FOr({FNot(a), b}), FOr({FNot(b), a})})));
  const Formula na = FRR2(R2StepsNF({Fwd(2)}), 0, 1);
  const Formula nb = FRR2(R2StepsNF({Fwd(0)}), 0, 1);
  EXPECT_EQ(neFormula({2}, {0}), FForall(FAnd({FOr({FNot(na), nb}), FOr({FNot(nb), na})})));
  // The g variants wrap the same tree in one more FForall, and the property macros below store
  // that wrapped form.
  EXPECT_EQ(gcomFormula({0}, {1}), FForall(com));
  EXPECT_EQ(glcomFormula({0}, {1}), FForall(lcom));
  EXPECT_NE(comFormula({0}, {0}), crFormula({0}));

  EXPECT_EQ(comProperty({0}, {1}), (PropertyMacro{Property::COM, FForall(com)}));
  // The tag does not separate this from comProperty: both carry Property::COM and differ in the
  // formula alone.
  EXPECT_EQ(lcomProperty({0}, {1}), (PropertyMacro{Property::COM, FForall(lcom)}));
  EXPECT_EQ(ceProperty({0, 1}, {2}), (PropertyMacro{Property::CE, gceFormula({0, 1}, {2})}));
  EXPECT_EQ(neProperty({2}, {0}), (PropertyMacro{Property::NE, gneFormula({2}, {0})}));
}

// A one-element list collapses to its element, while an empty list keeps its FAnd or FOr. Nothing
// is flattened or simplified: a nested FAnd stays nested, and FTrue stays inside an FOr.
TEST(PropertyFormulas, ListBuildersAndAtoms) {
  const Formula p = FRR2(R2Eq(), 0, 0);
  const Formula q = FRR2(R2Eq(), 0, 1);
  const Formula r = FRR2(R2Eq(), 1, 0);
  EXPECT_EQ(mkAnd({}), FAnd({}));
  EXPECT_EQ(mkAnd({p}), p);
  EXPECT_EQ(mkAnd({p, q}), FAnd({p, q}));
  EXPECT_EQ(mkAnd({FAnd({p, q}), r}), FAnd({FAnd({p, q}), r}));
  EXPECT_EQ(mkOr({}), FOr({}));
  EXPECT_EQ(mkOr({p}), p);
  EXPECT_EQ(mkOr({FTrue(), p}), FOr({FTrue(), p}));
  EXPECT_EQ(finAtom(R2Step({Fwd(0)}), 3), FRR1(R1Fin(R2Step({Fwd(0)})), 3));
  EXPECT_EQ(infAtom(R2Step({Fwd(0)}), 3), FRR1(R1Inf(R2Step({Fwd(0)})), 3));
}

template <class P>
auto run(const std::u32string& text, P&& p) {
  // The rest is copied into its own string because the Input is local and gone once run returns.
  // It must be read after p has moved the state forward.
  Input in(text, "<formula>");
  State s = in.start();
  auto r = p(s);
  return std::make_pair(std::move(r), std::u32string(s.rest()));
}

// g++ 12 at -O3 sees the formulas of the table's initializer array as maybe
// uninitialized where it destroys them, after every one was constructed.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
TEST(PropertyKeywords, PropertyParser) {
  // One-system keywords take their systems from this context, hence {0, 1} in the wanted values.
  // Two-system keywords bring their own lists.
  PlainReader reader(ParseContext{{0, 1}, tarn::util::freshConstantCount});
  auto property01 = [&](State& s) { return property(s, reader); };
  struct Case {
    std::u32string text;
    PropertyMacro value;
    std::u32string rest;
  };
  // A keyword needs no word boundary after it: "UNCR" parses as UNC and leaves "R". Blanks after a
  // match are skipped, so "CR (x)" leaves "(x)". "UN" gives the same value as "UNR".
  const std::vector<Case> cases = {
      {U"UNC", {Property::UNC, FForall(uncFormula({0, 1}))}, U""},
      {U"UNCR", {Property::UNC, FForall(uncFormula({0, 1}))}, U"R"},
      {U"CR", {Property::CR, FForall(crFormula({0, 1}))}, U""},
      {U"CRx", {Property::CR, FForall(crFormula({0, 1}))}, U"x"},
      {U"CR (x)", {Property::CR, FForall(crFormula({0, 1}))}, U"(x)"},
      {U"NFP", {Property::NFP, FForall(nfpFormula({0, 1}))}, U""},
      {U"UNR", {Property::UNR, FForall(unrFormula({0, 1}))}, U""},
      {U"UN", {Property::UNR, FForall(unrFormula({0, 1}))}, U""},
      {U"WCR", {Property::WCR, FForall(wcrFormula({0, 1}))}, U""},
      {U"SCR", {Property::SCR, FForall(scrFormula({0, 1}))}, U""},
      {U"COM([0],[1])", comProperty({0}, {1}), U""},
      {U"Com ( [0] , [1] ) x", comProperty({0}, {1}), U"x"},
      {U"LCom([0],[1])", lcomProperty({0}, {1}), U""},
      {U"LCOM([0],[1])", lcomProperty({0}, {1}), U""},
      {U"CE([0,1],[2])", ceProperty({0, 1}, {2}), U""},
      {U"NE([2],[0])", neProperty({2}, {0}), U""},
  };
  for (const auto& c : cases) {
    auto [r, rest] = run(c.text, property01);
    ASSERT_TRUE(r.ok()) << tarn::util::encodeUtf8(c.text);
    EXPECT_TRUE(r.consumed);
    EXPECT_EQ(*r.value, c.value) << tarn::util::encodeUtf8(c.text);
    EXPECT_EQ(rest, c.rest) << tarn::util::encodeUtf8(c.text);
  }
  // The flag tells whether input was used up before the failure. "U" starts several keywords but
  // matches none, so nothing is consumed; "COMX" fails after COM has matched, so it counts as
  // consumed.
  struct Bad {
    std::u32string text;
    bool consumed;
  };
  const std::vector<Bad> bad = {
      {U"cr", false},           {U"Cr", false},         {U"NF", false}, {U"U", false},      {U"", false},
      {U"COMX([0],[1])", true}, {U"COM([0],[1]", true}, {U"COM", true}, {U"CE([0])", true},
  };
  for (const auto& b : bad) {
    auto [r, rest] = run(b.text, property01);
    EXPECT_FALSE(r.ok()) << tarn::util::encodeUtf8(b.text);
    EXPECT_EQ(r.consumed, b.consumed) << tarn::util::encodeUtf8(b.text);
  }
  // Inside a replaced context the one-system keywords see its systems.
  const auto inner = reader.withContext(
      [](const ParseContext& c) {
        // Swaps the systems for {7} and passes the constants on unchanged. The parser captured the
        // reader by reference, so it sees the swap.
        return ParseContext{{7}, c.propertyConstants};
      },
      [&] { return run(U"CR", property01).first; });
  EXPECT_EQ(*inner.value, (PropertyMacro{Property::CR, FForall(crFormula({7}))}));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(PropertyKeywords, GroundTwoSystemAndFinInfKeywords) {
  // This parser stops after the first list. Its value holds that list and is called with the
  // second one to build the formula, which leaves ",[0])" for the caller to parse.
  auto [g, rest] = run(U"GLCOM([1,2],[0])", groundTwoSystemProperty);
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g.value->first, (std::vector<Int>{1, 2}));
  EXPECT_EQ((*g.value)({0}), glcomFormula({1, 2}, {0}));
  EXPECT_EQ(rest, U",[0])");
  for (std::u32string text : {U"gcom", U"Gcom", U"GC", U"GCR"}) {
    auto [r, rest2] = run(text, groundTwoSystemProperty);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.consumed) << tarn::util::encodeUtf8(text);
  }
  // The keyword matched in each of these, so the failure comes after input was consumed. The last
  // one shows that an empty first list is refused.
  for (std::u32string text : {U"GCE x", U"GCOMx", U"GNE([],[0])"}) {
    auto [r, rest2] = run(text, groundTwoSystemProperty);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.consumed) << tarn::util::encodeUtf8(text);
  }
  struct Case {
    std::u32string text;
    FinInfBuilder builder;
  };
  // The result is the builder itself, not a formula, so it is compared with infAtom or finAtom
  // directly.
  for (const auto& c : std::vector<Case>{{U"INF", infAtom}, {U"Inf", infAtom}, {U"FIN", finAtom}, {U"Fin", finAtom}}) {
    auto [r, rest2] = run(c.text, finInfPredicate);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r.value, c.builder);
  }
  auto [none, rest3] = run(U"inf", finInfPredicate);
  EXPECT_FALSE(none.ok());
  EXPECT_FALSE(none.consumed);
}

}  // namespace
