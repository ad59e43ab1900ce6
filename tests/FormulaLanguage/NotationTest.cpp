/*
 * Pins the exact text, column widths and line breaks that the pretty printers give for formulas,
 * binary and unary relations, transducers and rewrite-system references. Most tests build a value,
 * turn it into a Doc through a prettyXxx function, render it and compare the result with a literal
 * string, usually from a table of cases. Widths come from flatWidth() on the Doc and count code
 * points, while the string sizes that are checked count UTF-8 bytes. Symbols and single references
 * are tested first, then the arrow chooser, relations and whole formulas, so a failure in an early
 * test often explains later ones.
 */
#include "FormulaLanguage/Notation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tarn::formula;
using tarn::util::Doc;
using tarn::util::render;

// These overloads render at the default line limit, which the 80-column tests below show to be 80.
// Tests that need another limit call render() directly.
std::string pp(const Doc& d) { return render(d); }
std::string pp(const Formula& f) { return render(prettyFormula(f)); }
std::string pp(const RR2_rel& r) { return render(prettyRR2(r)); }
std::string pp(const RR1_rel& u) { return render(prettyRR1(u)); }
std::string pp(const GTT_rel& g) { return render(prettyGTT(g)); }

// Takes the full route through a relation, so the chooser table can check that R2Step prints the
// same text as a direct call to prettyTrsArrow.
std::string step(const std::vector<Trs>& ts) { return pp(R2Step(ts)); }

// With a one-digit index this atom is 5 columns wide, and so is eq() with two such indices. The
// width sums in the formula tests rest on that.
Formula inT(Int x) { return FRR1(R1Terms(), x); }
Formula eq(Int x, Int y) { return FRR2(R2Eq(), x, y); }

// ---------------------------------------------------------------- symbols

TEST(PrettySymbolsTest, WidthsCountCodePoints) {
  struct Case {
    // Text and width are held apart because they measure different things: "->+" with the
    // combining circumflex is 5 bytes but has width 4, as the accent counts as a column of its
    // own.
    Doc doc;
    std::string text;
    std::int64_t width;
  };
  const PrettySymbols& s = prettySymbols();
  const auto& gsteps = arrowFamily(GTT_rel::Tag::GSteps);
  const auto& par = arrowFamily(RR2_rel::Tag::R2ParStep);
  const auto& nonRoot = arrowFamily(RR2_rel::Tag::R2NonRootStep);
  const auto& nonRootStar = arrowFamily(RR2_rel::Tag::R2NonRootStepsEq);
  // Blanks that belong to a symbol are part of its text and width. The closing mark of gtrancl
  // ends in a blank, which makes it 4 wide, and the flat "and" carries a blank on both sides,
  // which makes it 3.
  const std::vector<Case> cases = {
      {gsteps.forward, "->+\u0302", 4},
      {gsteps.both, "<->+\u0302", 5},
      {gsteps.backward, "+\u0302<-", 4},
      {s.gtrancl, ")+\u0302 ", 4},
      {s.trancl, ")+", 2},
      {par.both, "<-∥->", 5},
      {nonRoot.both, "<->¬ε", 5},
      {nonRootStar.both, "<->¬ε*", 6},
      {s.gcomp, "\u00F4", 1},
      {s.comp, "o", 1},
      {s.prod, "×", 1},
      {s.inter, "∩", 1},
      {s.terms, "\U0001D4AF", 1},
      {s.proj1, ")₁", 2},
      {s.inv, ")⁻", 2},
      {s.diag, "Δ(", 2},
      {s.andFlat, " ∧ ", 3},
      {s.orBroken, "∨ ", 2},
      {s.extendSig, "Σ+", 2},
      {commaDoc(), ",", 1},
      {prettyExtStep(EStrictParallel), "∥\u0307", 2},
      {prettyPosStep(PAny), "⩾ε", 2},
      {prettyPosStep(PNonRoot), ">ε", 2},
      {prettyPosStep(PRoot), "ε", 1},
      {prettyExtStep(ESingle), "1", 1},
      {prettyExtStep(EParallel), "∥", 1},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(pp(cases[i].doc), cases[i].text) << "case " << i;
    EXPECT_EQ(cases[i].doc.flatWidth(), cases[i].width) << "case " << i;
  }
}

