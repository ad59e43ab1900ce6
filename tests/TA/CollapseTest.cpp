/*
 * Tests the merging of states that lie on a common epsilon cycle. Fixed cases pin the exact
 * output, including the new state numbers and the order of the transitions. Further tests take the
 * numbering and the search for the largest state on their own, and random automata are checked
 * against the brute-force reference for language and classes.
 */
#include "TA/Collapse-inl.hpp"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConstructionFixtures.hpp"
#include "Util/Error.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;

struct CollapseCase {
  std::string name;
  IntTA input;
  IntTA expected;
};

class CollapseVectors : public ::testing::TestWithParam<CollapseCase> {};

// The parts are compared as sequences, so order and repeats count as well as content.
TEST_P(CollapseVectors, GivesTheNumberedComponents) {
  const auto& c = GetParam();
  const IntTA out = collapseEpsilonCycles(c.input);
  EXPECT_EQ(out.finals, c.expected.finals);
  EXPECT_EQ(out.trans, c.expected.trans);
  EXPECT_EQ(out.eps, c.expected.eps);
}

// In ThreeComponents the classes of 0 to 4 are 3, 3, 2, 1, 0: g(3) -> 4 becomes g(1) -> 0, and
// both transitions of the cycle become the one loop 3 -> 3. The row after it lists the same input
// in another order with a repeat and must give the same result. In GapNumbersAreVertices the
// unused 1 to 4 take up numbers too, so 0 becomes 5.
INSTANTIATE_TEST_SUITE_P(
    Collapse, CollapseVectors,
    ::testing::Values(
        // Without epsilon transitions nothing is sorted or renumbered.
        CollapseCase{"NoEpsilons",
                     {{2, 0, 2}, {tr("g", {3}, 0), tr("a", {}, 3), tr("a", {}, 3)}, {}},
                     {{2, 0, 2}, {tr("g", {3}, 0), tr("a", {}, 3), tr("a", {}, 3)}, {}}},
        CollapseCase{
            "OneEpsilonSwapsNumbers", {{1}, {tr("a", {}, 0)}, {ep(0, 1)}}, {{0}, {tr("a", {}, 1)}, {ep(1, 0)}}},
        CollapseCase{"CycleMerges", {{0}, {tr("a", {}, 1)}, {ep(0, 1), ep(1, 0)}}, {{0}, {tr("a", {}, 0)}, {ep(0, 0)}}},
        CollapseCase{"SelfLoop", {{0}, {tr("a", {}, 1)}, {ep(1, 1)}}, {{1}, {tr("a", {}, 0)}, {ep(0, 0)}}},
        CollapseCase{
            "GapNumbersAreVertices", {{0, 5}, {tr("a", {}, 0)}, {ep(0, 5)}}, {{0, 5}, {tr("a", {}, 5)}, {ep(5, 0)}}},
        CollapseCase{"ThreeComponents",
                     {{4}, {tr("a", {}, 0), tr("g", {3}, 4)}, {ep(0, 1), ep(1, 0), ep(2, 3)}},
                     {{0}, {tr("a", {}, 3), tr("g", {1}, 0)}, {ep(2, 1), ep(3, 3)}}},
        CollapseCase{"ThreeComponentsOtherOrderAndRepeats",
                     {{4}, {tr("g", {3}, 4), tr("a", {}, 0)}, {ep(2, 3), ep(1, 0), ep(2, 3), ep(0, 1)}},
                     {{0}, {tr("a", {}, 3), tr("g", {1}, 0)}, {ep(2, 1), ep(3, 3)}}},
        CollapseCase{"Chain", {{2}, {}, {ep(0, 1), ep(1, 2)}}, {{0}, {}, {ep(1, 0), ep(2, 1)}}},
        // Merged transitions and finals appear once.
        CollapseCase{"MergedDuplicatesOnce",
                     {{0, 1}, {tr("a", {}, 0), tr("a", {}, 1)}, {ep(0, 1), ep(1, 0)}},
                     {{0}, {tr("a", {}, 0)}, {ep(0, 0)}}}),
    [](const auto& info) { return info.param.name; });

// Classes are numbered from the state that finishes last: in the first example 4 gets 0, 3 gets 1,
// 2 gets 2, and 0 gets 3 together with 1. The first argument is the largest state, so 4 means five
// entries.
TEST(Collapse, EpsilonClassesFollowTheFinishingOrder) {
  // First pass finishes 1, 0, 2, 3, 4.
  EXPECT_EQ(epsilonClasses(4, {ep(0, 1), ep(1, 0), ep(2, 3)}), (std::vector<StateId>{3, 3, 2, 1, 0}));
  // From 0 the predecessors are entered in descending order: 2 finishes
  // before 1 (ascending order would give {0, 2, 1}).
  EXPECT_EQ(epsilonClasses(2, {ep(1, 0), ep(2, 0)}), (std::vector<StateId>{0, 1, 2}));
  EXPECT_EQ(epsilonClasses(-1, {}), std::vector<StateId>{});
}

// The second argument is a lower bound for the result, which an empty list returns as it is.
TEST(Collapse, MaxStateId) {
  EXPECT_EQ(maxStateId({}, -1), -1);
  EXPECT_EQ(maxStateId({3, 7, 2}, -1), 7);
  EXPECT_EQ(maxStateId({3}, 9), 9);
}

// The negative state is only among the finals, so looking at the ends of the epsilon transitions
// would not find it.
TEST(Collapse, NegativeStateStops) {
  const IntTA a{{-2}, {}, {ep(0, 1)}};
  EXPECT_THROW(collapseEpsilonCycles(a), util::FatalError);
}

// The collapse keeps the language, merges exactly the states that reach each
// other, and leaves only epsilon transitions that lead downwards.
TEST(Collapse, RandomAutomataKeepTheirLanguage) {
  std::mt19937 rng(7);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  // These are 74 terms: 2 constants, f over the 8 terms of height at most 1, and g over their 64
  // pairs.
  const auto terms = testing::termsUpTo(sig, 2);
  for (int round = 0; round < 60; ++round) {
    const IntTA a = testing::randomTA(rng, sig, 5, 8, 5);
    const IntTA out = collapseEpsilonCycles(a);
    // Equality is allowed because a merged cycle leaves a loop on its class.
    for (const auto& e : out.eps) EXPECT_TRUE(e.target <= e.source);
    const auto cls = epsilonClasses(maxStateId(states(a), -1), a.eps);
    for (StateId p = 0; p < static_cast<StateId>(cls.size()); ++p)
      for (StateId q = 0; q < static_cast<StateId>(cls.size()); ++q) {
        const auto fromP = testing::epsilonClosure(std::set<StateId>{p}, a.eps);
        const auto fromQ = testing::epsilonClosure(std::set<StateId>{q}, a.eps);
        // Each closure contains its own start, so p equal to q holds on both sides, as it must.
        EXPECT_EQ(cls[p] == cls[q], fromP.count(q) && fromQ.count(p));
      }
    // Stops at the first term on which the two automata differ and prints the round.
    for (const auto& t : terms) ASSERT_EQ(testing::accepts(out, t), testing::accepts(a, t)) << round;
  }
}

}  // namespace
}  // namespace tarn::ta
