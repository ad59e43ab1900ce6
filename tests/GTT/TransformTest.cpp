/*
 * Checks the operations that reshape a transducer before or after the closures: union,
 * renumbering, trimming, inversion, normalisation and splitting. Each test gives a small literal
 * transducer to one or two of them and compares the printed sides, so the order and repetition of
 * entries count as well as their content. A state number that occurs on both sides is an interface
 * state, and most expectations turn on keeping that sharing intact.
 */
#include "GTT/Transform-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"

namespace tarn::gtt::test {
namespace {

using TS = ta::TaggedState<Id, Id>;

using Split = SplitState<Id>;
// "q": interface copy; "L:q" / "R:q": left / right inner copy.
std::string showSplit(const Split& s) {
  if (s.isLeft()) return std::to_string(s.left());
  const auto& inner = s.right();
  std::string out = inner.isLeft() ? "L:" : "R:";
  out += std::to_string(inner.isLeft() ? inner.left() : inner.right());
  return out;
}

TEST(GTTBasics, UnionTagsTheOperandsApart) {
  // Uniting g with itself reuses the numbers 0 and 1, so only the tags keep the copies apart. Both
  // sides of one operand get the same tag, hence l1 is still shared between left and right.
  const G g{Side{{1}, {tr("f", {0}, 1), tr("a", 0)}, {Ep{0, 1}}}, Side{{1}, {tr("b", 1)}, {}}};
  const auto u = unionGTT(g, g);
  EXPECT_EQ(sideText(u.leftTA, showTagged),
            "finals=[l1,r1] trans=[f(l0)->l1, a->l0, f(r0)->r1, a->r0] eps=[l0->l1, r0->r1]");
  EXPECT_EQ(sideText(u.rightTA, showTagged), "finals=[l1,r1] trans=[b->l1, b->r1] eps=[]");
  const auto withEmpty = unionGTT(g, G{});
  EXPECT_EQ(sideText(withEmpty.leftTA, showTagged), "finals=[l1] trans=[f(l0)->l1, a->l0] eps=[l0->l1]");
  EXPECT_EQ(sideText(withEmpty.rightTA, showTagged), "finals=[l1] trans=[b->l1] eps=[]");
}

TEST(GTTBasics, RenumberNumbersBothSidesTogetherWithoutGaps) {
  EXPECT_EQ(sideText(renumberGTT(G{}).leftTA), "finals=[] trans=[] eps=[]");
  // 40 only among finals, 7 only at an epsilon end, 20 on both sides.
  const G g{Side{{40, 20}, {tr("f", {10, 10}, 20), tr("f", {10, 10}, 20)}, {}}, Side{{}, {tr("a", 20)}, {Ep{7, 20}}}};
  // The states of both sides together are 7, 10, 20 and 40, which become 0, 1, 2 and 3. State 20
  // must become 2 on both sides or the pair it joins would be lost; the order of finals and the
  // repeated transition are kept.
  const auto r = renumberGTT(g);
  EXPECT_EQ(sideText(r.leftTA), "finals=[3,2] trans=[f(1,1)->2, f(1,1)->2] eps=[]");
  EXPECT_EQ(sideText(r.rightTA), "finals=[] trans=[a->2] eps=[0->2]");
}

TEST(GTTBasics, RenumberAfterUnionGivesTheFirstOperandTheLowerNumbers) {
  // The tag outranks the number: 5 of the first operand becomes 0, although the second operand
  // uses the smaller number 0.
  const G g1{Side{{5}, {tr("a", 5)}, {}}, Side{{5}, {tr("b", 5)}, {}}};
  const G g2{Side{{0}, {tr("c", 0)}, {}}, Side{{0}, {tr("d", 0)}, {}}};
  const auto r = renumberGTT(unionGTT(g1, g2));
  EXPECT_EQ(sideText(r.leftTA), "finals=[0,1] trans=[a->0, c->1] eps=[]");
  EXPECT_EQ(sideText(r.rightTA), "finals=[0,1] trans=[b->0, d->1] eps=[]");
}

TEST(GTTBasics, Trim) {
  struct Case {
    const char* name;
    G g;
    const char* left;
    const char* right;
  };
  // What survives must be productive and lead to a state productive on both sides; final states
  // play no part in that. In the second case 3 accepts no term, so g(2,3)->1 goes. In the last, 3
  // leads to the shared state 1 and stays without finals, while 6->7 ends in a state of the left
  // side only.
  const std::vector<Case> cases = {
      {"no state productive on both sides",
       G{Side{{1}, {tr("a", 1)}, {}}, Side{{2}, {tr("a", 2), tr("f", {1}, 1)}, {}}}, "finals=[] trans=[] eps=[]",
       "finals=[] trans=[] eps=[]"},
      {"transition with an unproductive argument goes, order and repeats stay",
       G{Side{{1}, {tr("g", {2, 3}, 1), tr("a", 2), tr("h", {2}, 1), tr("a", 2)}, {}}, Side{{1}, {tr("b", 1)}, {}}},
       "finals=[1] trans=[a->2, h(2)->1, a->2] eps=[]", "finals=[1] trans=[b->1] eps=[]"},
      {"final state unreachable from a shared productive state goes",
       G{Side{{1, 4}, {tr("a", 1), tr("c", 4)}, {}}, Side{{1}, {tr("b", 1)}, {}}}, "finals=[1] trans=[a->1] eps=[]",
       "finals=[1] trans=[b->1] eps=[]"},
      {"epsilon transitions are followed backwards",
       G{Side{{}, {tr("a", 3), tr("b", 6)}, {Ep{3, 1}, Ep{6, 7}}}, Side{{}, {tr("c", 1)}, {}}},
       "finals=[] trans=[a->3] eps=[3->1]", "finals=[] trans=[c->1] eps=[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const G r = trimGTT(c.g);
    EXPECT_EQ(sideText(r.leftTA), c.left);
    EXPECT_EQ(sideText(r.rightTA), c.right);
  }
}

TEST(GTTBasics, InverseAndNormalize) {
  const G g{Side{{2, 1, 2}, {tr("b", 1), tr("a", 1), tr("a", 1)}, {Ep{2, 1}, Ep{1, 2}}}, Side{{}, {tr("c", 3)}, {}}};
  const G inv = inverseGTT(g);
  // Inversion swaps the sides and leaves their order and repeats alone; normalisation sorts and
  // removes repeats, but keeps the epsilon cycle between 1 and 2.
  EXPECT_EQ(sideText(inv.leftTA), "finals=[] trans=[c->3] eps=[]");
  EXPECT_EQ(sideText(inv.rightTA), sideText(g.leftTA));
  const G n = normalizeGTT(g);
  EXPECT_EQ(sideText(n.leftTA), "finals=[1,2] trans=[a->1, b->1] eps=[1->2, 2->1]");
  EXPECT_EQ(sideText(n.rightTA), "finals=[] trans=[c->3] eps=[]");
}

TEST(GTTBasics, SplitInterfaceStates) {
  struct Case {
    const char* name;
    G g;
    const char* left;
    const char* right;
  };
  // An interface state used as an argument or epsilon source gets an inner copy on that side, with
  // an epsilon from the copy to the interface state. In the third case the left loop f(1)->1 moves
  // to L:1 and reaches 1 by L:1->1, while the right keeps plain 1. Afterwards no interface state
  // is a source.
  const std::vector<Case> cases = {
      {"no interface states: inner copies only", G{Side{{1}, {tr("f", {0}, 1)}, {}}, Side{{2}, {tr("a", 2)}, {}}},
       "finals=[L:1] trans=[f(L:0)->L:1] eps=[]", "finals=[R:2] trans=[a->R:2] eps=[]"},
      {"interface state that is a source nowhere stays", G{Side{{1}, {tr("a", 1)}, {}}, Side{{1}, {tr("b", 1)}, {}}},
       "finals=[1] trans=[a->1] eps=[]", "finals=[1] trans=[b->1] eps=[]"},
      {"argument on the left only: split on the left",
       G{Side{{1}, {tr("a", 1), tr("f", {1}, 1)}, {}}, Side{{1}, {tr("b", 1)}, {}}},
       "finals=[L:1] trans=[a->L:1, f(L:1)->L:1] eps=[L:1->1]", "finals=[1] trans=[b->1] eps=[]"},
      {"epsilon source counts as a source state", G{Side{{}, {tr("a", 1)}, {Ep{1, 3}}}, Side{{1, 3}, {tr("b", 1)}, {}}},
       "finals=[] trans=[a->L:1] eps=[L:1->3, L:1->1]", "finals=[1,3] trans=[b->1] eps=[]"},
      {"added epsilon transitions come last, ascending",
       G{Side{{}, {tr("g", {5, 2}, 0)}, {Ep{0, 9}}}, Side{{}, {tr("a", 5), tr("b", 2), tr("h", {0}, 9)}, {}}},
       "finals=[] trans=[g(L:5,L:2)->L:0] eps=[L:0->9, L:0->0, L:2->2, L:5->5]",
       "finals=[] trans=[a->5, b->2, h(R:0)->9] eps=[R:0->0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = splitInterfaceStates(c.g);
    EXPECT_EQ(sideText(s.leftTA, showSplit), c.left);
    EXPECT_EQ(sideText(s.rightTA, showSplit), c.right);
  }
}

TEST(GTTBasics, SplitStateOrderGroupsInterfaceThenLeftThenRightCopies) {
  const Split i9 = Split::Left(9), l0 = Split::Right(TS::Left(0)), r0 = Split::Right(TS::Right(0)),
              l5 = Split::Right(TS::Left(5));
  // The tags are compared before the numbers, so 9 precedes L:0 and L:5 precedes R:0.
  EXPECT_LT(i9, l0);
  EXPECT_LT(l0, l5);
  EXPECT_LT(l5, r0);
  EXPECT_FALSE(r0 < i9);
}

}  // namespace
}  // namespace tarn::gtt::test