TEST(PrettySymbolsTest, LiftedTransducerMarksCountTwoColumnsEach) {
  const GTT_rel g = GSteps({Fwd(1), Bwd(1)});
  const std::int64_t wg = prettyGTT(g).flatWidth();
  EXPECT_EQ(wg, 8);  // <->+^[1] with the combining circumflex counted
  // The 7 extra columns are two parentheses, 2 for ⩾ε, 1 for the comma and 2 for ∥ with its
  // combining dot. The root and single-step case below adds 5: two parentheses, ε, the comma and
  // 1.
  EXPECT_EQ(prettyRR2(R2GTT(g, PAny, EStrictParallel)).flatWidth(), wg + 7);
  EXPECT_EQ(pp(R2GTT(g, PAny, EStrictParallel)), "(<->+\u0302[1])⩾ε,∥\u0307");
  EXPECT_EQ(prettyRR2(R2GTT(g, PRoot, ESingle)).flatWidth(), wg + 5);
}

TEST(PrettySymbolsTest, ArrowFamiliesOverSystemZero) {
  struct Row {
    RR2_rel::Tag tag;
    std::string forward, both, backward;
  };
  using T = RR2_rel::Tag;
  // In a backward arrow the marks move to the left of the arrow, so ->ε= turns into =ε<-. The last
  // two rows differ: meet and join swap their vertical arrows when the direction is reversed, and
  // both print <->* when both directions are present.
  const std::vector<Row> rows = {
      {T::R2Step, "->", "<->", "<-"},
      {T::R2StepEq, "->=", "<->=", "=<-"},
      {T::R2Steps, "->+", "<->+", "+<-"},
      {T::R2StepsEq, "->*", "<->*", "*<-"},
      {T::R2StepsNF, "->!", "<->!", "!<-"},
      {T::R2ParStep, "-∥->", "<-∥->", "<-∥-"},
      {T::R2RootStep, "->ε", "<->ε", "ε<-"},
      {T::R2RootStepEq, "->ε=", "<->ε=", "=ε<-"},
      {T::R2RootSteps, "->ε+", "<->ε+", "+ε<-"},
      {T::R2RootStepsEq, "->ε*", "<->ε*", "*ε<-"},
      {T::R2NonRootStep, "->¬ε", "<->¬ε", "¬ε<-"},
      {T::R2NonRootStepEq, "->¬ε=", "<->¬ε=", "=¬ε<-"},
      {T::R2NonRootSteps, "->¬ε+", "<->¬ε+", "+¬ε<-"},
      {T::R2NonRootStepsEq, "->¬ε*", "<->¬ε*", "*¬ε<-"},
      {T::R2Meet, "↑", "<->*", "↓"},
      {T::R2Join, "↓", "<->*", "↑"},
  };
  for (const Row& row : rows) {
    // System 0 alone needs no index list, so these three expectations are the bare arrow. An empty
    // list has to keep its brackets, or it would print the same as system 0 in both directions.
    EXPECT_EQ(pp(R2WithTrs(row.tag, {Fwd(0)})), row.forward);
    EXPECT_EQ(pp(R2WithTrs(row.tag, {Fwd(0), Bwd(0)})), row.both);
    EXPECT_EQ(pp(R2WithTrs(row.tag, {Bwd(0)})), row.backward);
    // the both-directions arrow with an empty list
    EXPECT_EQ(pp(R2WithTrs(row.tag, {})), row.both + "[]");
  }
  EXPECT_EQ(pp(ARoot({Fwd(0)})), "->ε");
  EXPECT_EQ(pp(ARoot({Bwd(0), Fwd(0)})), "<->ε");
  EXPECT_EQ(pp(ARoot({Bwd(0)})), "ε<-");
  EXPECT_EQ(pp(GSteps({Fwd(0)})), "->+\u0302");
  EXPECT_EQ(pp(GSteps({Fwd(0), Bwd(0)})), "<->+\u0302");
  EXPECT_EQ(pp(GSteps({})), "<->+\u0302[]");
}

// ---------------------------------------------------------------- references

TEST(PrettyTrsTest, References) {
  EXPECT_EQ(pp(prettyTrs(Fwd(0))), "0");
  EXPECT_EQ(pp(prettyTrs(Fwd(7))), "7");
  EXPECT_EQ(pp(prettyTrs(Bwd(0))), "0-");
  EXPECT_EQ(pp(prettyTrs(Bwd(12))), "12-");
  // The trailing minus marks the backward direction and a leading one is the sign of the index, so
  // Bwd(-3) prints both.
  EXPECT_EQ(pp(prettyTrs(Bwd(-3))), "-3-");
  EXPECT_EQ(pp(prettyTrs(Fwd(-3))), "-3");
}

