// The pattern order and the orders of composite states: their results, and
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

using counting::expectComparison;
using counting::OrderCounts;
using Name = counting::Counted<std::string>;
using Num = counting::Counted<int>;
using P = SortedTerm<Name, Name>;

P pv(const std::string& s) { return P::Var(s); }
P pf(const std::string& g, std::vector<P> args = {}) { return P::Fun(g, std::move(args)); }

// Names ordered backwards: a type's own order decides, whatever it is.
struct Backwards {
  std::string v;
  Backwards() = default;
  Backwards(const char* s) : v(s) {}
  friend std::weak_ordering operator<=>(const Backwards& a, const Backwards& b) {
    return std::weak_ordering(b.v <=> a.v);
  }
  friend bool operator==(const Backwards&, const Backwards&) = default;
};
using R = util::Term<Backwards, Backwards>;

// The same pattern over backwards names.
R backwards(const P& p) {
  if (p.isVar()) return R::Var(p.var().v.c_str());
  std::vector<R> args;
  for (const P& a : p.args()) args.push_back(backwards(a));
  return R::Fun(p.symbol().v.c_str(), std::move(args));
}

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
    expectComparison(p, q, std::weak_ordering::equivalent, n);
    // Leaves with a bare less-than are asked at most twice.
    using L = util::Term<counting::LessOnly<std::string>, counting::LessOnly<std::string>>;
    const auto bare = [](const auto& self, const P& x) -> L {
      if (x.isVar()) return L::Var(x.var().v);
      std::vector<L> args;
      for (const P& a : x.args()) args.push_back(self(self, a));
      return L::Fun(x.symbol().v, std::move(args));
    };
    const L lp = bare(bare, p), lq = bare(bare, q);
    OrderCounts d;
    counting::activeCounts = &d;
    const bool less = lp < lq;
    counting::activeCounts = nullptr;
    EXPECT_FALSE(less);
    EXPECT_EQ(d.lessCalls, 2 * n);
  }
}

TEST(PatternOrder, VariablesFirstThenSymbolsThenArgumentsUnderTheNamesOrder) {
  struct Case {
    P a;
    P b;
    std::weak_ordering natural;    // names in their order
    std::weak_ordering backwards;  // names ordered backwards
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
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(name(c.a <=> c.b), name(c.natural));
    EXPECT_EQ(name(c.b <=> c.a), name(0 <=> c.natural));
    EXPECT_EQ(c.a < c.b, c.natural < 0);
    const R ra = backwards(c.a), rb = backwards(c.b);
    EXPECT_EQ(name(ra <=> rb), name(c.backwards));
    EXPECT_EQ((rb < ra), (c.backwards > 0));
    EXPECT_EQ((ra == rb), (c.backwards == 0));
  }
}

TEST(CompositeStateOrders, EachComponentIsComparedOnceInOrder) {
  using W = std::weak_ordering;
  {
    using S = TaggedState<Num, Num>;
    expectComparison(S::Left(3), S::Left(3), W::equivalent, 1);
    expectComparison(S::Right(3), S::Right(2), W::greater, 1);
    expectComparison(S::Left(9), S::Right(0), W::less, 0);
  }
  {
    using S = PairState<Num, Num>;
    expectComparison(S{1, 2}, S{1, 2}, W::equivalent, 2);
    expectComparison(S{1, 2}, S{1, 3}, W::less, 2);
    expectComparison(S{2, 0}, S{1, 5}, W::greater, 1);
  }
  {
    using S = SubsetPair<Num>;
    expectComparison(S{1, {1, 2}}, S{1, {1, 2}}, W::equivalent, 1);
    expectComparison(S{1, {1}}, S{1, {1, 2}}, W::less, 1);
    expectComparison(S{1, {}}, S{0, {1, 2}}, W::greater, 1);
  }
  {
    using T = Transition<Name, Num>;
    expectComparison(T{"f", {1, 2}, 3}, T{"f", {1, 2}, 3}, W::equivalent, 4);
    expectComparison(T{"f", {1}, 3}, T{"f", {1, 2}, 0}, W::less, 2);
    expectComparison(T{"f", {1, 2}, 4}, T{"f", {1, 2}, 3}, W::greater, 4);
    expectComparison(T{"g", {}, 0}, T{"f", {1}, 0}, W::greater, 1);
  }
  {
    using E = EpsilonTransition<Num>;
    expectComparison(E{1, 2}, E{1, 2}, W::equivalent, 2);
    expectComparison(E{0, 9}, E{1, 0}, W::less, 1);
  }
  {
    using L = StateList<Num>;
    expectComparison(L{1, 2, 3}, L{1, 2, 3}, W::equivalent, 3);
    expectComparison(L{1, 2}, L{1, 2, 0}, W::less, 2);
    expectComparison(L{1, 3}, L{1, 2, 0}, W::greater, 2);
  }
  {
    // Nesting does not multiply the work: tagged pairs of tagged states.
    using Inner = TaggedState<Num, Num>;
    using S = TaggedState<PairState<Num, Inner>, Num>;
    const S a = S::Left({1, Inner::Right(2)});
    expectComparison(a, a, W::equivalent, 2);
    expectComparison(a, S::Left({1, Inner::Left(7)}), W::greater, 1);
  }
  {
    // Transitions over pattern states: one leaf comparison per pattern node.
    using T = Transition<Name, P>;
    const T t{"f", {chain(60, pv("s")), comb(60)}, chain(60, pf("a"))};
    const long n = static_cast<long>(nodes(t.args[0]) + nodes(t.args[1]) + nodes(t.target));
    expectComparison(t, t, W::equivalent, 1 + n);
  }
}

}  // namespace
}  // namespace tarn::ta
