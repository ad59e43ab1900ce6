// Tuple symbols over the decision's symbols are held as packed keys; they
// must read, write and order exactly as lists of optional symbols do.
#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "RRn/Lift-inl.hpp"
#include "RRn/Type.hpp"
#include "TA/Normalize-inl.hpp"
#include "Util/DecisionSymbol.hpp"

namespace {

using tarn::util::DecisionSymbol;
using TS = tarn::rrn::TupleSymbol<DecisionSymbol>;
using Entry = std::optional<DecisionSymbol>;
using Entries = std::vector<Entry>;

// A symbol without a packed key, ordered backwards.
struct Backwards {
  DecisionSymbol f;
  // Swapping the operands reverses the order, while the defaulted equality still compares the same
  // codes, so two values are equivalent under this order exactly when they are equal.
  friend std::weak_ordering operator<=>(const Backwards& a, const Backwards& b) { return b.f <=> a.f; }
  friend bool operator==(const Backwards&, const Backwards&) = default;
};
using BackwardsTuple = tarn::rrn::TupleSymbol<Backwards>;

// Tuples of symbols without a packed key also compile, as BackwardsTuple shows, so without this
// check the tests below could run without touching packed keys at all.
static_assert(tarn::rrn::PackedSymbol<DecisionSymbol>);

// Reads through the tuple's iterators into a plain vector, so expectations rest on the entries
// read back and not on the tuple's own comparison.
Entries entries(const TS& t) { return Entries(t.begin(), t.end()); }

// Appends one entry at a time, so each tuple passes through every smaller size on its way to its
// final one.
TS packed(const Entries& xs) {
  TS t;
  for (const auto& x : xs) t.push_back(x);
  return t;
}

// Fresh constants, program symbols and absent entries, including the extremes
// of both kinds of code.
Entries randomEntries(std::mt19937& rng) {
  // The last two entries set the code directly: a negative one and the largest 64-bit value. A key
  // that lost the sign or wrapped at the top would read back or order wrongly.
  static const std::vector<Entry> pool = {
      std::nullopt,
      DecisionSymbol::freshConstant(0),
      DecisionSymbol::freshConstant(1),
      DecisionSymbol::freshConstant(DecisionSymbol::kProgram - 1),
      DecisionSymbol::programSymbol(0),
      DecisionSymbol::programSymbol(1),
      DecisionSymbol::programSymbol(7),
      DecisionSymbol{-5},
      DecisionSymbol{std::numeric_limits<std::int64_t>::max()},
  };
  // Both bounds of the distribution are inclusive, so lengths run from 0 to 6 and the empty tuple
  // occurs too; the index below needs size() - 1 for the same reason.
  Entries xs(std::uniform_int_distribution<std::size_t>(0, 6)(rng));
  for (auto& x : xs) x = pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(rng)];
  return xs;
}

// The reference order: the first differing entry decides, and a proper prefix comes before the
// longer list. So {} precedes {absent}, which precedes {absent, absent}.
std::weak_ordering listOrder(const Entries& a, const Entries& b) {
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end(),
                                                [](const Entry& x, const Entry& y) -> std::weak_ordering {
                                                  // Must come before the codes are read, since either
                                                  // side may be empty. Two absent entries compare
                                                  // equal, and an absent one precedes any symbol, even
                                                  // one with a negative code.
                                                  if (!x || !y) return x.has_value() <=> y.has_value();
                                                  return x->code <=> y->code;
                                                });
}

TEST(PackedTupleSymbol, ReadsBackWhatWasWrittenAtEverySize) {
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    const Entries xs = randomEntries(rng);
    const TS t = packed(xs);
    ASSERT_EQ(t.size(), xs.size());
    EXPECT_EQ(entries(t), xs);
    for (std::size_t j = 0; j < xs.size(); ++j) EXPECT_EQ(t[j], xs[j]);
    TS copy = t;
    EXPECT_EQ(entries(copy), xs);
    TS moved = std::move(copy);
    EXPECT_EQ(entries(moved), xs);
    // The target starts with unrelated contents, often of another length, so assignment has to
    // replace old entries and not just fill an empty tuple.
    TS assigned = packed(randomEntries(rng));
    assigned = t;
    EXPECT_EQ(entries(assigned), xs);
    // Refilled before the move, because the target already equals xs after the copy assignment and
    // a move that did nothing would otherwise pass.
    assigned = packed(randomEntries(rng));
    assigned = std::move(moved);
    EXPECT_EQ(entries(assigned), xs);
  }
}

