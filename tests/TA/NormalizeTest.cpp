#include "TA/Normalize-inl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "TA/Print.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;
using Tr = Transition<std::string, StateId>;
using Ep = EpsilonTransition<StateId>;

TEST(NormalizeTA, SortsEachListAndDropsDuplicates) {
  const A a{{3, 1, 3, 3},
            {{"b", {}, 0},
             {"f", {1, 0}, 2},
             {"f", {1}, 2},
             {"f", {}, 5},
             {"a", {7, 7}, 7},
             {"f", {0, 5}, 2},
             {"f", {1}, 1},
             {"b", {}, 0}},
            {{2, 2}, {1, 0}, {0, 3}, {1, 0}, {0, 1}}};
  const A n = normalizeTA(a);
  EXPECT_EQ(n.finals, (std::vector<StateId>{1, 3}));
  EXPECT_EQ(n.trans, (std::vector<Tr>{{"a", {7, 7}, 7},
                                      {"b", {}, 0},
                                      {"f", {}, 5},
                                      {"f", {0, 5}, 2},
                                      {"f", {1}, 1},
                                      {"f", {1}, 2},
                                      {"f", {1, 0}, 2}}));
  // The self-loop stays.
  EXPECT_EQ(n.eps, (std::vector<Ep>{{0, 1}, {0, 3}, {1, 0}, {2, 2}}));

  const A again = normalizeTA(n);
  EXPECT_EQ(again.finals, n.finals);
  EXPECT_EQ(again.trans, n.trans);
  EXPECT_EQ(again.eps, n.eps);
}

TEST(NormalizeTA, EmptyAutomatonStaysEmpty) {
  const A n = normalizeTA(A{});
  EXPECT_TRUE(n.finals.empty());
  EXPECT_TRUE(n.trans.empty());
  EXPECT_TRUE(n.eps.empty());
}

// The canonical form is that of the lists' contents: every order in which
// the lists come gives the same automaton.
TEST(NormalizeTA, DoesNotDependOnTheOrderOfTheLists) {
  A a{{1, 3, 2, 3}, {{"a", {0}, 0}, {"b", {}, 0}, {"a", {1}, 0}, {"a", {0}, 0}}, {{1, 0}, {0, 1}}};
  std::mt19937 rng(3);
  for (int i = 0; i < 20; ++i) {
    std::shuffle(a.finals.begin(), a.finals.end(), rng);
    std::shuffle(a.trans.begin(), a.trans.end(), rng);
    std::shuffle(a.eps.begin(), a.eps.end(), rng);
    const A n = normalizeTA(a);
    EXPECT_EQ(n.finals, (std::vector<StateId>{1, 2, 3}));
    EXPECT_EQ(n.trans, (std::vector<Tr>{{"a", {0}, 0}, {"a", {1}, 0}, {"b", {}, 0}}));
    EXPECT_EQ(n.eps, (std::vector<Ep>{{0, 1}, {1, 0}}));
  }
}

}  // namespace
