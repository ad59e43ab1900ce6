/*
 * Checks the canonical form of an automaton: final states, transitions and epsilon transitions
 * each sorted and freed of duplicates. Small examples fix the order and show that neither a second
 * run nor the order of the input changes the result. The faster sort for transitions over integer
 * states is then held against the plain comparison sort, first on its own and then through
 * normalizeTA. The random lists come from fixed seeds and can be reproduced.
 */
#include "TA/Normalize-inl.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "TA/Print.hpp"
#include "Util/DecisionSymbol.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;
using Tr = Transition<std::string, StateId>;
using Ep = EpsilonTransition<StateId>;

// The input has a repeat in each of the three lists, so dropping duplicates is seen for each of
// them.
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
  // Transitions go by symbol, then by arguments, then by target. Argument lists compare entry by
  // entry and a shorter list comes before its extensions: (), (0, 5), (1), (1, 0). The two
  // transitions with f(1) are ordered by their targets 1 and 2.
  EXPECT_EQ(n.trans, (std::vector<Tr>{{"a", {7, 7}, 7},
                                      {"b", {}, 0},
                                      {"f", {}, 5},
                                      {"f", {0, 5}, 2},
                                      {"f", {1}, 1},
                                      {"f", {1}, 2},
                                      {"f", {1, 0}, 2}}));
  // The self-loop stays.
  EXPECT_EQ(n.eps, (std::vector<Ep>{{0, 1}, {0, 3}, {1, 0}, {2, 2}}));

  // Normalising a normal form must change nothing.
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

// The canonical form is that of the lists' contents: every order in which
// the lists come gives the same automaton.
TEST(NormalizeTA, DoesNotDependOnTheOrderOfTheLists) {
  // The repeated 3 and the repeated a(0) to 0 travel with the shuffles, so duplicates are met next
  // to each other as well as apart.
  A a{{1, 3, 2, 3}, {{"a", {0}, 0}, {"b", {}, 0}, {"a", {1}, 0}, {"a", {0}, 0}}, {{1, 0}, {0, 1}}};
  std::mt19937 rng(3);
  for (int i = 0; i < 20; ++i) {
    std::shuffle(a.finals.begin(), a.finals.end(), rng);
    std::shuffle(a.trans.begin(), a.trans.end(), rng);
    std::shuffle(a.eps.begin(), a.eps.end(), rng);
    const A n = normalizeTA(a);
    EXPECT_EQ(n.finals, (std::vector<StateId>{1, 2, 3}));
    EXPECT_EQ(n.trans, (std::vector<Tr>{{"a", {0}, 0}, {"a", {1}, 0}, {"b", {}, 0}}));
    EXPECT_EQ(n.eps, (std::vector<Ep>{{0, 1}, {1, 0}}));
  }
}

// The transitions over StateId sorted by their digits agree with sorting by
// comparisons, list for list, on random lists: short ones and long ones,
// states spanning little (the passes) and much (comparisons), negative
// states, argument lists of every length up to past the widest the passes
// take, many duplicates and lists already sorted.
template <class F, class MakeSymbol>
void checkAgainstComparisons(MakeSymbol&& symbol) {
  using T = Transition<F, StateId>;
  std::mt19937 rng(11);
  // n counts the draws; the list can grow longer, because a drawn transition may be added twice.
  // The values 63, 64 and 65 test lengths on both sides of 64.
  for (const std::size_t n : {0, 1, 2, 63, 64, 65, 300, 2000})
    for (const StateId lo : {StateId{-40}, StateId{0}, StateId{1000000}})
      for (const StateId span : {StateId{1}, StateId{7}, StateId{200}, StateId{100000}})
        for (const std::size_t widest : {0, 1, 3, 9}) {
          std::vector<T> ts;
          for (std::size_t k = 0; k < n; ++k) {
            // States lie from lo up to lo + span - 1, for example -40 to -34 for lo -40 and span
            // 7. With span 1 they are all equal, and just symbols and argument counts tell
            // transitions apart.
            T t{symbol(rng), {}, lo + static_cast<StateId>(rng() % static_cast<std::uint64_t>(span))};
            const std::size_t m = widest == 0 ? 0 : rng() % (widest + 1);
            for (std::size_t i = 0; i < m; ++i) t.args.push_back(lo + static_cast<StateId>(rng() % span));
            ts.push_back(t);
            // About one draw in four is repeated at once, which gives duplicates even where the
            // span is too wide for chance ones.
            if (rng() % 4 == 0) ts.push_back(t);
          }
          std::vector<T> expected = ts;
          tarn::util::sortUnique(expected);
          std::vector<T> got = ts;
          sortUniqueTransitions(got);
          // The lists are compared inside ASSERT_TRUE, so a failure prints the parameters instead
          // of thousands of transitions.
          ASSERT_TRUE(got == expected) << "n " << n << " lo " << lo << " span " << span << " widest " << widest;
          // The second call gets a list that is already sorted and free of duplicates and must
          // leave it as it is.
          sortUniqueTransitions(got);
          ASSERT_TRUE(got == expected);
        }
}

TEST(SortUniqueTransitions, AgreesWithSortingByComparisons) {
  checkAgainstComparisons<std::string>([](std::mt19937& rng) {
    // The names include the empty string and ab, which begins with a, so symbols of different
    // lengths have to be ordered too.
    static const std::string names[] = {"a", "b", "f", "g", "ab", ""};
    return names[rng() % 6];
  });
  // The two kinds of symbol share the numbers 0 to 2, so a sort that looked at the number alone
  // would mix them.
  checkAgainstComparisons<tarn::util::DecisionSymbol>([](std::mt19937& rng) {
    return rng() % 3 == 0 ? tarn::util::DecisionSymbol::freshConstant(rng() % 3)
                          : tarn::util::DecisionSymbol::programSymbol(rng() % 5);
  });
}

TEST(SortUniqueTransitions, NormalizeTAKeepsEveryListAsSortedByComparisons) {
  std::mt19937 rng(5);
  A a;
  // 500 draws from 30 states make repeated final states certain, as at most 30 can differ.
  for (int k = 0; k < 500; ++k) {
    Tr t{std::string(1, static_cast<char>('a' + rng() % 4)), {}, static_cast<StateId>(rng() % 30)};
    for (std::size_t i = rng() % 3; i > 0; --i) t.args.push_back(static_cast<StateId>(rng() % 30));
    a.trans.push_back(t);
    a.finals.push_back(static_cast<StateId>(rng() % 30));
    a.eps.push_back({static_cast<StateId>(rng() % 30), static_cast<StateId>(rng() % 30)});
  }
  const A n = normalizeTA(a);
  // The expected lists are sorted one by one with the general sort, so the result does not rest on
  // the sort under test.
  A expected = a;
  tarn::util::sortUnique(expected.finals);
  tarn::util::sortUnique(expected.trans);
  tarn::util::sortUnique(expected.eps);
  EXPECT_EQ(n.finals, expected.finals);
  EXPECT_EQ(n.trans, expected.trans);
  EXPECT_EQ(n.eps, expected.eps);
}

}  // namespace