TEST(PackedTupleSymbol, OrdersAsListsOfOptionalSymbolsUnderEveryOrder) {
  std::mt19937 rng(11);
  std::vector<Entries> lists;
  for (int i = 0; i < 200; ++i) lists.push_back(randomEntries(rng));
  // Random lengths may never give 0, so the empty list is added explicitly. The loops then cover
  // all ordered pairs, including each list with itself, which exercises the equal case.
  lists.push_back({});
  for (const auto& a : lists) {
    for (const auto& b : lists) {
      const TS x = packed(a), y = packed(b);
      const std::weak_ordering want = listOrder(a, b);
      EXPECT_EQ(std::weak_ordering(x <=> y), want);
      EXPECT_EQ(x == y, want == 0);
      // Tuples of symbols without a packed key, here ordered backwards, go
      // entry by entry through the symbols' order.
      const Entries ra(a.begin(), a.end()), rb(b.begin(), b.end());
      // Maps code c to -c - 1, which reverses the order of codes: 0 becomes -1, -5 becomes 4, and
      // the largest value becomes the smallest without overflow. The smallest value itself would
      // overflow, but the pool doesn't hold it.
      auto reversed = [](const Entries& v) {
        Entries out;
        for (const auto& e : v) out.push_back(e ? Entry(DecisionSymbol{-e->code - 1}) : std::nullopt);
        return out;
      };
      auto backwards = [](const Entries& v) {
        BackwardsTuple out;
        for (const auto& e : v) out.push_back(e ? std::optional<Backwards>(Backwards{*e}) : std::nullopt);
        return out;
      };
      // Absent entries and prefixes still come first here, so the result is not simply the
      // opposite of want: {absent} precedes {symbol} in both orders.
      EXPECT_EQ(backwards(ra) <=> backwards(rb), listOrder(reversed(ra), reversed(rb)));
      EXPECT_EQ(backwards(ra) == backwards(rb), want == 0);
    }
  }
}

TEST(PackedTupleSymbol, EditsInPlace) {
  const Entry f = DecisionSymbol::programSymbol(2), c = DecisionSymbol::freshConstant(3);
  TS t(5);
  EXPECT_EQ(entries(t), Entries(5, std::nullopt));
  t[1] = f;
  // The assignment must copy the entry's value, not tie the two positions together: clearing t[1]
  // on the next line has to leave f in t[4].
  t[4] = t[1];
  t[1] = std::nullopt;
  EXPECT_EQ(entries(t), (Entries{std::nullopt, std::nullopt, std::nullopt, std::nullopt, f}));
  EXPECT_TRUE(t[4]);
  EXPECT_EQ(*t[4], *f);

  TS u{f, c};
  u.resize(4);
  EXPECT_EQ(entries(u), (Entries{f, c, std::nullopt, std::nullopt}));
  // Appending a symbol to itself, past the entries held in place.
  u.insert(u.end(), u.begin(), u.end());
  EXPECT_EQ(entries(u), (Entries{f, c, std::nullopt, std::nullopt, f, c, std::nullopt, std::nullopt}));
  // The source range is the last two entries of t, absent and f, which land after the first entry
  // of u and take it from 8 entries to 10.
  u.insert(u.begin() + 1, t.begin() + 3, t.end());
  EXPECT_EQ(entries(u), (Entries{f, std::nullopt, f, c, std::nullopt, std::nullopt, f, c, std::nullopt, std::nullopt}));
  const Entries plain = {c, std::nullopt};
  // Here the range comes from a plain vector of optionals instead of another tuple; 10 entries
  // plus 2 give 12.
  u.insert(u.begin(), plain.begin(), plain.end());
  EXPECT_EQ(entries(u).size(), 12u);
  EXPECT_EQ(entries(u)[0], c);
  EXPECT_EQ(entries(u)[1], std::nullopt);
  EXPECT_EQ(entries(u)[2], f);
}

TEST(PackedTupleSymbol, TheProductOfRelationsConcatenatesAndPadsTracks) {
  using R = tarn::rrn::RRn<DecisionSymbol, int, int>;
  const Entry a = DecisionSymbol::programSymbol(0), g = DecisionSymbol::programSymbol(1);
  R r1{2, {}, {{0}, {{TS{a, std::nullopt}, {}, 0}, {TS{g, g}, {0, 0}, 0}}, {}}};
  R r2{2, {}, {{1}, {{TS{std::nullopt, a}, {}, 1}}, {}}};
  const auto p = tarn::rrn::prod(r1, r2);
  std::vector<Entries> syms;
  for (const auto& t : p.ta.trans) syms.push_back(entries(t.symbol));
  const Entry n = std::nullopt;
  // First come the two transitions of r1 padded on the right, then the one of r2 padded on the
  // left, then each of r1 joined with that of r2: 2 + 1 + 2 = 5. The vectors are compared in
  // order, so the order in which prod emits transitions matters too.
  EXPECT_EQ(syms, (std::vector<Entries>{{a, n, n, n}, {g, g, n, n}, {n, n, n, a}, {a, n, n, a}, {g, g, n, a}}));
}

}  // namespace