TEST(PrettyTrsTest, IndicesAndSetDocuments) {
  const std::vector<Trs> ts = {Bwd(1), Fwd(2), Fwd(2), Bwd(0), Fwd(0)};
  // Filtering by direction keeps the input order and the duplicates: the two Fwd(2) entries both
  // survive, ahead of 0. Sorting and merging are left to the set steps checked below.
  EXPECT_EQ(fwdIndices(ts), (std::vector<Int>{2, 2, 0}));
  EXPECT_EQ(bwdIndices(ts), (std::vector<Int>{1, 0}));
  EXPECT_TRUE(fwdIndices({}).empty());
  EXPECT_TRUE(bwdIndices({Fwd(1), Fwd(2)}).empty());

  auto texts = [](const std::vector<Doc>& ds) {
    std::vector<std::string> out;
    for (const Doc& d : ds) out.push_back(pp(d));
    return out;
  };
  // The documents come out in ascending index order whatever the order given, so 3, 0, 1 prints as
  // 0, 1, 3.
  EXPECT_EQ(texts(indexSetDocs({3, 0, 1})), (std::vector<std::string>{"0", "1", "3"}));
  EXPECT_TRUE(indexSetDocs({}).empty());
  // In the reference set direction sorts before index: 1 and 3 precede 0- although 0 is the
  // smallest index, and the repeated Bwd(0) appears once.
  const std::vector<Trs> list = {Bwd(0), Fwd(3), Fwd(1), Bwd(0)};
  EXPECT_EQ(texts(trsSetDocs(tarn::util::OrderedSet<Trs>(list.begin(), list.end()))),
            (std::vector<std::string>{"1", "3", "0-"}));

  // The constants for system 0 compare equal to sets built from repeated or reordered lists, which
  // is why such lists still get the bare arrow.
  const std::vector<Trs> twice = {Fwd(0), Fwd(0)}, both = {Bwd(0), Fwd(0)};
  EXPECT_EQ(tarn::util::OrderedSet<Trs>(twice.begin(), twice.end()), fwdOnly());
  EXPECT_EQ(tarn::util::OrderedSet<Trs>(both.begin(), both.end()), fwdAndBwd());
  EXPECT_EQ(std::vector<Trs>(fwdAndBwd().begin(), fwdAndBwd().end()), (std::vector<Trs>{Fwd(0), Bwd(0)}));
  EXPECT_EQ(std::vector<Trs>(bwdOnly().begin(), bwdOnly().end()), (std::vector<Trs>{Bwd(0)}));
}

// ---------------------------------------------------------------- arrow chooser

TEST(PrettyTrsArrowTest, ChoiceTable) {
  struct Case {
    std::vector<Trs> refs;
    std::string printed;
  };
  // The choice depends on the sets of forward and backward indices, not on order or repeats.
  // Exactly system 0, in one or both directions, gives a bare arrow. Equal sets give <-> with the
  // indices listed once; two empty sets are equal, hence <->[]. With backward references only, the
  // list stands before the arrow. Any other mix uses the forward arrow and marks the backward
  // entries: forward {0} and backward {1} differ, so the result is ->[0,1-].
  const std::vector<Case> cases = {
      {{Fwd(0)}, "->"},
      {{Fwd(0), Fwd(0)}, "->"},
      {{Bwd(0), Fwd(0), Bwd(0)}, "<->"},
      {{Bwd(0)}, "<-"},
      {{Fwd(1)}, "->[1]"},
      {{Fwd(2), Fwd(0)}, "->[0,2]"},
      {{Fwd(1), Bwd(1)}, "<->[1]"},
      {{Bwd(1), Fwd(0), Fwd(1), Bwd(0)}, "<->[0,1]"},
      {{Fwd(0), Bwd(1)}, "->[0,1-]"},
      {{Bwd(2), Fwd(1)}, "->[1,2-]"},
      {{Fwd(0), Fwd(1), Bwd(0)}, "->[0,1,0-]"},
      {{Bwd(1)}, "[1]<-"},
      {{Bwd(2), Bwd(0), Bwd(2)}, "[0,2]<-"},
      {{}, "<->[]"},
      {{Fwd(0), Fwd(1)}, "->[0,1]"},
      {{Bwd(0), Bwd(1)}, "[0,1]<-"},
      {{Fwd(1), Bwd(0)}, "->[1,0-]"},
      {{Fwd(0), Fwd(1), Bwd(0), Bwd(1)}, "<->[0,1]"},
      {{Bwd(2)}, "[2]<-"},
      {{Fwd(2), Fwd(1), Fwd(2), Bwd(1), Bwd(2)}, "<->[1,2]"},
  };
  const auto& f = arrowFamily(RR2_rel::Tag::R2Step);
  for (const Case& c : cases) {
    // The arrows are passed in the order backward, both, forward, the reverse of the column order
    // in the family table above.
    EXPECT_EQ(pp(prettyTrsArrow(f.backward, f.both, f.forward, c.refs)), c.printed);
    EXPECT_EQ(step(c.refs), c.printed);
  }
}

