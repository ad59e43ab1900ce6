#include "TA/Quotient-inl.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BruteForce.hpp"
#include "ConstructionFixtures.hpp"
#include "TA/Reachability-inl.hpp"
#include "TA/Subset-inl.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;

struct QuotientCase {
  std::string name;
  IntTA input;
  IntTA expected;
};

class QuotientVectors : public ::testing::TestWithParam<QuotientCase> {};

TEST_P(QuotientVectors, MergesWhatNoTermOrContextTellsApart) {
  const auto& c = GetParam();
  const IntTA out = bisimulationQuotient(c.input);
  EXPECT_EQ(out.finals, c.expected.finals);
  EXPECT_EQ(out.trans, c.expected.trans);
  EXPECT_TRUE(out.eps.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotientVectors,
    ::testing::Values(
        // 1 and 2 accept a alone; 3 and 4 accept f(a) alone; blocks follow the
        // least member and only one of each pair of equal images stays.
        QuotientCase{"DownwardTwins",
                     {{3, 4}, {tr("a", {}, 1), tr("a", {}, 2), tr("f", {1}, 3), tr("f", {2}, 4)}, {}},
                     {{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}}},
        // 0 accepts a, 1 accepts b: different terms, the same contexts.
        QuotientCase{"UpwardTwins",
                     {{2}, {tr("a", {}, 0), tr("b", {}, 1), tr("f", {0}, 2), tr("f", {1}, 2)}, {}},
                     {{1}, {tr("a", {}, 0), tr("b", {}, 0), tr("f", {0}, 1)}, {}}},
        // a and b lead to the same targets one level up, f(a) and f(b) to the
        // same one more level up: the rounds refine until nothing splits.
        QuotientCase{
            "UpwardChain",
            {{4},
             {tr("a", {}, 0), tr("b", {}, 1), tr("f", {0}, 2), tr("f", {1}, 3), tr("f", {2}, 4), tr("f", {3}, 4)},
             {}},
            {{2}, {tr("a", {}, 0), tr("b", {}, 0), tr("f", {0}, 1), tr("f", {1}, 2)}, {}}},
        // 0 and 1 share their contexts only once 2 and 3, which accept the
        // same terms, are one state: a downward merge opens an upward one.
        QuotientCase{
            "UpwardAfterDownward",
            {{4},
             {tr("a", {}, 0), tr("b", {}, 1), tr("c", {}, 2), tr("c", {}, 3), tr("g", {0, 2}, 4), tr("g", {1, 3}, 4)},
             {}},
            {{2}, {tr("a", {}, 0), tr("b", {}, 0), tr("c", {}, 1), tr("g", {0, 1}, 2)}, {}}},
        // g(a, b) and g(b, a) only: merging 0 and 1 would accept g(a, a).
        QuotientCase{"ContextsKeepTheOtherArgument",
                     {{2}, {tr("a", {}, 0), tr("b", {}, 1), tr("g", {0, 1}, 2), tr("g", {1, 0}, 2)}, {}},
                     {{2}, {tr("a", {}, 0), tr("b", {}, 1), tr("g", {0, 1}, 2), tr("g", {1, 0}, 2)}, {}}},
        // 1 is final and 2 is not: no merge, though both read a.
        QuotientCase{"FinalsApart",
                     {{1}, {tr("a", {}, 1), tr("a", {}, 2), tr("f", {2}, 1)}, {}},
                     {{0}, {tr("a", {}, 0), tr("a", {}, 1), tr("f", {1}, 0)}, {}}},
        // One final state: the first upward partition numbers it 1, beyond
        // the number of states.
        QuotientCase{"OneFinalState",
                     {{7}, {tr("a", {}, 7), tr("f", {7}, 7)}, {}},
                     {{0}, {tr("a", {}, 0), tr("f", {0}, 0)}, {}}},
        QuotientCase{"Empty", {{}, {}, {}}, {{}, {}, {}}}),
    [](const auto& info) { return info.param.name; });

TEST(Quotient, EpsilonTransitionsLeaveTheAutomatonAsItIs) {
  const IntTA a{{3, 4}, {tr("a", {}, 1), tr("a", {}, 2), tr("f", {1}, 3)}, {ep(2, 1)}};
  const IntTA out = bisimulationQuotient(a);
  EXPECT_EQ(out.finals, a.finals);
  EXPECT_EQ(out.trans, a.trans);
  EXPECT_EQ(out.eps, a.eps);
}

// Random trimmed automata: the same terms accepted (every term up to height 3,
// and inclusion both ways by the subset construction), never more states or
// transitions, and a second quotient changes nothing.
TEST(Quotient, RandomAutomataKeepTheirLanguage) {
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const testing::TermTable table(sig, 3);
  std::mt19937 rng(11);
  int merged = 0;
  for (int round = 0; round < 400; ++round) {
    const IntTA a = trimTA(testing::randomTA(rng, sig, 6, 6 + round % 10, 0));
    const IntTA out = bisimulationQuotient(a);
    ASSERT_EQ(testing::acceptedMask(out, table), testing::acceptedMask(a, table)) << round;
    ASSERT_TRUE(isSubsetTA(out, a)) << round;
    ASSERT_TRUE(isSubsetTA(a, out)) << round;
    EXPECT_LE(stateSet(out).size(), stateSet(a).size());
    EXPECT_LE(out.trans.size(), a.trans.size());
    const IntTA again = bisimulationQuotient(out);
    EXPECT_EQ(again.trans, out.trans) << round;
    EXPECT_EQ(again.finals, out.finals) << round;
    merged += static_cast<int>(stateSet(out).size() < stateSet(a).size());
  }
  EXPECT_GT(merged, 20);
}

// Over untrimmed automata, whose states may accept nothing or lie in no
// accepting run, the language stays too.
TEST(Quotient, UntrimmedAutomataKeepTheirLanguage) {
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  const testing::TermTable table(sig, 3);
  std::mt19937 rng(12);
  for (int round = 0; round < 300; ++round) {
    const IntTA a = testing::randomTA(rng, sig, 7, 10, 0);
    const IntTA out = bisimulationQuotient(a);
    ASSERT_EQ(testing::acceptedMask(out, table), testing::acceptedMask(a, table)) << round;
    ASSERT_TRUE(isSubsetTA(out, a) && isSubsetTA(a, out)) << round;
    EXPECT_LE(stateSet(out).size(), stateSet(a).size());
  }
}

}  // namespace
}  // namespace tarn::ta