namespace {

using tarn::util::DecisionSymbol;
using TS2 = tarn::rrn::TupleSymbol<DecisionSymbol>;
using Tr = tarn::ta::Transition<TS2, tarn::ta::StateId>;

// The entry-wise order on transitions, written out: symbol entries (absent
// first, a proper prefix first), then arguments, then target.
bool plainLess(const Tr& a, const Tr& b) {
  std::vector<std::optional<DecisionSymbol>> x(a.symbol.begin(), a.symbol.end()), y(b.symbol.begin(), b.symbol.end());
  // Two absent entries are not less than each other either way, as the strict weak ordering that
  // std::sort relies on requires.
  const auto entryLess = [](const auto& p, const auto& q) { return !p ? q.has_value() : q && p->code < q->code; };
  if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), entryLess)) return true;
  // Comparing in the other direction separates greater from equal; only equal symbols go on to the
  // arguments and the target.
  if (std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), entryLess)) return false;
  const std::vector<tarn::ta::StateId> p(a.args.begin(), a.args.end()), q(b.args.begin(), b.args.end());
  if (p != q) return p < q;
  return a.target < b.target;
}

TEST(PackedTupleSymbol, TransitionsSortAsByTheirEntries) {
  std::mt19937 rng(13);
  const std::vector<std::optional<DecisionSymbol>> pool = {
      std::nullopt,
      DecisionSymbol::freshConstant(0),
      DecisionSymbol::programSymbol(0),
      DecisionSymbol::programSymbol(1),
      DecisionSymbol{std::numeric_limits<std::int64_t>::max()},
      DecisionSymbol{std::numeric_limits<std::int64_t>::max() - 1}};
  // Draws from 0 to n - 1. n must be positive, since 0 would wrap around to the largest size.
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 200; ++round) {
    std::vector<Tr> ts;
    // Gives 0 to 39 transitions, so empty and one-element lists are sorted as well.
    const std::size_t n = pick(40);
    for (std::size_t i = 0; i < n; ++i) {
      Tr t;
      for (std::size_t k = pick(4); k > 0; --k) t.symbol.push_back(pool[pick(pool.size())]);
      // Few arguments over only three states make repeated transitions likely, which gives the
      // removal of duplicates something to do.
      for (std::size_t k = pick(3); k > 0; --k) t.args.push_back(static_cast<tarn::ta::StateId>(pick(3)));
      t.target = static_cast<tarn::ta::StateId>(pick(3));
      ts.push_back(t);
    }
    std::vector<Tr> want = ts;
    std::sort(want.begin(), want.end(), plainLess);
    // std::unique drops only adjacent repeats, so it relies on the sort just before it.
    want.erase(std::unique(want.begin(), want.end()), want.end());
    tarn::util::sortUnique(ts);
    EXPECT_EQ(ts, want);
  }
}

// Long lists, which sortUniqueTransitions sorts by digits: the symbols ranked
// through their keys, entries absent and present, tuples of every length.
TEST(PackedTupleSymbol, TransitionsSortedByDigitsAsByTheirEntries) {
  std::mt19937 rng(17);
  const std::vector<std::optional<DecisionSymbol>> pool = {
      std::nullopt, DecisionSymbol::freshConstant(0), DecisionSymbol::programSymbol(0),
      DecisionSymbol::programSymbol(1), DecisionSymbol{std::numeric_limits<std::int64_t>::max()}};
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 40; ++round) {
    std::vector<Tr> ts;
    const std::size_t n = 64 + pick(400);
    // Between 1 and 60 states. With a single state, all arguments and targets are 0, and only the
    // symbols and the number of arguments can tell transitions apart.
    const std::size_t states = 1 + pick(60);
    for (std::size_t i = 0; i < n; ++i) {
      Tr t;
      for (std::size_t k = pick(5); k > 0; --k) t.symbol.push_back(pool[pick(pool.size())]);
      for (std::size_t k = pick(4); k > 0; --k) t.args.push_back(static_cast<tarn::ta::StateId>(pick(states)));
      t.target = static_cast<tarn::ta::StateId>(pick(states));
      ts.push_back(t);
    }
    std::vector<Tr> want = ts;
    std::sort(want.begin(), want.end(), plainLess);
    want.erase(std::unique(want.begin(), want.end()), want.end());
    tarn::ta::sortUniqueTransitions(ts);
    EXPECT_EQ(ts, want);
  }
}

}  // namespace