TEST(PrettyTrsArrowTest, LongListsBreakAtTheEnclosingNesting) {
  const auto& f = arrowFamily(RR2_rel::Tag::R2Step);
  const Doc d = prettyTrsArrow(f.backward, f.both, f.forward, {Fwd(0), Fwd(1), Bwd(2)});
  // The flat text ->[0,1,2-] is 10 columns wide. It breaks at limit 5, and after 72 columns
  // because 82 exceeds 80, but after 70 it just fits. Continuation lines start at the current
  // nesting, 0 here and 2 in the next case, not under the bracket.
  EXPECT_EQ(render(d, 5), "->[0\n,1\n,2-]");
  EXPECT_EQ(render(tarn::util::text(std::string(72, 'x')) + tarn::util::nest(2, d)),
            std::string(72, 'x') + "->[0\n  ,1\n  ,2-]");
  EXPECT_EQ(render(tarn::util::text(std::string(70, 'x')) + d), std::string(70, 'x') + "->[0,1,2-]");
  // one element never breaks
  EXPECT_EQ(render(prettyTrsArrow(f.backward, f.both, f.forward, {Fwd(12345)}), 3), "->[12345]");
}

// ---------------------------------------------------------------- relations

TEST(PrettyRelationTest, TransducerRows) {
  struct Case {
    GTT_rel g;
    std::string printed;
  };
  // The two closures differ in their closing marks: ATrancl ends in )+ while GTrancl ends in a
  // circumflexed plus and a blank. That blank stays inside any outer parentheses, as the last row
  // shows. The compositions differ likewise, o for AComp and ô for GComp.
  const std::vector<Case> cases = {
      {ARoot({Fwd(0)}), "->ε"},
      {GInv(ARoot({Fwd(0)})), "(->ε)⁻"},
      {AUnion(ARoot({Fwd(0)}), ARoot({Fwd(1)})), "(->ε ∪ ->ε[1])"},
      {ATrancl(ARoot({Bwd(0)})), "(ε<-)+"},
      {GTrancl(ARoot({Fwd(0)})), "(->ε)+\u0302 "},
      {AComp(ARoot({Fwd(0)}), ARoot({Bwd(0)})), "(->ε o ε<-)"},
      {GComp(GSteps({Fwd(0)}), GInv(GSteps({Fwd(0)}))), "(->+\u0302 ô (->+\u0302)⁻)"},
      {GSteps({Bwd(2)}), "[2]+\u0302<-"},
      {GInv(GTrancl(ARoot({Fwd(0)}))), "((->ε)+\u0302 )⁻"},
  };
  for (const Case& c : cases) EXPECT_EQ(pp(c.g), c.printed);
}

