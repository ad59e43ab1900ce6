#include "Util/Odometer.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
#include <vector>

using tarn::util::nextCombination;
using tarn::util::nextTuple;

namespace {

using Idx = std::vector<std::size_t>;

// Every tuple from start on, start included, over the positions below size.
template <class Next>
std::vector<Idx> run(Next next, Idx start, std::size_t size) {
  std::vector<Idx> out{start};
  while (next(std::span<std::size_t>(start), [size](std::size_t i) { return i < size; })) out.push_back(start);
  return out;
}

auto tuples = [](std::span<std::size_t> idx, auto exists) { return nextTuple(idx, exists); };
auto combinations = [](std::span<std::size_t> idx, auto exists) { return nextCombination(idx, exists); };

}  // namespace

TEST(Odometer, TuplesInLexicographicOrder) {
  struct Case {
    Idx start;
    std::size_t size;
    std::vector<Idx> expected;
  };
  const std::vector<Case> cases = {
      {{0, 0}, 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {{0, 0, 0}, 1, {{0, 0, 0}}},
      {{0}, 3, {{0}, {1}, {2}}},
      {{}, 3, {{}}},
      // From the middle on, and from a start past the last position.
      {{1, 2}, 3, {{1, 2}, {2, 0}, {2, 1}, {2, 2}}},
      {{0, 5}, 2, {{0, 5}, {1, 0}, {1, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(tuples, c.start, c.size), c.expected);
  EXPECT_EQ(run(tuples, {0, 0, 0}, 3).size(), 27u);
}

TEST(Odometer, CombinationsInLexicographicOrder) {
  struct Case {
    Idx start;
    std::size_t size;
    std::vector<Idx> expected;
  };
  const std::vector<Case> cases = {
      {{0, 1}, 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}},
      {{0, 1, 2}, 3, {{0, 1, 2}}},
      {{0}, 2, {{0}, {1}}},
      {{}, 5, {{}}},
      {{1, 3}, 4, {{1, 3}, {2, 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(combinations, c.start, c.size), c.expected);
  EXPECT_EQ(run(combinations, {0, 1, 2}, 6).size(), 20u);
}

// A list produced on demand is asked only as far as the carry goes, from the
// last entry backwards.
TEST(Odometer, AsksForPositionsOnlyAsFarAsTheCarryGoes) {
  struct Case {
    bool combination;
    Idx start;
    std::vector<std::size_t> asked;
    Idx after;
  };
  const std::vector<Case> cases = {
      {false, {0, 0, 0}, {1}, {0, 0, 1}}, {false, {0, 2, 2}, {3, 3, 1}, {1, 0, 0}},
      {false, {2, 2}, {3, 3}, {2, 2}},    {true, {0, 1}, {2}, {0, 2}},
      {true, {0, 2}, {3, 2}, {1, 2}},     {true, {0, 1, 2}, {3, 3, 3}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    Idx idx = c.start;
    std::vector<std::size_t> asked;
    auto exists = [&](std::size_t i) {
      asked.push_back(i);
      return i < 3;
    };
    const bool moved = c.combination ? nextCombination(idx, exists) : nextTuple(idx, exists);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(idx, c.after);
    EXPECT_EQ(moved, idx != c.start);
  }
}

// The carry into a prefix leaves the entries after it alone.
TEST(Odometer, APrefixCarriesWithinItself) {
  Idx idx = {0, 2, 7};
  EXPECT_TRUE(nextTuple(std::span<std::size_t>(idx).first(2), [](std::size_t i) { return i < 3; }));
  EXPECT_EQ(idx, (Idx{1, 0, 7}));
}
