/*
 * Checks the product of two tree automata, whose states are pairs with either side possibly
 * absent, along with the padded zip, the one-sided pairs and the order of such states. Operands
 * are brace-built as finals, transitions, epsilons. Results are mostly turned into text lists,
 * with - for an absent side, so a comparison covers list order as well as content.
 */
#include "RRn/Internal-inl.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RRn/Show.hpp"
#include "TA/CountingOrder.hpp"

using namespace tarn::rrn;
using namespace tarn::rrn::testing;
using STA = tarn::ta::TA<std::string, std::string>;

TEST(PairProduct, WorkedExampleListsEveryPartInOrder) {
  STA a{{"p2"}, {{"a", {}, "p1"}, {"f", {"p1", "p1"}, "p2"}}, {{"p1", "p2"}}};
  STA b{{}, {{"b", {}, "q1"}, {"g", {"q1"}, "q2"}}, {}};
  auto p = pairProduct(a, b);
  // Left-only transitions come first, then right-only ones, then the pairs with a's transitions in
  // the outer loop. In (f,g) the shorter argument list (q1) is padded, which gives (p1,q1),(p1,-).
  EXPECT_EQ(transText(p), (Strings{
                              "(a,-)[]->(p1,-)",
                              "(f,-)[(p1,-),(p1,-)]->(p2,-)",
                              "(-,b)[]->(-,q1)",
                              "(-,g)[(-,q1)]->(-,q2)",
                              "(a,b)[]->(p1,q1)",
                              "(a,g)[(-,q1)]->(p1,q2)",
                              "(f,b)[(p1,-),(p1,-)]->(p2,q1)",
                              "(f,g)[(p1,q1),(p1,-)]->(p2,q2)",
                          }));
  // The one epsilon of a is repeated with b absent and then with each state of b; b has no
  // epsilons to lift.
  EXPECT_EQ(epsText(p), (Strings{"(p1,-)->(p2,-)", "(p1,q1)->(p2,q1)", "(p1,q2)->(p2,q2)"}));
  // The final p2 of a is not carried over: the product leaves its finals empty.
  EXPECT_TRUE(p.finals.empty());
}

TEST(PairProduct, RightEpsilonsAreLiftedOverEveryLeftStateIncludingFinalOnlyOnes) {
  // "r" occurs in a only as a final state; b's states are listed out of order.
  STA a{{"r"}, {{"a", {}, "p"}}, {}};
  STA b{{}, {{"b", {}, "q2"}}, {{"q2", "q1"}}};
  auto p = pairProduct(a, b);
  EXPECT_EQ(epsText(p), (Strings{"(-,q2)->(-,q1)", "(p,q2)->(p,q1)", "(r,q2)->(r,q1)"}));
  EXPECT_TRUE(p.finals.empty());
}

// Whatever order b's lists give its states in.
TEST(PairProduct, LeftEpsilonsVisitRightStatesInAscendingOrder) {
  STA a{{}, {}, {{"p", "p2"}}};
  // q2 is met first, as a final, and q1 only as a target, yet q1 must come before q2 below.
  STA b{{"q2"}, {{"b", {}, "q1"}}, {}};
  auto p = pairProduct(a, b);
  EXPECT_EQ(epsText(p), (Strings{"(p,-)->(p2,-)", "(p,q1)->(p2,q1)", "(p,q2)->(p2,q2)"}));
}

TEST(PairProduct, ArgumentListsArePaddedToTheLongerSide) {
  struct Case {
    std::vector<std::string> left, right;
    Strings expected;
  };
  const std::vector<Case> cases = {
      {{}, {}, {"(f,g)[]->(p,q)"}},
      {{"a1", "a2"}, {}, {"(f,g)[(a1,-),(a2,-)]->(p,q)"}},
      {{"a1"}, {"b1", "b2", "b3"}, {"(f,g)[(a1,b1),(-,b2),(-,b3)]->(p,q)"}},
      {{"a1", "a2"}, {"b1", "b2"}, {"(f,g)[(a1,b1),(a2,b2)]->(p,q)"}},
  };
  for (const auto& c : cases) {
    STA a{{}, {{"f", c.left, "p"}}, {}};
    STA b{{}, {{"g", c.right, "q"}}, {}};
    auto p = pairProduct(a, b);
    // One left-only, one right-only and one paired transition, so index 2 is the pair under test.
    ASSERT_EQ(p.trans.size(), 3u);
    EXPECT_EQ(transText(p)[2], c.expected[0]);
  }
}

