// Leaf orders that count how often they are asked, to show how much work an
// order built from them does per comparison.
#pragma once

#include <compare>
#include <string>

#include <gtest/gtest.h>

#include "Util/Order.hpp"

namespace tarn::counting {

struct OrderCounts {
  long compares = 0;   // three-way calls
  long lessCalls = 0;  // less-than calls
};

// The natural order, with a three-way form: an order built from it should
// call compare once per leaf it looks at and never fall back to less-than.
struct CountingOrder {
  OrderCounts* counts;
  template <class T>
  std::weak_ordering compare(const T& a, const T& b) const {
    ++counts->compares;
    return util::weakCompare(a, b);
  }
  template <class T>
  bool operator()(const T& a, const T& b) const {
    ++counts->lessCalls;
    return a < b;
  }
};

// The natural order as a bare less-than, as user-supplied orders are.
struct CountingLess {
  OrderCounts* counts;
  template <class T>
  bool operator()(const T& a, const T& b) const {
    ++counts->lessCalls;
    return a < b;
  }
};

inline std::string orderingName(std::weak_ordering c) { return c < 0 ? "less" : c > 0 ? "greater" : "equivalent"; }

// Runs order.compare(a, b) and both less-than directions; the three-way call
// must ask the counting leaves exactly `leaves` times and never fall back to
// two less-than calls.
template <class Order, class T>
void expectComparison(const Order& order, OrderCounts& counts, const T& a, const T& b, std::weak_ordering want,
                      long leaves) {
  counts = {};
  EXPECT_EQ(orderingName(order.compare(a, b)), orderingName(want));
  EXPECT_EQ(counts.compares, leaves);
  EXPECT_EQ(counts.lessCalls, 0);
  EXPECT_EQ(order(a, b), want < 0);
  EXPECT_EQ(order(b, a), want > 0);
}

}  // namespace tarn::counting
