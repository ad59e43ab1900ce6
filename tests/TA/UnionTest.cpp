/*
 * Checks the operations that combine tree automata by comparing final states, transitions and
 * epsilon transitions in their exact order. unionTA keeps equal state numbers of its operands
 * apart with a Left or Right tag, while the concatenations join the lists with the states as they
 * stand. unionRenumbered must give what folding unionTA and renumberStates gives, so foldedUnion
 * serves as its reference.
 */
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

// The fields are final states, transitions and epsilon transitions. kA names its final state
// twice, which shows whether an operation keeps repetitions, and kB uses the numbers 0 and 1 too,
// so that untagged states would run together.
const A kA{{0, 0}, {{"f", {0, 1}, 0}, {"a", {}, 1}}, {{1, 0}}};
const A kB{{1}, {{"a", {}, 0}}, {{0, 1}}};

TEST(UnionTA, TagsTheOperandsApartAndKeepsTheirOrder) {
  const auto u = unionTA(kA, kB);
  EXPECT_EQ(u.finals, (std::vector<S>{L(0), L(0), R(1)}));
  EXPECT_EQ(u.trans,
            (std::vector<Transition<std::string, S>>{{"f", {L(0), L(1)}, L(0)}, {"a", {}, L(1)}, {"a", {}, R(0)}}));
  EXPECT_EQ(u.eps, (std::vector<EpsilonTransition<S>>{{L(1), L(0)}, {R(0), R(1)}}));

  const auto left = unionTA(kA, A{});
  EXPECT_EQ(left.finals, (std::vector<S>{L(0), L(0)}));
  EXPECT_EQ(left.trans.size(), 2u);
  EXPECT_EQ(left.eps.size(), 1u);
}

TEST(UnionTA, RenumberingGivesTheFirstOperandTheLowerNumbers) {
  const A a{{9}, {{"a", {}, 9}}, {}};
  const A b{{0}, {{"a", {}, 0}}, {}};
  // States are numbered in their sorted order, and a Left sorts before a Right: L(9) becomes 0 and
  // R(0) becomes 1, although 9 is the larger number.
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
              A{{0, 0, 1, 5}, {{"f", {0, 1}, 0}, {"a", {}, 1}, {"a", {}, 0}, {"c", {}, 5}}, {{1, 0}, {0, 1}, {5, 5}}});
  const A doubled = appendTA(kB, kB);
  expectLists(doubled, A{{1, 1}, {{"a", {}, 0}, {"a", {}, 0}}, {{0, 1}, {0, 1}}});
}

TEST(NormalizedConcatTA, CanonicalFormOfTheConcatenation) {
  expectLists(normalizedConcatTA(std::vector<A>{}), A{});
  // Repetitions go and the lists are sorted: the four final states 0 become one, and a comes
  // before f.
  expectLists(normalizedConcatTA(std::vector<A>{kA, kA}), A{{0}, {{"a", {}, 1}, {"f", {0, 1}, 0}}, {{1, 0}}});
  expectLists(normalizedConcatTA(std::vector<A>{kA, kB}),
              A{{0, 1}, {{"a", {}, 0}, {"a", {}, 1}, {"f", {0, 1}, 0}}, {{0, 1}, {1, 0}}});
}

// The left fold of unionTA, renumbered after every step.
A foldedUnion(const std::vector<const A*>& tas) {
  A acc = *tas.front();
  // unionTA returns tagged states, so only the renumbered result fits back into acc. With a single
  // automaton the loop does not run and it comes back with its own numbers.
  for (std::size_t i = 1; i < tas.size(); ++i) acc = renumberStates(unionTA(acc, *tas[i]));
  return acc;
}

TEST(UnionRenumbered, IsTheRenumberedLeftFoldInOneStep) {
  // Gaps, repeated and unsorted states, epsilon transitions, empty lists and
  // an automaton without any state.
  const A gaps{{40, 7}, {{"f", {7, 40}, 7}, {"a", {}, 40}, {"g", {12}, 7}}, {{12, 40}}};
  const A none{};
  // States that occur only as final or only in epsilon transitions still need numbers of their
  // own.
  const A finalsOnly{{3, 3}, {}, {}};
  const A epsOnly{{}, {}, {{9, 2}, {2, 9}}};
  const std::vector<std::vector<const A*>> cases = {
      {&kA, &kB},
      {&kB, &kA},
      {&gaps, &kA, &gaps},
      {&none, &kA},
      {&kA, &none, &kB},
      {&finalsOnly, &epsOnly, &gaps, &kB, &finalsOnly},
      {&kA, &kA, &kA, &kA, &kA, &kA, &kA},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    expectLists(unionRenumbered(cases[i]), foldedUnion(cases[i]));
  }
  // A single automaton comes out densely numbered.
  expectLists(unionRenumbered(std::vector<const A*>{&gaps}),
              A{{2, 0}, {{"f", {0, 2}, 0}, {"a", {}, 2}, {"g", {1}, 0}}, {{1, 2}}});
}

TEST(UnionRenumbered, ManyOperandsCostTheirTotalSize) {
  // Ten thousand copies: the fold would copy the growing union every time.
  std::vector<const A*> many(10000, &kA);
  const A u = unionRenumbered(many);
  // Two transitions per copy; the test must stop here if they are missing, because the index 19998
  // below would lie outside the list.
  ASSERT_EQ(u.trans.size(), 20000u);
  ASSERT_EQ(u.finals.size(), 20000u);
  // Copy i has the states 2i and 2i + 1.
  EXPECT_EQ(u.trans[19998], (Transition<std::string, StateId>{"f", {19998, 19999}, 19998}));
  EXPECT_EQ(u.eps.back(), (EpsilonTransition<StateId>{19999, 19998}));
}

}  // namespace
