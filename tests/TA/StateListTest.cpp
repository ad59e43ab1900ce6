// Argument lists of plain states live in place while small and on the heap
// beyond; either way they read, write, compare and convert as vectors do.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "TA/Type.hpp"
#include "Util/Set.hpp"

using namespace tarn::ta;

namespace {

using L = StateList<StateId>;
using V = std::vector<StateId>;

V asVector(const L& l) { return V(l.begin(), l.end()); }

TEST(StateList, BehavesAsAVectorAcrossTheInlineLimit) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    L l;
    V v;
    for (int step = 0; step < 12; ++step) {
      const StateId x = std::uniform_int_distribution<StateId>(-3, 3)(rng);
      switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
        case 0:
        case 1:
          l.push_back(x);
          v.push_back(x);
          break;
        case 2:
          if (!v.empty()) {
            l.push_back(l[0]);  // an element of the list itself, as it grows
            v.push_back(v[0]);
          }
          break;
        case 3: {
          l.insert(l.begin(), l.begin(), l.end());
          const V copy = v;
          v.insert(v.begin(), copy.begin(), copy.end());
          break;
        }
        case 4:
          if (!v.empty()) {
            l.erase(l.begin());
            v.erase(v.begin());
          }
          break;
        case 5: {
          const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 5)(rng);
          l.resize(n, x);
          v.resize(n, x);
          break;
        }
        default: {
          L copy = l;
          L moved = std::move(copy);
          l = moved;
          break;
        }
      }
      ASSERT_EQ(asVector(l), v);
      ASSERT_EQ(l.size(), v.size());
      ASSERT_EQ(l.empty(), v.empty());
      EXPECT_TRUE(l == v);
      EXPECT_EQ(static_cast<V>(l), v);
      EXPECT_EQ(L(v), l);
    }
  }
}

TEST(StateList, OrdersAsVectorsDo) {
  const std::vector<V> ascending = {{}, {-1}, {0}, {0, 0}, {0, 0, 0}, {0, 1}, {1}, {1, 0, 0, 0, 0}, {2}};
  for (std::size_t i = 0; i < ascending.size(); ++i)
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      const L a(ascending[i]), b(ascending[j]);
      EXPECT_EQ(a <=> b, i <=> j) << i << " " << j;
      EXPECT_EQ(a == b, i == j);
    }
}

// Transitions order by symbol, then arguments (a proper prefix first), then
// target, whatever holds their arguments.
TEST(StateList, TransitionsSortAndDeduplicateByTheirOrder) {
  using T = Transition<int, StateId>;
  std::vector<T> ts = {{2, {1, 0}, 3}, {1, {}, 0}, {2, {1}, 3}, {1, {}, 0}, {2, {1, 0}, 1}, {0, {5, 5, 5}, 0}};
  tarn::util::sortUnique(ts);
  EXPECT_EQ(ts, (std::vector<T>{{0, {5, 5, 5}, 0}, {1, {}, 0}, {2, {1}, 3}, {2, {1, 0}, 1}, {2, {1, 0}, 3}}));
}

}  // namespace