TEST(PairProduct, EmptyOperandsAndRepeatedTransitions) {
  STA none;
  auto p = pairProduct(none, none);
  EXPECT_TRUE(p.finals.empty() && p.trans.empty() && p.eps.empty());

  STA b{{}, {{"b", {}, "q"}}, {}};
  EXPECT_EQ(transText(pairProduct(none, b)), (Strings{"(-,b)[]->(-,q)"}));

  STA twice{{}, {{"a", {}, "p"}, {"a", {}, "p"}}, {}};
  // Repeats are not merged: 2 left-only, 1 right-only and 2 * 1 paired transitions.
  EXPECT_EQ(transText(pairProduct(twice, b)),
            (Strings{"(a,-)[]->(p,-)", "(a,-)[]->(p,-)", "(-,b)[]->(-,q)", "(a,b)[]->(p,q)", "(a,b)[]->(p,q)"}));
}

TEST(PairProduct, SizesFollowTheCrossProduct) {
  STA a{{"p0"}, {{"a", {}, "p0"}, {"f", {"p0"}, "p1"}, {"f", {"p1"}, "p1"}}, {{"p0", "p1"}, {"p1", "p2"}}};
  STA b{{}, {{"b", {}, "q0"}, {"g", {"q0", "q0"}, "q1"}}, {{"q1", "q0"}}};
  auto p = pairProduct(a, b);
  EXPECT_EQ(p.trans.size(), 3u + 2u + 3u * 2u);
  // Each epsilon of a meets the absent side and b's 2 states, and b's one epsilon meets the absent
  // side and a's 3 states, so 6 + 4 = 10. p2 counts although it occurs only as an epsilon target.
  EXPECT_EQ(p.eps.size(), 2u * (1u + 2u) + 1u * (1u + 3u));
}

TEST(PairProduct, ZipPaddedAndTheOneSidedPairs) {
  auto z = zipPadded(std::vector<int>{1, 2, 3}, std::vector<char>{'x'});
  ASSERT_EQ(z.size(), 3u);
  EXPECT_EQ(z[0], (PaddedPairState<int, char>{1, 'x'}));
  EXPECT_EQ(z[2], (PaddedPairState<int, char>{3, std::nullopt}));
  EXPECT_TRUE(zipPadded(std::vector<int>{}, std::vector<char>{}).empty());
  EXPECT_EQ((leftOnly<int, char>(4)), (PaddedPairState<int, char>{4, std::nullopt}));
  EXPECT_EQ((rightOnly<int, char>('y')), (PaddedPairState<int, char>{std::nullopt, 'y'}));
}

TEST(PairProduct, PaddedStatesOrderAbsentFirstThenLeftThenRight) {
  using P = PaddedPairState<int, int>;
  const std::vector<P> ascending = {{std::nullopt, 0}, {std::nullopt, 5}, {0, std::nullopt}, {0, 0}, {0, 1}, {1, 0}};
  // Neighbours are compared both ways, so an order that puts each below the other fails.
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    EXPECT_LT(ascending[i], ascending[i + 1]) << i;
    EXPECT_FALSE(ascending[i + 1] < ascending[i]) << i;
  }
  // Under a reversed inner order, present values flip but absent stays first.
  using R = tarn::counting::Reversed<int>;
  using RP = PaddedPairState<R, R>;
  EXPECT_LT((RP{std::nullopt, R(0)}), (RP{R(1), std::nullopt}));
  EXPECT_LT((RP{R(1), R(0)}), (RP{R(0), R(0)}));
}
