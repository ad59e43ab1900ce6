#include "TA/Normalize-inl.hpp"

#include <gtest/gtest.h>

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

TEST(NormalizeTA, UsesTheGivenOrders) {
  const A a{{1, 3, 2}, {{"a", {0}, 0}, {"b", {}, 0}, {"a", {1}, 0}}, {{0, 1}, {1, 0}}};
  const A n = normalizeTA(a, std::greater<>{}, std::greater<>{});
  EXPECT_EQ(n.finals, (std::vector<StateId>{3, 2, 1}));
  EXPECT_EQ(n.trans, (std::vector<Tr>{{"b", {}, 0}, {"a", {1}, 0}, {"a", {0}, 0}}));
  EXPECT_EQ(n.eps, (std::vector<Ep>{{1, 0}, {0, 1}}));
}

}  // namespace
