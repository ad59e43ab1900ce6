/*
 * Checks the composition of two transducers in two ways: against exact printed automata, and by
 * running ground terms through the result. Printed states carry l or r for the operand they came
 * from, so the strings show which transitions are copies added for a composition pair. The
 * anchored and general variants get the same inputs, which pins down where they differ. The last
 * test takes the steps apart: finding the pairs, then copying transitions along them.
 */
#include "GTT/Compose-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "GTT/Transform-inl.hpp"

namespace tarn::gtt::test {
namespace {

using TS = ta::TaggedState<Id, Id>;

// Expected texts are exact, so order counts too: the transitions of g1, then those of g2, then the
// copies.
struct CompCase {
  const char* name;
  G g1;
  G g2;
  const char* anchoredLeft;
  const char* anchoredRight;
  const char* generalLeft;
  const char* generalRight;
};

TEST(GTTCompose, AnchoredAndGeneralComposition) {
  // The term b reaches 1 on the right of ab and 2 on the left of bc, which yields the pair (1,2).
  // Composition then copies a->l1 as a->r2 and c->r2 as c->l1.
  const G ab{Side{{}, {tr("a", 1)}, {}}, Side{{}, {tr("b", 1)}, {}}};
  const G bc{Side{{}, {tr("b", 2)}, {}}, Side{{}, {tr("c", 2)}, {}}};
  // The variants differ in two rows. With b->3 on the right of g1, the pair (3,2) adds c->l3 in
  // the general result only, as 3 is no target on the left of g1. With f(2)->4 the pair (1,2) lies
  // below the root, so only the general result gains a->r2.
  const std::vector<CompCase> cases = {
      {"no composition pairs: the union, lists concatenated", ab,
       G{Side{{0}, {tr("c", 0)}, {Ep{0, 0}}}, Side{{}, {tr("a", 0)}, {}}},
       "finals=[r0] trans=[a->l1, c->r0] eps=[r0->r0]", "finals=[] trans=[b->l1, a->r0] eps=[]",
       "finals=[r0] trans=[a->l1, c->r0] eps=[r0->r0]", "finals=[] trans=[b->l1, a->r0] eps=[]"},
      {"root pairs (a,b) and (b,c)", ab, bc, "finals=[] trans=[a->l1, b->r2, a->r2] eps=[]",
       "finals=[] trans=[b->l1, c->r2, c->l1] eps=[]", "finals=[] trans=[a->l1, b->r2, a->r2] eps=[]",
       "finals=[] trans=[b->l1, c->r2, c->l1] eps=[]"},
      {"a pair with a state of the first operand's right side only",
       G{Side{{}, {tr("a", 1)}, {}}, Side{{}, {tr("b", 1), tr("b", 3)}, {}}}, bc,
       "finals=[] trans=[a->l1, b->r2, a->r2] eps=[]", "finals=[] trans=[b->l1, b->l3, c->r2, c->l1] eps=[]",
       "finals=[] trans=[a->l1, b->r2, a->r2] eps=[]", "finals=[] trans=[b->l1, b->l3, c->r2, c->l3, c->l1] eps=[]"},
      {"a pair below the root of the second operand", ab,
       G{Side{{}, {tr("b", 2), tr("f", {2}, 4)}, {}}, Side{{}, {tr("c", 4)}, {}}},
       "finals=[] trans=[a->l1, b->r2, f(r2)->r4] eps=[]", "finals=[] trans=[b->l1, c->r4] eps=[]",
       "finals=[] trans=[a->l1, b->r2, f(r2)->r4, a->r2] eps=[]", "finals=[] trans=[b->l1, c->r4] eps=[]"},
      {"partners of one state in descending order", G{Side{{}, {tr("a", 1)}, {}}, Side{{}, {tr("b", 1)}, {}}},
       G{Side{{}, {tr("b", 2), tr("b", 3)}, {}}, Side{{}, {tr("c", 2), tr("d", 3)}, {}}},
       "finals=[] trans=[a->l1, b->r2, b->r3, a->r3, a->r2] eps=[]",
       "finals=[] trans=[b->l1, c->r2, d->r3, c->l1, d->l1] eps=[]",
       "finals=[] trans=[a->l1, b->r2, b->r3, a->r3, a->r2] eps=[]",
       "finals=[] trans=[b->l1, c->r2, d->r3, c->l1, d->l1] eps=[]"},
      {"pairs through a term with arguments", G{Side{{}, {}, {}}, Side{{}, {tr("b", 1), tr("f", {1}, 5)}, {}}},
       G{Side{{}, {tr("b", 2), tr("f", {2}, 6)}, {}}, Side{{}, {}, {}}}, "finals=[] trans=[b->r2, f(r2)->r6] eps=[]",
       "finals=[] trans=[b->l1, f(l1)->l5] eps=[]", "finals=[] trans=[b->r2, f(r2)->r6] eps=[]",
       "finals=[] trans=[b->l1, f(l1)->l5] eps=[]"},
      // Root pairs (b, a) of g1 at 1 and (a, d) of g2 at 2, each side
      // reaching its paired state only through an epsilon transition.
      {"epsilon transitions into paired states are copied",
       G{Side{{}, {tr("b", 3)}, {Ep{3, 1}}}, Side{{}, {tr("a", 1)}, {}}},
       G{Side{{}, {tr("a", 2)}, {}}, Side{{}, {tr("d", 5)}, {Ep{5, 2}}}},
       "finals=[] trans=[b->l3, a->r2] eps=[l3->l1, l3->r2]", "finals=[] trans=[a->l1, d->r5] eps=[r5->r2, r5->l1]",
       "finals=[] trans=[b->l3, a->r2] eps=[l3->l1, l3->r2]", "finals=[] trans=[a->l1, d->r5] eps=[r5->r2, r5->l1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto anchored = anchoredCompGTT(c.g1, c.g2);
    EXPECT_EQ(sideText(anchored.leftTA, showTagged), c.anchoredLeft);
    EXPECT_EQ(sideText(anchored.rightTA, showTagged), c.anchoredRight);
    const auto general = compGTT(c.g1, c.g2);
    EXPECT_EQ(sideText(general.leftTA, showTagged), c.generalLeft);
    EXPECT_EQ(sideText(general.rightTA, showTagged), c.generalRight);
  }
}

TEST(GTTCompose, RootPairsOfTheComposition) {
  const G ab{Side{{}, {tr("a", 1)}, {}}, Side{{}, {tr("b", 1)}, {}}};
  const G bc{Side{{}, {tr("b", 2)}, {}}, Side{{}, {tr("c", 2)}, {}}};
  const auto r = compGTT(ab, bc);
  EXPECT_TRUE(isRootPair(r, c("a"), c("b")));
  EXPECT_TRUE(isRootPair(r, c("b"), c("c")));
  // On the left a reaches l1 and r2, on the right c reaches both as well, so they meet although
  // neither operand relates them alone.
  EXPECT_TRUE(isRootPair(r, c("a"), c("c")));
  EXPECT_FALSE(isRootPair(r, c("c"), c("a")));

  // Only the general composition reaches below the root of the second operand.
  const G fbc{Side{{}, {tr("b", 2), tr("f", {2}, 4)}, {}}, Side{{}, {tr("c", 4)}, {}}};
  // The copy a->r2 lets f(a) go on through f(r2)->r4, where c arrives too. The anchored result has
  // no such copy, so f(a) reaches no state.
  EXPECT_TRUE(isRootPair(compGTT(ab, fbc), fn("f", {c("a")}), c("c")));
  EXPECT_FALSE(isRootPair(anchoredCompGTT(ab, fbc), fn("f", {c("a")}), c("c")));

  // Equal state numbers of the two operands stay apart.
  const G g{Side{{}, {tr("a", 0)}, {}}, Side{{}, {tr("b", 0)}, {}}};
  // The right side of g reads only b and its left only a, so no pair arises and the result is the
  // plain union.
  const auto self = compGTT(g, g);
  EXPECT_EQ(sideText(self.leftTA, showTagged), "finals=[] trans=[a->l0, a->r0] eps=[]");
  EXPECT_FALSE(isRootPair(self, c("a"), c("a")));
}

TEST(GTTCompose, CompositionPairsAndTheirApplication) {
  // The term b gives (1,2), and the epsilon 2->9 adds (1,9). From (1,2) the f transitions give
  // (5,6), and 5->7 adds (7,6).
  const Side r1{{}, {tr("b", 1), tr("f", {1}, 5)}, {Ep{5, 7}}};
  const Side l2{{}, {tr("b", 2), tr("f", {2}, 6)}, {Ep{2, 9}}};
  std::string text;
  for (const auto& [p, q] : compositionPairs(r1, l2)) {
    text += std::to_string(p);
    text += ":";
    text += std::to_string(q);
    text += " ";
  }
  EXPECT_EQ(text, "1:2 1:9 5:6 7:6 ");

  // Left transitions into 1 are copied to 4 and 3, larger partner first, and the right one into 4
  // back to 1. The repeated pair (1,4) adds nothing, while the repeated a->1 is copied each time
  // it occurs.
  const G u{Side{{}, {tr("a", 1), tr("a", 1)}, {}}, Side{{}, {tr("c", 4)}, {}}};
  const auto applied = applyCompositionPairs(std::vector<std::pair<Id, Id>>{{1, 4}, {1, 3}, {1, 4}}, u);
  EXPECT_EQ(sideText(applied.leftTA), "finals=[] trans=[a->1, a->1, a->4, a->3, a->4, a->3] eps=[]");
  EXPECT_EQ(sideText(applied.rightTA), "finals=[] trans=[c->4, c->1] eps=[]");
}

}  // namespace
}  // namespace tarn::gtt::test
