/*
 * Checks minimisation of tree automata, which merges states into blocks and names each block by
 * its position. The table compares whole results, numbers included, so it fixes the order in which
 * blocks are split as well as which states merge. Other tests cover the order of symbols, the stop
 * on certain negative states and, on random automata, that the accepted terms stay the same.
 * Inputs need not be deterministic and may have epsilon transitions.
 */
#include "TA/Minimize-inl.hpp"

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConstructionFixtures.hpp"
#include "Util/Error.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;

// The lists of expected are compared in order, so a result that differs by a mere renaming of
// states fails.
struct MinimizeCase {
  std::string name;
  IntTA input;
  IntTA expected;
};

class MinimizeVectors : public ::testing::TestWithParam<MinimizeCase> {};

TEST_P(MinimizeVectors, GivesTheBlockPositions) {
  const auto& c = GetParam();
  const IntTA out = minimize(c.input);
  EXPECT_EQ(out.finals, c.expected.finals);
  EXPECT_EQ(out.trans, c.expected.trans);
  EXPECT_EQ(out.eps, c.expected.eps);
}

// 1 and 2 both go to 3 under g, yet the expected result keeps them apart because a leads to one
// and b to the other.
const IntTA deterministic{{3}, {tr("a", {}, 1), tr("b", {}, 2), tr("g", {1}, 3), tr("g", {2}, 3)}, {}};
// 1 and 2 merge, and so do 3 and 4, but 5 and 6 stay apart: their arguments (1, 3) and (2, 4) are
// compared as states, not as blocks.
const IntTA stateByState{
    {5, 6},
    {tr("a", {}, 1), tr("a", {}, 2), tr("b", {}, 3), tr("b", {}, 4), tr("f", {1, 3}, 5), tr("f", {2, 4}, 6)},
    {}};
// After renaming, both final states are reached from the same arguments (3, 4). A second run can
// therefore merge them, which the NotIdempotent case shows.
const IntTA stateByStateResult{{1, 2}, {tr("a", {}, 3), tr("b", {}, 4), tr("f", {3, 4}, 1), tr("f", {3, 4}, 2)}, {}};

// Positions count from 1 and the final block comes first, even when empty: without finals, state 0
// becomes 2. In Merge the final state 3 becomes 1, and 1 and 2 together become 2. An epsilon
// transition inside one block stays as a loop, here 2 to 2.
INSTANTIATE_TEST_SUITE_P(
    Minimize, MinimizeVectors,
    ::testing::Values(
        MinimizeCase{"Empty", {}, {}},
        MinimizeCase{"NoFinalsKeepsTheEmptyFinalBlock", {{}, {tr("a", {}, 0)}, {}}, {{}, {tr("a", {}, 2)}, {}}},
        MinimizeCase{"Deterministic",
                     deterministic,
                     {{1}, {tr("a", {}, 2), tr("b", {}, 3), tr("g", {2}, 1), tr("g", {3}, 1)}, {}}},
        MinimizeCase{"Merge",
                     {{3}, {tr("a", {}, 1), tr("a", {}, 2), tr("g", {1}, 3), tr("g", {2}, 3)}, {}},
                     {{1}, {tr("a", {}, 2), tr("g", {2}, 1)}, {}}},
        MinimizeCase{"OtherArgumentsStateByState", stateByState, stateByStateResult},
        MinimizeCase{
            "NotIdempotent", stateByStateResult, {{1}, {tr("a", {}, 2), tr("b", {}, 3), tr("f", {2, 3}, 1)}, {}}},
        MinimizeCase{"Epsilon", {{1}, {tr("a", {}, 0)}, {ep(0, 1)}}, {{1}, {tr("a", {}, 2)}, {ep(2, 1)}}},
        MinimizeCase{"EpsilonInsideOneBlock",
                     {{2}, {tr("a", {}, 0), tr("a", {}, 1), tr("g", {1}, 2)}, {ep(0, 1)}},
                     {{1}, {tr("a", {}, 2), tr("g", {2}, 1)}, {ep(2, 2)}}}),
    [](const auto& info) { return info.param.name; });

// The entries are taken in the symbols' order, not in the order of the
// states: here b's target has the lower number, a's splits first.
TEST(Minimize, SymbolOrderDecidesTheFirstSplit) {
  // State 2, the target of a, keeps position 2, and state 1, the target of b, becomes 3. Going by
  // state numbers would swap them.
  const IntTA input{{3}, {tr("b", {}, 1), tr("a", {}, 2), tr("g", {1}, 3), tr("g", {2}, 3)}, {}};
  const IntTA out = minimize(input);
  EXPECT_EQ(out.finals, (std::vector<StateId>{1}));
  EXPECT_EQ(out.trans, (std::vector<Transition<std::string, StateId>>{tr("a", {}, 2), tr("b", {}, 3), tr("g", {2}, 1),
                                                                      tr("g", {3}, 1)}));
}

TEST(Minimize, NegativeStatesBelowThePlaceholderStop) {
  // Returns the message, or a fixed text when nothing is thrown, so one comparison shows both that
  // the call stopped and at which place.
  const auto message = [](const IntTA& a) {
    try {
      minimize(a);
    } catch (const util::FatalError& e) {
      return std::string(e.what());
    }
    return std::string("no stop");
  };
  // The same state -2 gives different messages as an argument and as a final state.
  EXPECT_EQ(message(IntTA{{}, {tr("g", {-2}, 0)}, {}}), "src/TA/Minimize:111:25-55|[ptp]");
  EXPECT_EQ(message(IntTA{{-2}, {tr("a", {}, 0)}, {}}), "src/TA/Minimize:81:42-55|lambda");
}

// The result accepts the same terms, with or without epsilon transitions,
// and never has more states than the input.
TEST(Minimize, RandomAutomataKeepTheirLanguage) {
  std::mt19937 rng(5);
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const auto terms = testing::termsUpTo(sig, 2);
  int merged = 0;
  for (int round = 0; round < 80; ++round) {
    const IntTA a = testing::randomTA(rng, sig, 5, 9, round % 2 ? 2 : 0);
    const IntTA out = minimize(a);
    for (const auto& t : terms) ASSERT_EQ(testing::accepts(out, t), testing::accepts(a, t)) << round;
    EXPECT_LE(stateSet(out).size(), stateSet(a).size());
    // Counts the rounds in which states were saved; without the bound after the loop, a
    // minimisation that returned its input unchanged would pass.
    merged += static_cast<int>(stateSet(out).size() < stateSet(a).size());
  }
  EXPECT_GT(merged, 5);
}

}  // namespace
}  // namespace tarn::ta
