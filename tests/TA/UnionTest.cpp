#include "TA/Union-inl.hpp"

#include <gtest/gtest.h>

#include <string>

#include "TA/Print.hpp"
#include "TA/Renumber-inl.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;
using S = TaggedState<StateId, StateId>;

S L(StateId q) { return S::Left(q); }
S R(StateId q) { return S::Right(q); }

const A kA{{0, 0}, {{"f", {0, 1}, 0}, {"a", {}, 1}}, {{1, 0}}};
const A kB{{1}, {{"a", {}, 0}}, {{0, 1}}};

TEST(UnionTA, TagsTheOperandsApartAndKeepsTheirOrder) {
  const auto u = unionTA(kA, kB);
  EXPECT_EQ(u.finals, (std::vector<S>{L(0), L(0), R(1)}));
  EXPECT_EQ(u.trans, (std::vector<Transition<std::string, S>>{
                         {"f", {L(0), L(1)}, L(0)}, {"a", {}, L(1)}, {"a", {}, R(0)}}));
  EXPECT_EQ(u.eps, (std::vector<EpsilonTransition<S>>{{L(1), L(0)}, {R(0), R(1)}}));

  const auto left = unionTA(kA, A{});
  EXPECT_EQ(left.finals, (std::vector<S>{L(0), L(0)}));
  EXPECT_EQ(left.trans.size(), 2u);
  EXPECT_EQ(left.eps.size(), 1u);
}

TEST(UnionTA, RenumberingGivesTheFirstOperandTheLowerNumbers) {
  const A a{{9}, {{"a", {}, 9}}, {}};
  const A b{{0}, {{"a", {}, 0}}, {}};
  EXPECT_EQ(renumberStates(unionTA(a, b)).finals, (std::vector<StateId>{0, 1}));
}

TEST(TaggedState, EveryLeftBeforeEveryRight) {
  EXPECT_LT(L(9), R(0));
  EXPECT_LT(L(1), L(2));
  EXPECT_LT(R(1), R(2));
  EXPECT_NE(L(1), R(1));
  EXPECT_NE(hash_value(L(1)), hash_value(R(1)));
  // Left and right contents of different types.
  using T = TaggedState<std::string, StateId>;
  EXPECT_LT(T::Left("z"), T::Right(0));
  EXPECT_EQ(T::Left("z").left(), "z");
}

TEST(ConcatTA, JoinsFieldByFieldInListOrder) {
  const A c{{5}, {{"c", {}, 5}}, {{5, 5}}};
  expectLists(concatTA(std::vector<A>{}), A{});
  expectLists(concatTA(std::vector<A>{kA}), kA);
  expectLists(concatTA(std::vector<A>{kA, kB, c}),
              A{{0, 0, 1, 5},
                {{"f", {0, 1}, 0}, {"a", {}, 1}, {"a", {}, 0}, {"c", {}, 5}},
                {{1, 0}, {0, 1}, {5, 5}}});
  const A doubled = appendTA(kB, kB);
  expectLists(doubled, A{{1, 1}, {{"a", {}, 0}, {"a", {}, 0}}, {{0, 1}, {0, 1}}});
}

TEST(NormalizedConcatTA, CanonicalFormOfTheConcatenation) {
  expectLists(normalizedConcatTA(std::vector<A>{}), A{});
  expectLists(normalizedConcatTA(std::vector<A>{kA, kA}), A{{0}, {{"a", {}, 1}, {"f", {0, 1}, 0}}, {{1, 0}}});
  expectLists(normalizedConcatTA(std::vector<A>{kA, kB}),
              A{{0, 1}, {{"a", {}, 0}, {"a", {}, 1}, {"f", {0, 1}, 0}}, {{0, 1}, {1, 0}}});
}

}  // namespace
