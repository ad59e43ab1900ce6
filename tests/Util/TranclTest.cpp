/*
 * Checks the transitive and the reflexive transitive closure of relations given as lists of pairs,
 * in two forms: the whole closure as a hash set of pairs, and a function from an element to what
 * it reaches. The function's copies share one table, which find exposes by pointer.
 */
#include "Util/Trancl.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace tarn::util;

namespace {

using Pairs = std::set<std::pair<int, int>>;

// Moves the pairs into an ordered set, so that comparisons and failure messages do not depend on
// hash order.
Pairs asSet(const PairHashSet<int>& s) { return Pairs(s.begin(), s.end()); }

TEST(Trancl, ClosuresOfSmallRelations) {
  struct Case {
    Relation<int> rel;
    Pairs trancl, rtrancl;
  };
  // The reflexive closure adds (x, x) only for first components: {1, 2}, {2, 3} gives (1, 1) and
  // (2, 2) but not (3, 3).
  const Case cases[] = {
      {{}, {}, {}},
      {{{1, 2}, {2, 3}}, {{1, 2}, {2, 3}, {1, 3}}, {{1, 1}, {2, 2}, {1, 2}, {2, 3}, {1, 3}}},
      {{{1, 2}, {2, 1}}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
      {{{4, 4}, {4, 4}}, {{4, 4}}, {{4, 4}}},
      {{{1, 2}, {3, 4}, {2, 3}},
       {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}},
       {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asSet(trancl(c.rel)), c.trancl);
    EXPECT_EQ(asSet(rtrancl(c.rel)), c.rtrancl);
  }
}

TEST(Trancl, SuccessorFunctionsAnswerEachReachedElementOnce) {
  struct Case {
    Relation<int> rel;
    int x;
    std::vector<int> plus, star;  // ascending
  };
  // Unlike the pair set, the reflexive function answers with the element itself even when it is no
  // first component, as for 3 here, or absent from the relation, as for 7.
  const Case cases[] = {
      {{}, 7, {}, {7}},
      {{{1, 2}, {2, 3}}, 1, {2, 3}, {1, 2, 3}},
      {{{1, 2}, {2, 3}}, 3, {}, {3}},  // only a second component
      {{{1, 2}, {2, 1}}, 1, {1, 2}, {1, 2}},
      {{{1, 2}, {1, 2}, {2, 3}, {1, 3}}, 1, {2, 3}, {1, 2, 3}},
      {{{5, 5}}, 5, {5}, {5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tranclSuccessors(c.rel)(c.x), c.plus);
    EXPECT_EQ(rtranclSuccessors(c.rel)(c.x), c.star);
  }
}

TEST(Trancl, SuccessorTableIsBuiltOnFirstUseAndShared) {
  const auto succ = rtranclSuccessors(Relation<int>{{1, 2}, {2, 3}});
  const auto copy = succ;
  // 3 is only a second component and has no table entry, so find gives null for it.
  EXPECT_EQ(succ.find(3), nullptr);
  ASSERT_NE(succ.find(1), nullptr);
  EXPECT_EQ(copy.find(1), succ.find(1));  // one table for both copies
  EXPECT_EQ(*copy.find(2), (std::vector<int>{2, 3}));
}

TEST(Trancl, LongChain) {
  Relation<int> rel;
  const int n = 300;
  for (int i = 0; i + 1 < n; ++i) rel.emplace_back(i, i + 1);
  // The closure holds each pair i < j, which is 300 * 299 / 2 = 44,850 pairs.
  EXPECT_EQ(trancl(rel).size(), static_cast<std::size_t>(n * (n - 1) / 2));
  EXPECT_EQ(tranclSuccessors(rel)(0).size(), static_cast<std::size_t>(n - 1));
  EXPECT_EQ(rtranclSuccessors(rel)(n - 2), (std::vector<int>{n - 2, n - 1}));
}

}  // namespace
