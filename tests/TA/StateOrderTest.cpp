// The pattern order and the orders on composite states: their results, and
// how many leaf comparisons one comparison costs.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TA/CountingOrder.hpp"
#include "TA/NormalForm.hpp"
#include "TA/Product.hpp"
#include "TA/Subset.hpp"
#include "TA/Type.hpp"
#include "TA/Union.hpp"
#include "Util/Order.hpp"

namespace tarn::ta {
namespace {

using counting::CountingLess;
using counting::CountingOrder;
using counting::expectComparison;
using counting::OrderCounts;
using P = SortedTerm<std::string, std::string>;

P pv(const std::string& s) { return P::Var(s); }
P pf(const std::string& g, std::vector<P> args = {}) { return P::Fun(g, std::move(args)); }

// f(f(...f(leaf)...)) with depth f's.
P chain(int depth, P leaf) {
  for (int i = 0; i < depth; ++i) {
    std::vector<P> args;
    args.push_back(std::move(leaf));
    leaf = pf("f", std::move(args));
  }
  return leaf;
}

// g(g(...g(s, f(s))..., f(s)), f(s)) with depth g's: every first argument
// is the deep one, so the walk has to come back to the second.
P comb(int depth) {
  P p = pv("s");
  for (int i = 0; i < depth; ++i) {
    std::vector<P> args;
    args.push_back(std::move(p));
    args.push_back(pf("f", {pv("s")}));
    p = pf("g", std::move(args));
  }
  return p;
}

std::size_t nodes(const P& p) {
  std::size_t n = 1;
  for (const P& a : p.args()) n += nodes(a);
  return n;
}

std::string name(std::weak_ordering c) { return counting::orderingName(c); }

// Equal deep patterns: every node is looked at once. Asking a<b and then b<a
// of every argument, as a lexicographic less-than over arguments does, costs
// 2^depth here and never ends for the deeper cases.
TEST(PatternOrder, EqualDeepPatternsCostOneLeafComparisonPerNode) {
  const std::vector<P> patterns = {
      chain(1, pv("s")), chain(40, pf("a")), chain(2000, pv("s")),
      comb(40),          comb(500),          pf("h", {comb(30), chain(30, pv("t")), comb(30)})};
  for (const P& p : patterns) {
    const P q = p;
    const long n = static_cast<long>(nodes(p));
    SCOPED_TRACE(n);
    OrderCounts c;
    const PatternLess<CountingOrder, CountingOrder> threeWay{{&c}, {&c}};
    EXPECT_EQ(threeWay.compare(p, q), std::weak_ordering::equivalent);
    EXPECT_FALSE(threeWay(p, q));
    EXPECT_FALSE(threeWay(q, p));
    EXPECT_EQ(c.compares, 3 * n);
    EXPECT_EQ(c.lessCalls, 0);
    // Leaf orders given as bare less-than functors are asked at most twice.
    OrderCounts d;
    const PatternLess<CountingLess, CountingLess> bare{{&d}, {&d}};
    EXPECT_FALSE(bare(p, q));
    EXPECT_EQ(d.lessCalls, 2 * n);
  }
}

TEST(PatternOrder, VariablesFirstThenSymbolsThenArgumentsUnderTheGivenOrders) {
  struct Case {
    P a;
    P b;
    std::weak_ordering natural;   // std::less on sorts and symbols
    std::weak_ordering reversed;  // std::greater on both
  };
  using W = std::weak_ordering;
  const std::vector<Case> cases = {
      {pv("t"), pf("a"), W::less, W::less},
      {pv("s"), pv("t"), W::less, W::greater},
      {pv("s"), pv("s"), W::equivalent, W::equivalent},
      {pf("a"), pf("b"), W::less, W::greater},
      {pf("b", {pf("z")}), pf("a", {pf("a")}), W::greater, W::less},
      {pf("f", {pf("a")}), pf("f", {pf("a"), pf("a")}), W::less, W::less},
      {pf("f", {pf("a"), pf("a")}), pf("f", {pf("a")}), W::greater, W::greater},
      {pf("f"), pf("f", {pv("s")}), W::less, W::less},
      {pf("f", {pv("s"), pf("b")}), pf("f", {pf("a"), pf("a")}), W::less, W::less},
      {pf("f", {pf("g", {pf("a")}), pf("b")}), pf("f", {pf("g", {pf("a")}), pf("c")}), W::less, W::greater},
      {pf("f", {pf("g", {pf("a"), pf("a")}), pf("a")}), pf("f", {pf("g", {pf("a")}), pf("z")}), W::greater, W::greater},
      {chain(300, pv("s")), chain(300, pv("t")), W::less, W::greater},
      {chain(300, pf("a")), chain(301, pf("a")), W::less, W::greater},
      {comb(100), comb(100), W::equivalent, W::equivalent},
  };
  const PatternLess<> natural;
  const PatternLess<std::greater<>, std::greater<>> reversed;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(name(natural.compare(c.a, c.b)), name(c.natural));
    EXPECT_EQ(name(natural.compare(c.b, c.a)), name(0 <=> c.natural));
    EXPECT_EQ(natural(c.a, c.b), c.natural < 0);
    EXPECT_EQ(name(reversed.compare(c.a, c.b)), name(c.reversed));
    EXPECT_EQ(reversed(c.b, c.a), c.reversed > 0);
    // The natural pattern order is the term order.
    EXPECT_EQ(name(c.a <=> c.b), name(c.natural));
  }
}

TEST(CompositeStateOrders, EachComponentIsComparedOnceInOrder) {
  using W = std::weak_ordering;
  OrderCounts c;
  const CountingOrder leaf{&c};
  {
    using S = TaggedState<int, int>;
    const TaggedStateLess<CountingOrder, CountingOrder> order{leaf, leaf};
    expectComparison(order, c, S::Left(3), S::Left(3), W::equivalent, 1);
    expectComparison(order, c, S::Right(3), S::Right(2), W::greater, 1);
    expectComparison(order, c, S::Left(9), S::Right(0), W::less, 0);
  }
  {
    using S = PairState<int, int>;
    const PairStateLess<CountingOrder, CountingOrder> order{leaf, leaf};
    expectComparison(order, c, S{1, 2}, S{1, 2}, W::equivalent, 2);
    expectComparison(order, c, S{1, 2}, S{1, 3}, W::less, 2);
    expectComparison(order, c, S{2, 0}, S{1, 5}, W::greater, 1);
  }
  {
    using S = SubsetPair<int>;
    const SubsetPairLess<CountingOrder> order{leaf};
    expectComparison(order, c, S{1, {1, 2}}, S{1, {1, 2}}, W::equivalent, 1);
    expectComparison(order, c, S{1, {1}}, S{1, {1, 2}}, W::less, 1);
    expectComparison(order, c, S{1, {}}, S{0, {1, 2}}, W::greater, 1);
  }
  {
    using T = Transition<std::string, int>;
    const TransitionLess<CountingOrder, CountingOrder> order{leaf, leaf};
    expectComparison(order, c, T{"f", {1, 2}, 3}, T{"f", {1, 2}, 3}, W::equivalent, 4);
    expectComparison(order, c, T{"f", {1}, 3}, T{"f", {1, 2}, 0}, W::less, 2);
    expectComparison(order, c, T{"f", {1, 2}, 4}, T{"f", {1, 2}, 3}, W::greater, 4);
    expectComparison(order, c, T{"g", {}, 0}, T{"f", {1}, 0}, W::greater, 1);
  }
  {
    using E = EpsilonTransition<int>;
    const EpsilonLess<CountingOrder> order{leaf};
    expectComparison(order, c, E{1, 2}, E{1, 2}, W::equivalent, 2);
    expectComparison(order, c, E{0, 9}, E{1, 0}, W::less, 1);
  }
  {
    const util::ListLess<CountingOrder> order{leaf};
    expectComparison(order, c, std::vector<int>{1, 2, 3}, std::vector<int>{1, 2, 3}, W::equivalent, 3);
    expectComparison(order, c, std::vector<int>{1, 2}, std::vector<int>{1, 2, 0}, W::less, 2);
    expectComparison(order, c, std::vector<int>{1, 3}, std::vector<int>{1, 2, 0}, W::greater, 2);
  }
  {
    // Nesting does not multiply the work: tagged pairs of tagged states.
    using Inner = TaggedState<int, int>;
    using S = TaggedState<PairState<int, Inner>, int>;
    using InnerLess = TaggedStateLess<CountingOrder, CountingOrder>;
    const TaggedStateLess<PairStateLess<CountingOrder, InnerLess>, CountingOrder> order{{leaf, {leaf, leaf}}, leaf};
    const S a = S::Left({1, Inner::Right(2)});
    expectComparison(order, c, a, a, W::equivalent, 2);
    expectComparison(order, c, a, S::Left({1, Inner::Left(7)}), W::greater, 1);
  }
  {
    // Transitions over pattern states: one leaf comparison per pattern node.
    using T = Transition<std::string, P>;
    const TransitionLess<CountingOrder, PatternLess<CountingOrder, CountingOrder>> order{leaf, {leaf, leaf}};
    const T t{"f", {chain(60, pv("s")), comb(60)}, chain(60, pf("a"))};
    const long n = static_cast<long>(nodes(t.args[0]) + nodes(t.args[1]) + nodes(t.target));
    expectComparison(order, c, t, t, W::equivalent, 1 + n);
  }
}

}  // namespace
}  // namespace tarn::ta
