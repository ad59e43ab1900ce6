#include "Util/Set.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace tarn::util;

namespace {

using P = std::pair<int, int>;

TEST(NubSorted, AscendingDistinct) {
  EXPECT_EQ(nubSorted(std::vector<int>{3, 1, 3, 2}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(nubSorted(std::vector<int>{}), std::vector<int>{});
  EXPECT_EQ(nubSorted(std::vector<int>{1, 3, 2}, std::greater<>{}), (std::vector<int>{3, 2, 1}));
}

// Works alike on a node-based set and on a flat set.
template <class Set>
void checkLookups() {
  const Set rel{{1, 5}, {2, 3}, {2, 7}, {3, 1}};
  struct Case {
    int key;
    std::vector<P> pairs;
    std::vector<int> image;
  };
  const Case cases[] = {
      {2, {{2, 3}, {2, 7}}, {3, 7}}, {3, {{3, 1}}, {1}}, {1, {{1, 5}}, {5}}, {0, {}, {}}, {4, {}, {}},
  };
  for (const auto& c : cases) {
    const Set found = lookupRel(rel, c.key);
    EXPECT_EQ(std::vector<P>(found.begin(), found.end()), c.pairs) << c.key;
    const auto image = relImage(rel, c.key);
    EXPECT_EQ(std::vector<int>(image.begin(), image.end()), c.image) << c.key;
    EXPECT_EQ(relImageList(rel, c.key), c.image) << c.key;
  }
  EXPECT_TRUE(lookupRel(Set{}, 2).empty());
  EXPECT_TRUE(relImageList(Set{}, 2).empty());
}

TEST(LookupRel, FindsTheRunOfAKey) {
  checkLookups<std::set<P, std::less<>>>();
  checkLookups<std::set<P>>();
  checkLookups<OrderedSet<P>>();
}

}  // namespace
