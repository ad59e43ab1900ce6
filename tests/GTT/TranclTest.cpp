/*
 * Checks the closure of hand-built transducers from the inside out. First come the state pairs
 * that closurePairs finds, then the transitions that the anchored and the general closure add for
 * such pairs, and last the term pairs the closed transducers accept. The anchored closure chains
 * steps at the root only, whereas tranclGTT also chains through steps below it, so several inputs
 * are given to both to show where they part.
 */
#include "GTT/Trancl-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Fixtures.hpp"
#include "GTT/Transform-inl.hpp"

namespace tarn::gtt::test {
namespace {

TEST(GTTTrancl, ClosurePairs) {
  struct Case {
    const char* name;
    G g;
    const char* pairs;
  };
  // A pair (p,q) means that p on the right and q on the left accept a common term, or that a chain
  // of pairs links them. In the second case b gives (6,5), and f over that pair gives (2,1). In
  // the last, a gives (6,0) and b gives (0,5); only their chain (6,5) lets the two g transitions
  // yield (2,1).
  const std::vector<Case> cases = {
      {"no common nullary symbol", G{Side{{}, {tr("a", 1)}, {}}, Side{{}, {tr("b", 1)}, {}}}, ""},
      {"through a term with arguments",
       G{Side{{}, {tr("b", 5), tr("f", {5}, 1)}, {}}, Side{{}, {tr("b", 6), tr("f", {6}, 2)}, {}}}, "(2,1) (6,5)"},
      {"epsilon step on the right side", G{Side{{}, {tr("b", 2)}, {}}, Side{{}, {tr("b", 4)}, {Ep{4, 1}}}},
       "(1,2) (4,2)"},
      {"chaining without a common term",
       G{Side{{}, {tr("a", 2), tr("b", 3)}, {}}, Side{{}, {tr("a", 1), tr("b", 2)}, {}}}, "(1,2) (1,3) (2,3)"},
      {"chained pairs feed transition steps",
       G{Side{{}, {tr("a", 0), tr("b", 5), tr("g", {5}, 1), tr("d", 2)}, {}},
         Side{{}, {tr("b", 0), tr("c", 1), tr("a", 6), tr("g", {6}, 2)}, {}}},
       "(0,5) (2,1) (6,0) (6,5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pairsText(closurePairs(c.g)), c.pairs);
  }
}

struct ClosureCase {
  const char* name;
  G g;
  const char* anchoredLeft;
  const char* anchoredRight;
  const char* generalLeft;
  const char* generalRight;
};

TEST(GTTTrancl, AnchoredAndGeneralClosure) {
  // For a pair (p,q) the left transitions into p are copied to q, and the right transitions into q
  // are copied to p. In the second case b gives (1,2), so the left gains a->2 and the right gains
  // c->1; the old transitions stay. A pair adds nothing on a side where its source state has no
  // incoming transition, which is why one-sided states often leave the text unchanged.
  const std::vector<ClosureCase> cases = {
      {"no closure pairs: both sides only normalised",
       G{Side{{2, 2, 1}, {tr("b", 2), tr("a", 1), tr("b", 2)}, {Ep{2, 2}}}, Side{{}, {tr("c", 1)}, {}}},
       "finals=[1,2] trans=[a->1, b->2] eps=[2->2]", "finals=[] trans=[c->1] eps=[]",
       "finals=[1,2] trans=[a->1, b->2] eps=[2->2]", "finals=[] trans=[c->1] eps=[]"},
      {"root pairs (a,b) and (b,c) give (a,c)",
       G{Side{{}, {tr("a", 1), tr("b", 2)}, {}}, Side{{}, {tr("b", 1), tr("c", 2)}, {}}},
       "finals=[] trans=[a->1, a->2, b->2] eps=[]", "finals=[] trans=[b->1, c->1, c->2] eps=[]",
       "finals=[] trans=[a->1, a->2, b->2] eps=[]", "finals=[] trans=[b->1, c->1, c->2] eps=[]"},
      {"states related both ways are merged",
       G{Side{{}, {tr("a", 1), tr("b", 2)}, {}}, Side{{}, {tr("b", 1), tr("a", 2)}, {}}},
       "finals=[] trans=[a->1, b->1] eps=[]", "finals=[] trans=[a->1, b->1] eps=[]",
       "finals=[] trans=[a->1, b->1] eps=[]", "finals=[] trans=[a->1, b->1] eps=[]"},
      {"a pair with a state of one side only: dropped when anchored",
       G{Side{{}, {tr("a", 3), tr("c", 1)}, {}}, Side{{}, {tr("a", 1)}, {}}}, "finals=[] trans=[a->3, c->1] eps=[]",
       "finals=[] trans=[a->1] eps=[]", "finals=[] trans=[a->3, c->1, c->3] eps=[]", "finals=[] trans=[a->1] eps=[]"},
      // Root pairs (a, b), (g(b), c) and (d, g(a)): d reaches c only by
      // rewriting g(a) to g(b) below the root, so the root closure adds nothing.
      {"chained pairs below the root",
       G{Side{{}, {tr("a", 0), tr("b", 5), tr("g", {5}, 1), tr("d", 2)}, {}},
         Side{{}, {tr("b", 0), tr("c", 1), tr("a", 6), tr("g", {6}, 2)}, {}}},
       "finals=[] trans=[a->0, b->5, d->2, g(5)->1] eps=[]", "finals=[] trans=[a->6, b->0, c->1, g(6)->2] eps=[]",
       "finals=[] trans=[a->0, a->5, b->5, d->1, d->2, g(5)->1] eps=[]",
       "finals=[] trans=[a->6, b->0, b->6, c->1, c->2, g(6)->2] eps=[]"},
      {"pairs between one-sided states add nothing",
       G{Side{{}, {tr("b", 5), tr("f", {5}, 1)}, {}}, Side{{}, {tr("b", 6), tr("f", {6}, 2)}, {}}},
       "finals=[] trans=[b->5, f(5)->1] eps=[]", "finals=[] trans=[b->6, f(6)->2] eps=[]",
       "finals=[] trans=[b->5, f(5)->1] eps=[]", "finals=[] trans=[b->6, f(6)->2] eps=[]"},
      // Left b reaches 1 only through the epsilon transition 4 -> 1; the
      // pair (1, 2) must pass b on to 2 (and so f(b) to 5, next to c).
      {"epsilon transitions into a paired state are copied",
       G{Side{{}, {tr("b", 4), tr("a", 2), tr("f", {2}, 5)}, {Ep{4, 1}}}, Side{{}, {tr("a", 1), tr("c", 5)}, {}}},
       "finals=[] trans=[a->2, b->4, f(2)->5] eps=[4->1]", "finals=[] trans=[a->1, c->5] eps=[]",
       "finals=[] trans=[a->2, b->4, f(2)->5] eps=[4->1, 4->2]", "finals=[] trans=[a->1, c->5] eps=[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const G anchored = anchoredTranclGTT(c.g);
    EXPECT_EQ(sideText(anchored.leftTA), c.anchoredLeft);
    EXPECT_EQ(sideText(anchored.rightTA), c.anchoredRight);
    const G general = tranclGTT(c.g);
    EXPECT_EQ(sideText(general.leftTA), c.generalLeft);
    EXPECT_EQ(sideText(general.rightTA), c.generalRight);
  }
}

TEST(GTTTrancl, AnchoredClosureChainsRootPairsOnly) {
  // Root pairs (a, b), (g(b), c), (d, g(a)) and (b, e): the chain a -> b -> e
  // holds at the root, d -> g(a) -> g(b) -> c only with a step below it.
  const G g{Side{{}, {tr("a", 0), tr("b", 5), tr("g", {5}, 1), tr("d", 2), tr("b", 3)}, {}},
            Side{{}, {tr("b", 0), tr("c", 1), tr("a", 6), tr("g", {6}, 2), tr("e", 3)}, {}}};
  // Splitting first keeps interface states from serving as arguments, so transitions copied into
  // them act at the root only. Here b relates 0 to 3, which copies a to 3, where it meets e.
  const auto closed = anchoredTranclGTT(splitInterfaceStates(g));
  EXPECT_TRUE(isRootPair(closed, c("a"), c("e")));
  EXPECT_TRUE(isRootPair(closed, c("d"), fn("g", {c("a")})));
  EXPECT_FALSE(isRootPair(closed, c("d"), c("c")));
  EXPECT_TRUE(inClosedRelation(tranclGTT(g), c("d"), c("c")));
}

TEST(GTTTrancl, EpsilonIntoPairedStatesOnBothSidesOfAnAnchoredClosure) {
  // Root pairs (b, a) at 1 and (a, c) at 2, both reached through epsilon
  // transitions only; their chain (b, c) needs the copied epsilons.
  const G g{Side{{}, {tr("b", 4), tr("a", 2)}, {Ep{4, 1}}}, Side{{}, {tr("a", 1), tr("c", 5)}, {Ep{5, 2}}}};
  // The common term a gives the pair (1,2). Copying 4->1 as 4->2 on the left and 5->2 as 5->1 on
  // the right lets b and c meet in either state. The left side has no transition for c, so the
  // reversed pair stays out.
  const auto closed = anchoredTranclGTT(splitInterfaceStates(g));
  EXPECT_TRUE(isRootPair(closed, c("b"), c("a")));
  EXPECT_TRUE(isRootPair(closed, c("a"), c("c")));
  EXPECT_TRUE(isRootPair(closed, c("b"), c("c")));
  EXPECT_FALSE(isRootPair(closed, c("c"), c("b")));
  const G general = tranclGTT(g);
  EXPECT_EQ(sideText(general.leftTA), "finals=[] trans=[a->2, b->4] eps=[4->1, 4->2]");
  EXPECT_EQ(sideText(general.rightTA), "finals=[] trans=[a->1, c->5] eps=[5->1, 5->2]");
}

}  // namespace
}  // namespace tarn::gtt::test
