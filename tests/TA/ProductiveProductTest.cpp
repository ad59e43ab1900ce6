#include "TA/ProductiveProduct-inl.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BruteForce.hpp"
#include "ConstructionFixtures.hpp"
#include "TA/Product-inl.hpp"
#include "TA/Reachability-inl.hpp"

namespace tarn::ta {
namespace {

using namespace fixtures;
using S = PairState<StateId, StateId>;

TA<std::string, S> reference(const IntTA& a, const IntTA& b) {
  const auto whole = productTA(a, b);
  return restrictStates(whole, productiveStates(whole));
}

void expectSame(const TA<std::string, S>& got, const TA<std::string, S>& want) {
  EXPECT_EQ(got.finals, want.finals);
  EXPECT_EQ(got.trans, want.trans);
  EXPECT_EQ(got.eps, want.eps);
}

TEST(ProductiveProduct, KeepsOnlyPairsThatATermReaches) {
  // a: f(a) at 1, f(b) at 2; b: f(a) and f(b) at 5, g(b) at 6. No term
  // reaches (0, 3) or (3, 4), so the f pairs over them go.
  const IntTA a{{1, 2}, {tr("a", {}, 0), tr("b", {}, 3), tr("f", {0}, 1), tr("f", {3}, 2)}, {}};
  const IntTA b{{5, 6}, {tr("b", {}, 3), tr("a", {}, 4), tr("f", {4}, 5), tr("g", {3}, 6), tr("f", {3}, 5)}, {}};
  const auto got = productiveProductTA(a, b);
  EXPECT_EQ(got.finals, (std::vector<S>{{1, 5}, {2, 5}}));
  EXPECT_EQ(got.trans, (std::vector<Transition<std::string, S>>{
                           {"a", {}, {0, 4}}, {"b", {}, {3, 3}}, {"f", {{0, 4}}, {1, 5}}, {"f", {{3, 3}}, {2, 5}}}));
  expectSame(got, reference(a, b));
}

TEST(ProductiveProduct, NothingReachedWithoutConstantsOnBothSides) {
  const IntTA a{{1}, {tr("a", {}, 0), tr("f", {0}, 1)}, {}};
  const IntTA b{{1}, {tr("f", {0}, 1)}, {}};
  const auto got = productiveProductTA(a, b);
  EXPECT_TRUE(got.finals.empty());
  EXPECT_TRUE(got.trans.empty());
}

// The same lists in the same order as the whole product restricted, over
// random automata, with epsilon transitions on either side now and then.
TEST(ProductiveProduct, EqualsTheRestrictedWholeProduct) {
  const testing::Alphabet sig{{"a", 0}, {"b", 0}, {"f", 1}, {"g", 2}};
  std::mt19937 rng(21);
  int nonEmpty = 0, cut = 0;
  for (int round = 0; round < 400; ++round) {
    const IntTA a = testing::randomTA(rng, sig, 5, 4 + round % 9, round % 7 == 0 ? 1 : 0);
    const IntTA b = testing::randomTA(rng, sig, 5, 4 + round % 11, round % 5 == 0 ? 1 : 0);
    const auto want = reference(a, b);
    const auto got = productiveProductTA(a, b);
    expectSame(got, want);
    if (::testing::Test::HasFailure()) FAIL() << round;
    nonEmpty += static_cast<int>(!want.trans.empty());
    cut += static_cast<int>(want.trans.size() < productTA(a, b).trans.size());
  }
  EXPECT_GT(nonEmpty, 100);
  EXPECT_GT(cut, 100);
}

}  // namespace
}  // namespace tarn::ta
