#include "TA/Product-inl.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TA/Print.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;
using S = PairState<StateId, StateId>;
using Tr = Transition<std::string, S>;
using Ep = EpsilonTransition<S>;

TEST(ProductTA, FinalsPairInListOrderWithRepetitions) {
  EXPECT_EQ(productTA(A{{1, 1}, {}, {}}, A{{7}, {}, {}}).finals, (std::vector<S>{{1, 7}, {1, 7}}));
  EXPECT_EQ(productTA(A{{1, 2}, {}, {}}, A{{7, 8}, {}, {}}).finals, (std::vector<S>{{1, 7}, {1, 8}, {2, 7}, {2, 8}}));
  EXPECT_TRUE(productTA(A{{1}, {}, {}}, A{{}, {}, {}}).finals.empty());
  EXPECT_TRUE(productTA(A{{}, {}, {}}, A{{1}, {}, {}}).finals.empty());
}

TEST(ProductTA, TransitionsMatchSymbolAndArity) {
  // b's transitions: t = f[5] -> 6, then a nullary f and a binary f (other arities),
  // then u = f[7] -> 8. The pair with u comes before the pair with t.
  const A a{{}, {{"f", {0}, 1}, {"a", {}, 0}, {"g", {0}, 1}, {"f", {1}, 2}}, {}};
  const A b{{}, {{"f", {5}, 6}, {"f", {}, 5}, {"f", {5, 5}, 6}, {"a", {}, 9}, {"f", {7}, 8}}, {}};
  EXPECT_EQ(productTA(a, b).trans, (std::vector<Tr>{{"f", {{0, 7}}, {1, 8}},
                                                    {"f", {{0, 5}}, {1, 6}},
                                                    {"a", {}, {0, 9}},
                                                    {"f", {{1, 7}}, {2, 8}},
                                                    {"f", {{1, 5}}, {2, 6}}}));
  EXPECT_TRUE(productTA(a, A{{0}, {}, {{0, 1}}}).trans.empty());
}

TEST(ProductTA, EpsilonStepsMoveOneSide) {
  // b's states: 3 (only an argument), 4, 6 (only in an epsilon transition).
  const A a{{}, {{"a", {}, 1}}, {{1, 0}}};
  const A b{{}, {{"f", {3}, 4}}, {{6, 4}}};
  EXPECT_EQ(productTA(a, b).eps, (std::vector<Ep>{// a's epsilon with every state of b, ascending
                                                  {{1, 3}, {0, 3}},
                                                  {{1, 4}, {0, 4}},
                                                  {{1, 6}, {0, 6}},
                                                  // every state of a, ascending, with b's epsilon
                                                  {{0, 6}, {0, 4}},
                                                  {{1, 6}, {1, 4}}}));
  EXPECT_TRUE(productTA(A{{0}, {{"a", {}, 0}}, {}}, A{{0}, {{"a", {}, 0}}, {}}).eps.empty());
}

TEST(ProductTA, StatesOfDifferentTypes) {
  const TA<char, std::string> a{{"p"}, {{'a', {}, "r"}}, {{"r", "p"}}};
  const TA<char, StateId> b{{}, {{'a', {}, 2}}, {{2, 1}}};
  const auto p = productTA(a, b);
  using PS = PairState<std::string, StateId>;
  EXPECT_EQ(p.trans, (std::vector<Transition<char, PS>>{{'a', {}, {"r", 2}}}));
  // The states of each side ascending, whatever order they occur in: b's 1
  // before 2, a's p before r.
  EXPECT_EQ(p.eps, (std::vector<EpsilonTransition<PS>>{
                       {{"r", 1}, {"p", 1}}, {{"r", 2}, {"p", 2}}, {{"p", 2}, {"p", 1}}, {{"r", 2}, {"r", 1}}}));
}

TEST(PairState, OrdersLexicographicallyAndHashesByValue) {
  EXPECT_LT((S{0, 9}), (S{1, 0}));
  EXPECT_LT((S{1, 0}), (S{1, 2}));
  EXPECT_EQ((S{1, 2}), (S{1, 2}));
  EXPECT_EQ(hash_value(S{1, 2}), hash_value(S{1, 2}));
  EXPECT_TRUE((S{1, 0} <=> S{0, 9}) > 0);
}

}  // namespace
