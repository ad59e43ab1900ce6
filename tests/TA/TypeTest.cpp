/*
 * Pins down the basic operations on automaton values: listing states, printing, mapping symbols
 * and states, and ordering transitions. Results are compared as full lists, so order and repeats
 * matter, except where the set variants are checked. The order is tested with numeric states and
 * again with a state type that sorts backwards, to show that transitions rely on the order of
 * their states.
 */
#include "TA/Type.hpp"

#include <gtest/gtest.h>

#include <compare>
#include <ostream>
#include <string>

#include "TA/Print.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;
using Tr = Transition<std::string, StateId>;

// finals [2]; a[] -> 0; f[0,1] -> 2; 0 -> 1
A example() { return A{{2}, {{"a", {}, 0}, {"f", {0, 1}, 2}}, {{0, 1}}}; }

TEST(TAType, StateListingsKeepEveryOccurrenceInListOrder) {
  const A a = example();
  // Finals come first (2), then each transition as target before arguments (0, then 2 0 1), then
  // each epsilon transition as source before target (0 1).
  EXPECT_EQ(states(a), (std::vector<StateId>{2, 0, 2, 0, 1, 0, 1}));
  // Sources are the arguments of f, 0 and 1, followed by the epsilon source 0. State 2 is neither,
  // so it is missing from the source set below.
  EXPECT_EQ(sourceStates(a), (std::vector<StateId>{0, 1, 0}));
  EXPECT_EQ(targetStates(a), (std::vector<StateId>{0, 2, 1}));
  const auto all = stateSet(a), sources = sourceStateSet(a);
  EXPECT_EQ(std::vector<StateId>(all.begin(), all.end()), (std::vector<StateId>{0, 1, 2}));
  EXPECT_EQ(std::vector<StateId>(sources.begin(), sources.end()), (std::vector<StateId>{0, 1}));
}

TEST(TAType, FinalOnlyStateIsListedByStatesAlone) {
  const A a{{7}, {{"a", {}, 0}}, {}};
  EXPECT_EQ(states(a), (std::vector<StateId>{7, 0}));
  EXPECT_TRUE(sourceStates(a).empty());
  EXPECT_EQ(targetStates(a), (std::vector<StateId>{0}));
}

TEST(TAType, ShowTAPrintsOneLinePerTransition) {
  EXPECT_EQ(show(example()),
            "TA {finals = [2], trans/eps =\n"
            "  a[] -> 0\n"
            "  f[0,1] -> 2\n"
            "  0 -> 1\n"
            "}");
  // With nothing to list, the line break before the closing brace remains.
  EXPECT_EQ(show(emptyTA<std::string, StateId>()), "TA {finals = [], trans/eps =\n}");
}

TEST(TAType, MapTAKeepsLengthsWhenImagesCollide) {
  // Both states map to q, so the finals, the two transitions and the epsilon transition, now a
  // loop on q, all collide; none is merged or dropped.
  const A a{{3, 4}, {{"a", {}, 0}, {"a", {}, 1}}, {{0, 1}}};
  const auto m = mapTA([](const std::string& f) { return f + "'"; }, [](StateId) { return std::string("q"); }, a);
  EXPECT_EQ(m.finals, (std::vector<std::string>{"q", "q"}));
  EXPECT_EQ(m.trans, (std::vector<Transition<std::string, std::string>>{{"a'", {}, "q"}, {"a'", {}, "q"}}));
  ASSERT_EQ(m.eps.size(), 1u);
  EXPECT_EQ(m.eps[0], (EpsilonTransition<std::string>{"q", "q"}));

  const auto same = mapTA([](const std::string& f) { return f; }, [](StateId q) { return q; }, example());
  EXPECT_EQ(same.finals, example().finals);
  EXPECT_EQ(same.trans, example().trans);
  EXPECT_EQ(same.eps, example().eps);
}

TEST(TAType, TransitionOrderIsSymbolThenArgumentsPrefixFirstThenTarget) {
  struct Case {
    Tr lo, hi;
  };
  // In the first four rows the smaller transition has the larger target, 9 against 0, so comparing
  // targets too early would fail.
  const Case cases[] = {
      {{"a", {5}, 9}, {"b", {}, 0}},      // symbol first
      {{"f", {}, 9}, {"f", {0}, 0}},      // nullary before any arguments
      {{"f", {1}, 9}, {"f", {1, 0}, 0}},  // proper prefix first
      {{"f", {0, 5}, 9}, {"f", {1}, 0}},  // first difference decides
      {{"f", {1}, 0}, {"f", {1}, 1}},     // then the target
  };
  for (const auto& c : cases) {
    EXPECT_LT(c.lo, c.hi) << ::testing::PrintToString(c.lo);
    EXPECT_FALSE(c.hi < c.lo);
    EXPECT_TRUE((c.lo <=> c.hi) < 0);
    EXPECT_TRUE((c.hi <=> c.lo) > 0);
  }
  // Epsilon transitions compare by source first: 0 -> 5 precedes 1 -> 0 despite its larger target.
  EXPECT_LT((EpsilonTransition<StateId>{0, 5}), (EpsilonTransition<StateId>{1, 0}));
  EXPECT_LT((EpsilonTransition<StateId>{1, 0}), (EpsilonTransition<StateId>{1, 2}));
}

// The order of transitions follows that of their states, whatever it is:
// under states ordered backwards [2] < [1], and a prefix is still first.
struct Down {
  StateId v;
  // The operands are swapped, so the larger v sorts first.
  friend std::weak_ordering operator<=>(const Down& a, const Down& b) { return b.v <=> a.v; }
  // A hand-written <=> does not supply ==, so equality is declared separately.
  friend bool operator==(const Down&, const Down&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Down& d) { return os << d.v; }
};

TEST(TAType, TransitionOrderFollowsTheStatesOrder) {
  using T = Transition<std::string, Down>;
  EXPECT_LT((T{"f", {Down{2}}, Down{0}}), (T{"f", {Down{1}}, Down{0}}));
  EXPECT_LT((T{"f", {Down{2}}, Down{0}}), (T{"f", {Down{2}, Down{9}}, Down{0}}));
  // The target follows the reversed order as well: 1 sorts before 0.
  EXPECT_LT((T{"f", {Down{2}}, Down{1}}), (T{"f", {Down{2}}, Down{0}}));
  EXPECT_EQ((T{"f", {Down{2}}, Down{1}}), (T{"f", {Down{2}}, Down{1}}));
}

}  // namespace
