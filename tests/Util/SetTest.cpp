/*
 * Checks the helpers that treat sorted sequences as sets and sets of pairs as relations. nubSorted
 * returns a sorted, duplicate-free vector and sortUnique does the same in place, both by the
 * element type's own order, which Down and CaseBlind make differ from the usual one. The relation
 * lookups pick out the pairs that share a first component, or just their second components, and
 * run against several set types with one table of cases.
 */
#include "Util/Set.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <compare>
#include <set>
#include <string>
#include <vector>

using namespace tarn::util;

namespace {

using P = std::pair<int, int>;

// Integers ordered downwards: the helpers follow the element type's order.
struct Down {
  int v;
  // The operands are swapped, so 3 sorts before 1.
  friend std::weak_ordering operator<=>(const Down& a, const Down& b) { return b.v <=> a.v; }
  friend bool operator==(const Down&, const Down&) = default;
};

TEST(NubSorted, AscendingDistinct) {
  EXPECT_EQ(nubSorted(std::vector<int>{3, 1, 3, 2}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(nubSorted(std::vector<int>{}), std::vector<int>{});
  const auto down = nubSorted(std::vector<Down>{{1}, {3}, {2}, {3}});
  ASSERT_EQ(down.size(), 3u);
  EXPECT_TRUE(down[0] == Down{3});
  EXPECT_EQ(down[1].v, 2);
  EXPECT_EQ(down[2].v, 1);
}

// The already-ascending shortcut must only take lists without repetitions or
// a late descent.
TEST(SortUnique, InPlaceAroundTheAscendingShortcut) {
  struct Case {
    std::vector<int> in, out;
  };
  // {1, 2, 2} never descends, so testing for mere sortedness would leave its repetition in place;
  // {1, 2, 3, 0} goes wrong only at its last pair.
  const Case cases[] = {
      {{}, {}},
      {{4}, {4}},
      {{1, 2, 3}, {1, 2, 3}},
      {{1, 2, 2}, {1, 2}},
      {{1, 1, 2}, {1, 2}},
      {{1, 2, 3, 0}, {0, 1, 2, 3}},
      {{5, 5, 5}, {5}},
      {{3, 1, 3, 2, 1}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<int> xs = c.in;
    sortUnique(xs);
    EXPECT_EQ(xs, c.out) << ::testing::PrintToString(c.in);
  }
}

// Names whose order ignores case.
struct CaseBlind {
  std::string s;
  static std::string lower(const std::string& x) {
    std::string out;
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char first.
    for (char c : x) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  friend std::weak_ordering operator<=>(const CaseBlind& a, const CaseBlind& b) {
    // Comparing strings gives a strong ordering; it is weakened because names that differ in case
    // are equivalent without being the same.
    return std::weak_ordering(lower(a.s) <=> lower(b.s));
  }
  friend bool operator==(const CaseBlind& a, const CaseBlind& b) { return lower(a.s) == lower(b.s); }
};

// Repetitions are those the type's order cannot tell apart, here decided by
// its three-way compare.
TEST(SortUnique, RepetitionsAreEquivalentUnderTheOrder) {
  std::vector<CaseBlind> xs = {{"b"}, {"A"}, {"a"}, {"B"}, {"c"}};
  sortUnique(xs);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_TRUE(xs[0] == CaseBlind{"a"});
  // Whether "b" or "B" survives is left open, so the letter is compared in lower case.
  EXPECT_EQ(std::tolower(xs[1].s[0]), 'b');
  EXPECT_EQ(xs[2].s, "c");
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
  // Key 2 has a run of two pairs, 1 and 3 sit at the ends of the set, and 0 and 4 fall before and
  // after it, where the run is empty.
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
  // With std::less<> a std::set can be searched by a value of another type, with its default
  // comparison it cannot; the lookups must give the same answers either way.
  checkLookups<std::set<P, std::less<>>>();
  checkLookups<std::set<P>>();
  checkLookups<OrderedSet<P>>();
}

}  // namespace