TEST(PrettyRelationTest, BinaryRows) {
  struct Case {
    RR2_rel r;
    std::string printed;
  };
  const RR1_rel T = R1Terms();
  // The printer follows the structure and simplifies nothing, so a double inverse keeps both
  // marks. Unions, intersections, differences, products and compositions bring their own
  // parentheses, and a wrapper such as Δ or reflexive closure adds another pair, which gives
  // doubled ones like ((-> o <-))=.
  const std::vector<Case> cases = {
      {R2GTT(ARoot({Fwd(0)}), PAny, ESingle), "(->ε)⩾ε,1"},
      {R2Diag(T), "Δ(𝒯)"},
      {R2Prod(T, R1NF({Fwd(0)})), "(𝒯 × NF[0])"},
      {R2Inv(R2Step({Fwd(1)})), "(->[1])⁻"},
      {R2Union(R2Step({Fwd(0)}), R2Step({Bwd(0)})), "(-> ∪ <-)"},
      {R2Inter(R2StepsEq({Fwd(0)}), R2StepsEq({Bwd(0)})), "(->* ∩ *<-)"},
      {R2Diff(R2Prod(T, T), R2Step({Fwd(0)})), "((𝒯 × 𝒯) - ->)"},
      {R2Comp(R2Step({Bwd(0)}), R2Step({Fwd(0)})), "(<- o ->)"},
      {R2Eq(), "="},
      {R2Reflc(R2Step({Fwd(1)})), "(->[1])="},
      {R2StepsNF({Fwd(0), Fwd(1)}), "->![0,1]"},
      // worked examples
      {R2Union(R2Diff(R2Prod(T, T), R2Step({Fwd(0)})), R2StepsEq({Fwd(1), Bwd(1)})), "(((𝒯 × 𝒯) - ->) ∪ <->*[1])"},
      {R2Inter(R2Steps({Fwd(0), Bwd(1)}), R2ParStep({Bwd(1), Bwd(2)})), "(->+[0,1-] ∩ [1,2]<-∥-)"},
      {R2GTT(GComp(GSteps({Fwd(0)}), GInv(GSteps({Fwd(0)}))), PAny, EParallel), "((->+\u0302 ô (->+\u0302)⁻))⩾ε,∥"},
      {R2GTT(GTrancl(ARoot({Fwd(0)})), PNonRoot, EStrictParallel), "((->ε)+\u0302 )>ε,∥\u0307"},
      {R2GTT(GTrancl(ARoot({Fwd(0)})), PAny, ESingle), "((->ε)+\u0302 )⩾ε,1"},
      {R2GTT(AComp(ARoot({Fwd(0)}), ATrancl(ARoot({Bwd(1)}))), PRoot, ESingle), "((->ε o ([1]ε<-)+))ε,1"},
      {R2GTT(ARoot({Fwd(0)}), PAny, EStrictParallel), "(->ε)⩾ε,∥\u0307"},
      {R2Reflc(R2Comp(R2Step({Fwd(0)}), R2Step({Bwd(0)}))), "((-> o <-))="},
      {R2Diag(R1Union(T, R1NF({Fwd(0)}))), "Δ((𝒯 ∪ NF[0]))"},
      {R2NonRootStepsEq({Fwd(2)}), "->¬ε*[2]"},
      {R2Inv(R2Inv(R2Step({Fwd(0)}))), "((->)⁻)⁻"},
      {R2Step({}), "<->[]"},
      {R2Step({Bwd(0), Fwd(0), Bwd(0)}), "<->"},
      {R2Meet({Fwd(0)}), "↑"},
      {R2Join({Fwd(0)}), "↓"},
      {R2Meet({Bwd(0)}), "↓"},
      {R2Join({Bwd(0)}), "↑"},
      {R2Meet({Fwd(0), Bwd(0)}), "<->*"},
      {R2Join({Fwd(1)}), "↓[1]"},
  };
  for (const Case& c : cases) EXPECT_EQ(pp(c.r), c.printed);
}

TEST(PrettyRelationTest, UnaryRows) {
  struct Case {
    RR1_rel u;
    std::string printed;
  };
  const RR1_rel T = R1Terms();
  // Unlike arrows, a normal-form list is printed as given: order and duplicates stay, and system 0
  // is written out as NF[0]. For projections index 0 selects ₁, and the other indices tried here,
  // negative ones included, select ₂.
  const std::vector<Case> cases = {
      {T, "𝒯"},
      {R1NF({Fwd(1), Bwd(0), Fwd(1)}), "NF[1,0-,1]"},
      {R1NF({}), "NF[]"},
      {R1NF({Fwd(0)}), "NF[0]"},
      {R1Inf(R2StepsEq({Fwd(0)})), "Inf(->*)"},
      {R1Proj(0, R2Step({Fwd(0)})), "(->)₁"},
      {R1Proj(1, R2Join({Fwd(0), Bwd(0)})), "(<->*)₂"},
      {R1Proj(2, R2Step({Fwd(0)})), "(->)₂"},
      {R1Proj(7, R2Step({Fwd(0)})), "(->)₂"},
      {R1Proj(-1, R2Step({Fwd(0)})), "(->)₂"},
      {R1Union(T, R1NF({Fwd(0)})), "(𝒯 ∪ NF[0])"},
      {R1Inter(R1NF({Fwd(0)}), R1NF({Fwd(1)})), "(NF[0] ∩ NF[1])"},
      {R1Diff(T, R1NF({Fwd(0)})), "(𝒯 - NF[0])"},
      {R1Fin(R2Step({Bwd(0)})), "Fin(<-)"},
      {R1Fin(R2RootSteps({Bwd(0), Fwd(0)})), "Fin(<->ε+)"},
      {R1Fin(R2Union(R2Step({Fwd(0)}), R2Step({Bwd(0)}))), "Fin((-> ∪ <-))"},
  };
  for (const Case& c : cases) EXPECT_EQ(pp(c.u), c.printed);
  // 𝒯 is four bytes and one column.
  EXPECT_EQ(prettyRR1(T).flatWidth(), 1);
  EXPECT_EQ(pp(T).size(), 4u);
}

