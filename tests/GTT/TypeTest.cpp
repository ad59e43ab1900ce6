/*
 * Exercises pairs of sides, each side holding a list of final states, a list of transitions and a
 * list of epsilon steps, through the free functions that join, inspect, map and print them. The
 * tests build their inputs as nested aggregates in that order of lists and compare results either
 * as rendered text, which shows list order and repeats, or as a vector of states. They share no
 * mutable state, so they can run in any order.
 */
#include "GTT/Type.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixtures.hpp"

namespace tarn::gtt::test {
namespace {

// Keeps the set's iteration order, so comparing with a vector checks the order as well as the
// members.
template <class Set>
std::vector<Id> asVector(const Set& s) {
  return {s.begin(), s.end()};
}

TEST(GTTType, AppendWithEmptyOperandKeepsTheOtherUnchanged) {
  const G g{Side{{2, 1}, {tr("f", {1}, 2), tr("a", 1)}, {Ep{1, 2}}}, Side{{3}, {tr("b", 3)}, {Ep{3, 3}, Ep{1, 3}}}};
  const G empty{};
  // Both operand orders share one expectation: the empty operand must add nothing at either end of
  // the lists.
  for (const G& r : {appendGTT(g, empty), appendGTT(empty, g)}) {
    EXPECT_EQ(sideText(r.leftTA), "finals=[2,1] trans=[f(1)->2, a->1] eps=[1->2]");
    EXPECT_EQ(sideText(r.rightTA), "finals=[3] trans=[b->3] eps=[3->3, 1->3]");
  }
}

TEST(GTTType, AppendJoinsListsFirstOperandFirstAndSharesStates) {
  const G g1{Side{{1}, {tr("a", 1)}, {}}, Side{{}, {tr("b", 5)}, {}}};
  const G g2{Side{{}, {tr("c", 7)}, {Ep{7, 1}}}, Side{{1}, {tr("d", 1)}, {}}};
  const G r = appendGTT(g1, g2);
  EXPECT_EQ(sideText(r.leftTA), "finals=[1] trans=[a->1, c->7] eps=[7->1]");
  EXPECT_EQ(sideText(r.rightTA), "finals=[1] trans=[b->5, d->1] eps=[]");
  // State 1 of both operands is one state, on both sides of the result.
  EXPECT_EQ(asVector(interfaceStates(r)), (std::vector<Id>{1}));
}

TEST(GTTType, InterfaceStatesCountEveryKindOfMention) {
  struct Case {
    const char* name;
    G g;
    std::vector<Id> interface;
  };
  // A state belongs to the interface when both sides mention it, in whatever role. In the last
  // case the left side mentions 1, 2, 3 and 4 and the right side 4, 2, 1 and 8, so 3 and 8 drop
  // out.
  const std::vector<Case> cases = {
      {"no common state", G{Side{{1}, {tr("a", 1)}, {}}, Side{{2}, {tr("a", 2)}, {}}}, {}},
      {"final on the left, epsilon source on the right", G{Side{{4}, {}, {}}, Side{{}, {}, {Ep{4, 5}}}}, {4}},
      {"argument only on the left, target only on the right",
       G{Side{{}, {tr("f", {6}, 7)}, {}}, Side{{}, {tr("b", 6)}, {}}},
       {6}},
      {"epsilon target on the left, final on the right", G{Side{{}, {}, {Ep{1, 3}}}, Side{{3, 9}, {}, {}}}, {3}},
      {"several", G{Side{{1, 2}, {tr("g", {3, 4}, 2)}, {}}, Side{{4}, {tr("a", 2)}, {Ep{1, 8}}}}, {1, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(asVector(interfaceStates(c.g)), c.interface);
  }
}

TEST(GTTType, StatesOfBothSidesAscending) {
  EXPECT_TRUE(statesGTT(G{}).empty());
  const G g{Side{{9}, {tr("f", {3}, 1)}, {}}, Side{{}, {tr("a", 1)}, {Ep{0, 5}}}};
  // State 1 is mentioned on both sides but must be listed once.
  EXPECT_EQ(asVector(statesGTT(g)), (std::vector<Id>{0, 1, 3, 5, 9}));
  // Whatever order the lists give them in.
  const G h{Side{{}, {tr("a", 1)}, {Ep{5, 0}}}, Side{{9}, {tr("f", {3}, 1)}, {}}};
  EXPECT_EQ(asVector(statesGTT(h)), (std::vector<Id>{0, 1, 3, 5, 9}));
}

TEST(GTTType, MapAppliesToEveryOccurrenceAndKeepsLengths) {
  const G g{Side{{1, 2}, {tr("f", {1, 2}, 2)}, {Ep{1, 2}}}, Side{{2}, {tr("a", 1)}, {}}};
  // The state map sends both 1 and 2 to 0, so the finals [1,2] must become [0,0] and not [0]:
  // mapping does not merge entries that become equal.
  const auto m = mapGTT([](const Sym& f) { return f + "'"; }, [](Id) { return Id{0}; }, g);
  EXPECT_EQ(sideText(m.leftTA), "finals=[0,0] trans=[f'(0,0)->0] eps=[0->0]");
  EXPECT_EQ(sideText(m.rightTA), "finals=[0] trans=[a'->0] eps=[]");
}

TEST(GTTType, TextForm) {
  const G g{Side{{1}, {tr("a", 1)}, {}}, Side{{}, {}, {Ep{1, 2}}}};
  const auto f = [](const Sym& s) { return s; };
  const std::string body =
      "GTT {leftTA = TA {finals = [1], trans/eps =\n  a[] -> 1\n}, rightTA = TA {finals = [], "
      "trans/eps =\n  1 -> 2\n}}";
  EXPECT_EQ(showGTT(f, showId, 0, g), body);
  // The number is a precedence: at 10 the text stands bare, at 11 it gets parentheses, and the
  // trailing text stays outside them.
  EXPECT_EQ(showGTT(f, showId, 10, g, " rest"), body + " rest");
  EXPECT_EQ(showGTT(f, showId, 11, g, " rest"), "(" + body + ") rest");
  EXPECT_EQ(showGTTList(f, showId, std::vector<G>{}), "[]");
  const std::string empty =
      "GTT {leftTA = TA {finals = [], trans/eps =\n}, rightTA = TA {finals = [], "
      "trans/eps =\n}}";
  EXPECT_EQ(showGTTList(f, showId, std::vector<G>{g, G{}}), "[" + body + "," + empty + "]");
}

}  // namespace
}  // namespace tarn::gtt::test