TEST(PrettyRelationTest, OnlyReferenceListsBreak) {
  // A long relation without lists stays on one line.
  RR2_rel r = R2Step({Fwd(0)});
  // Each union adds 7 columns, so the result is 2 + 30 * 7 = 212 wide. It still has no newline,
  // because binary operators offer no place to break.
  for (int i = 0; i < 30; ++i) r = R2Union(r, R2Step({Bwd(0)}));
  const std::string flat = pp(r);
  EXPECT_EQ(flat.find('\n'), std::string::npos);
  // The normal-form list breaks when it does not fit the line.
  const Doc nf = prettyRR1(R1NF({Fwd(1), Bwd(0), Fwd(1)}));
  // NF[1,0-,1] is 10 columns wide: after 70 columns it ends exactly at 80 and stays flat, after 71
  // it would reach 81 and breaks before each comma.
  EXPECT_EQ(render(tarn::util::text(std::string(70, 'x')) + nf), std::string(70, 'x') + "NF[1,0-,1]");
  EXPECT_EQ(render(tarn::util::text(std::string(71, 'x')) + nf), std::string(71, 'x') + "NF[1\n,0-\n,1]");
}

TEST(PrettyRelationTest, ListForms) {
  EXPECT_EQ(pp(prettyGTTList({ARoot({Fwd(0)}), GInv(ARoot({Fwd(0)}))})), "[->ε, (->ε)⁻]");
  EXPECT_EQ(pp(prettyGTTList({})), "[]");
  EXPECT_EQ(pp(prettyRR1List({R1Terms()})), "[𝒯]");
  std::vector<RR2_rel> many;
  // Indices start at 1 so that each entry shows its list. Flat, the twelve entries take 75
  // columns, the separators 22 and the brackets 2, which is 99 and forces a break. A broken list
  // also gets a blank inside each bracket, which the flat form lacks.
  for (int i = 0; i < 12; ++i) many.push_back(R2Steps({Fwd(i + 1)}));
  EXPECT_EQ(pp(prettyRR2List(many)),
            "[ ->+[1]\n, ->+[2]\n, ->+[3]\n, ->+[4]\n, ->+[5]\n, ->+[6]\n, ->+[7]\n, ->+[8]\n, ->+[9]\n"
            ", ->+[10]\n, ->+[11]\n, ->+[12] ]");
  // aligned at the column where the list starts
  EXPECT_EQ(render(tarn::util::text("ab") + prettyRR2List(many)).substr(0, 21), "ab[ ->+[1]\n  , ->+[2]");
}

// ---------------------------------------------------------------- formulas

TEST(PrettyFormulaTest, WorkedExamples) {
  struct Case {
    Formula f;
    std::string printed;
  };
  // Connectives always print their own parentheses, even with one operand, and empty ones print ()
  // for both "and" and "or". Quantifiers add a further pair around their body, hence ∃((...)).
  // Negation adds none. For binary atoms the relation stands between the indices in argument
  // order, so 12, 3 prints 12 on the left.
  const std::vector<Case> cases = {
      {FTrue(), "⊤"},
      {FFalse(), "⊥"},
      {inT(0), "0 ∈ 𝒯"},
      {eq(1, 0), "1 = 0"},
      {FNot(FNot(FFalse())), "¬ ¬ ⊥"},
      {FNot(inT(0)), "¬ 0 ∈ 𝒯"},
      {FForall(FExists(FAnd({eq(1, 0), FNot(inT(0))}))), "∀(∃((1 = 0 ∧ ¬ 0 ∈ 𝒯)))"},
      {FExtendSig(FRestrict(FTrue(), {0, 1}), 2), "Σ+[2]([0,1](⊤))"},
      {FAnd({}), "()"},
      {FOr({}), "()"},
      {FAnd({inT(0)}), "(0 ∈ 𝒯)"},
      {FOr({inT(0)}), "(0 ∈ 𝒯)"},
      {FRestrict(FFalse(), {}), "[](⊥)"},
      {FRestrict(FFalse(), {3}), "[3](⊥)"},
      {FExtendSig(FTrue(), 0), "Σ+[0](⊤)"},
      {FNot(FAnd({eq(1, 0), inT(0)})), "¬ (1 = 0 ∧ 0 ∈ 𝒯)"},
      {FOr({eq(0, 1), FFalse(), FTrue()}), "(0 = 1 ∨ ⊥ ∨ ⊤)"},
      {FExists(FExists(FExists(inT(2)))), "∃(∃(∃(2 ∈ 𝒯)))"},
      {FRR2(R2Steps({Fwd(0), Bwd(1)}), 12, 3), "12 ->+[0,1-] 3"},
      {FRR1(R1NF({Fwd(0)}), 10), "10 ∈ NF[0]"},
  };
  for (const Case& c : cases) EXPECT_EQ(pp(c.f), c.printed);
}

Formula conjOfAtoms(const std::vector<Int>& xs) {
  std::vector<Formula> fs;
  for (Int x : xs) fs.push_back(inT(x));
  return FAnd(fs);
}

TEST(PrettyFormulaTest, ConjunctionAtExactlyEightyColumns) {
  // Nine atoms of 5 columns, one of 6, nine separators of 3 and two parentheses make 45 + 6 + 27 +
  // 2 = 80, the widest line that stays flat. Below, swapping 8 for 11 adds one column, and the
  // conjunction then breaks before every operator.
  const std::string flat = pp(conjOfAtoms({0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
  EXPECT_EQ(flat, "(0 ∈ 𝒯 ∧ 1 ∈ 𝒯 ∧ 2 ∈ 𝒯 ∧ 3 ∈ 𝒯 ∧ 4 ∈ 𝒯 ∧ 5 ∈ 𝒯 ∧ 6 ∈ 𝒯 ∧ 7 ∈ 𝒯 ∧ 8 ∈ 𝒯 ∧ 10 ∈ 𝒯)");
  EXPECT_EQ(prettyFormula(conjOfAtoms({0, 1, 2, 3, 4, 5, 6, 7, 8, 10})).flatWidth(), 80);
  EXPECT_EQ(pp(conjOfAtoms({0, 1, 2, 3, 4, 5, 6, 7, 10, 11})),
            "(0 ∈ 𝒯\n∧ 1 ∈ 𝒯\n∧ 2 ∈ 𝒯\n∧ 3 ∈ 𝒯\n∧ 4 ∈ 𝒯\n∧ 5 ∈ 𝒯\n∧ 6 ∈ 𝒯\n∧ 7 ∈ 𝒯\n∧ 10 ∈ 𝒯\n∧ 11 ∈ 𝒯)");
}

Formula wideDisjunction() {
  return FForall(FExists(FOr({
      FAnd({eq(1, 0), FNot(inT(0)), inT(1)}),
      FAnd({eq(0, 1), inT(0), FNot(inT(1))}),
      FExists(FAnd({eq(2, 0), eq(2, 1), inT(0), inT(1)})),
      FFalse(),
  })));
}

TEST(PrettyFormulaTest, BrokenDisjunctionKeepsFlatConjunctions) {
  // The operands take 25, 25, 34 and 1 columns and the separators 9. With the disjunction's own
  // parentheses that is 96, and the two quantifiers add 6.
  EXPECT_EQ(prettyFormula(wideDisjunction()).flatWidth(), 102);
  // Each connective decides about breaking for itself: the outer disjunction is too wide, while
  // its conjunctions fit on their lines and stay flat.
  EXPECT_EQ(pp(wideDisjunction()),
            "∀(∃(((1 = 0 ∧ ¬ 0 ∈ 𝒯 ∧ 1 ∈ 𝒯)\n"
            "∨ (0 = 1 ∧ 0 ∈ 𝒯 ∧ ¬ 1 ∈ 𝒯)\n"
            "∨ ∃((2 = 0 ∧ 2 = 1 ∧ 0 ∈ 𝒯 ∧ 1 ∈ 𝒯))\n"
            "∨ ⊥)))");
  // Started on its own line at nesting 4.
  EXPECT_EQ(render(tarn::util::nest(4, tarn::util::hardline() + prettyFormula(wideDisjunction()))),
            "\n"
            "    ∀(∃(((1 = 0 ∧ ¬ 0 ∈ 𝒯 ∧ 1 ∈ 𝒯)\n"
            "    ∨ (0 = 1 ∧ 0 ∈ 𝒯 ∧ ¬ 1 ∈ 𝒯)\n"
            "    ∨ ∃((2 = 0 ∧ 2 = 1 ∧ 0 ∈ 𝒯 ∧ 1 ∈ 𝒯))\n"
            "    ∨ ⊥)))");
}

TEST(PrettyFormulaTest, NestedBrokenConnectivesShareTheNesting) {
  std::vector<Formula> ors;
  for (auto [x, y] : std::vector<std::pair<Int, Int>>{
           {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {2, 3}, {3, 0}, {3, 1}, {3, 2}})
    ors.push_back(eq(x, y));
  // The disjunction alone is 12 * 5 + 11 * 3 + 2 = 95 columns, so it breaks and so does the
  // conjunction around it. Neither adds indentation, so ∨ and ∧ start in the same column and only
  // the parentheses show the depth.
  const Formula f = FForall(FAnd({FOr(ors), FNot(inT(0))}));
  EXPECT_EQ(pp(f),
            "∀(((0 = 1\n∨ 0 = 2\n∨ 0 = 3\n∨ 1 = 0\n∨ 1 = 2\n∨ 1 = 3\n∨ 2 = 0\n∨ 2 = 1\n∨ 2 = 3\n∨ 3 = 0\n"
            "∨ 3 = 1\n∨ 3 = 2)\n∧ ¬ 0 ∈ 𝒯))");
}

TEST(PrettyFormulaTest, ListForm) {
  EXPECT_EQ(pp(prettyFormulaList({eq(1, 0), inT(0), FNot(inT(1))})), "[1 = 0, 0 ∈ 𝒯, ¬ 1 ∈ 𝒯]");
  EXPECT_EQ(pp(prettyFormulaList({})), "[]");
  std::vector<Formula> atoms;
  // Flat, these 14 atoms would need 74 columns plus 26 for separators and 2 for brackets, 102 in
  // total, so the list breaks with one entry per line.
  for (Int n = 0; n <= 13; ++n) atoms.push_back(inT(n));
  EXPECT_EQ(pp(prettyFormulaList(atoms)),
            "[ 0 ∈ 𝒯\n, 1 ∈ 𝒯\n, 2 ∈ 𝒯\n, 3 ∈ 𝒯\n, 4 ∈ 𝒯\n, 5 ∈ 𝒯\n, 6 ∈ 𝒯\n, 7 ∈ 𝒯\n, 8 ∈ 𝒯\n, 9 ∈ 𝒯\n"
            ", 10 ∈ 𝒯\n, 11 ∈ 𝒯\n, 12 ∈ 𝒯\n, 13 ∈ 𝒯 ]");
}

TEST(PrettyFormulaTest, RestrictionListBreaksWhenItsBodyCannot) {
  Formula body = inT(0);
  std::string negs;
  // Each negation adds 2 columns and no break point, which makes the body 105 wide. The list is
  // short, but the text following it on the same line counts when its fit is tested, so it breaks
  // even though the last line stays too long.
  for (int i = 0; i < 50; ++i) {
    body = FNot(body);
    negs += "¬ ";
  }
  EXPECT_EQ(pp(FRestrict(body, {0, 1, 2})), "[0\n,1\n,2](" + negs + "0 ∈ 𝒯)");
  // Fits: the list stays flat.
  EXPECT_EQ(pp(FRestrict(inT(0), {0, 1, 2})), "[0,1,2](0 ∈ 𝒯)");
  // A single number never breaks.
  EXPECT_EQ(pp(FRestrict(body, {1})), "[1](" + negs + "0 ∈ 𝒯)");
}

TEST(PrettyFormulaTest, AfterAHeadingOrBelowIt) {
  // A heading section: header, a break that is a blank when flat, the formula;
  // nested by 4 and aligned.
  auto section = [](const Formula& f) {
    using namespace tarn::util;
    // The group lets the break after the heading become a blank when everything fits. nest(4)
    // indents the formula and its own broken lines alike, and align makes that relative to the
    // column where the section starts.
    return render(align(nest(4, group(text("Internal representation:") + line() + prettyFormula(f)))));
  };
  auto alternating = [](int n) {
    std::vector<Formula> fs;
    const std::vector<std::pair<Int, Int>> pairs = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (int i = 0; i < n; ++i) fs.push_back(eq(pairs[i % 4].first, pairs[i % 4].second));
    return FForall(FForall(FOr(fs)));
  };
  // The heading takes 24 columns, the blank 1 and the formula 37, so 62 fit on one line. With ten
  // equalities the formula alone is 85 wide, so both the heading break and the disjunction break.
  EXPECT_EQ(section(alternating(4)), "Internal representation: ∀(∀((1 = 0 ∨ 0 = 1 ∨ 1 = 1 ∨ 0 = 0)))");
  EXPECT_EQ(section(alternating(10)),
            "Internal representation:\n"
            "    ∀(∀((1 = 0\n"
            "    ∨ 0 = 1\n"
            "    ∨ 1 = 1\n"
            "    ∨ 0 = 0\n"
            "    ∨ 1 = 0\n"
            "    ∨ 0 = 1\n"
            "    ∨ 1 = 1\n"
            "    ∨ 0 = 0\n"
            "    ∨ 1 = 0\n"
            "    ∨ 0 = 1)))");
}

TEST(PrettyFormulaTest, DeepFormulasPrintWithoutRecursion) {
  Formula f = inT(0);
  // At this depth one call frame per negation could exhaust the stack, so the test guards the
  // printer, and equally the building and destruction of the nested value.
  const int depth = 100000;
  for (int i = 0; i < depth; ++i) f = FNot(f);
  const std::string out = pp(f);
  // Sizes are bytes here: ¬ takes two and its blank one, so each level adds 3. An exact match also
  // rules out line breaks or indentation added on the way.
  EXPECT_EQ(out.size(), static_cast<std::size_t>(depth) * 3 + pp(inT(0)).size());
  const std::string tail = "¬ ¬ 0 ∈ 𝒯";
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

}  // namespace
