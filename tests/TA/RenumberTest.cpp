/*
 * Checks that renumbering replaces each state by its rank among the distinct states of the
 * automaton, counted from 0, and leaves the lists otherwise as they were. The cases go from plain
 * numbers in the finals alone, through states that occur in one list only, to states without a
 * hash and the composite states of unions and products.
 */
#include "TA/Renumber-inl.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TA/Print.hpp"
#include "TA/Product-inl.hpp"
#include "TA/Union-inl.hpp"

using namespace tarn::ta;

namespace {

using A = TA<std::string, StateId>;

// For {5, 3, 9} the ranks are 3 -> 0, 5 -> 1 and 9 -> 2, giving {1, 0, 2}. A repeated state takes
// up one rank only, so 10 becomes 2 after the two 7s.
TEST(RenumberStates, NumbersFollowTheOrderOfTheOldStates) {
  struct Case {
    std::vector<StateId> finals, expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{5, 3, 9}, {1, 0, 2}},
      {{3, 7, 7, 10}, {0, 1, 1, 2}},
      {{0, 1, 2}, {0, 1, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(renumberStates(A{c.finals, {}, {}}).finals, c.expected);
}

TEST(RenumberStates, RenamesEveryOccurrenceAndKeepsRepetitions) {
  // 40 occurs only in an epsilon transition, 50 only as a final state.
  const A a{{50, 30}, {{"f", {30, 20}, 30}, {"f", {30, 20}, 30}, {"a", {}, 20}}, {{40, 20}}};
  // All three lists feed one numbering: 20 -> 0, 30 -> 1, 40 -> 2, 50 -> 3.
  const A r = renumberStates(a);
  EXPECT_EQ(r.finals, (std::vector<StateId>{3, 1}));
  EXPECT_EQ(r.trans, (std::vector<Transition<std::string, StateId>>{{"f", {1, 0}, 1}, {"f", {1, 0}, 1}, {"a", {}, 0}}));
  EXPECT_EQ(r.eps, (std::vector<EpsilonTransition<StateId>>{{2, 0}}));
}

// The g transition stays ahead of the a transition: only states are renamed, and the lists are not
// sorted.
TEST(RenumberStates, ContiguousStatesComeBackUnchanged) {
  const A a{{2}, {{"g", {1, 0}, 2}, {"a", {}, 0}}, {{0, 1}}};
  const A r = renumberStates(a);
  EXPECT_EQ(r.finals, a.finals);
  EXPECT_EQ(r.trans, a.trans);
  EXPECT_EQ(r.eps, a.eps);
}

// States without a hash are numbered by bisection, the others through a
// hash table: both number by the order alone, whatever the table's layout.
struct Unhashed {
  StateId v;
  // The defaulted three-way comparison also brings a defaulted ==, so the type has order and
  // equality but no hash.
  friend auto operator<=>(const Unhashed&, const Unhashed&) = default;
};

TEST(RenumberStates, EqualStatesShareANumberWithOrWithoutAHash) {
  EXPECT_EQ(renumberStates(A{{21, 5, 21, 9, 5}, {}, {}}).finals, (std::vector<StateId>{2, 0, 2, 1, 0}));
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<StateId> xs(40);
    for (auto& x : xs) x = std::uniform_int_distribution<StateId>(-1000, 1000)(rng) * 7919;
    std::vector<Unhashed> ys;
    // Both vectors hold the same values at the same positions, so the two numberings must agree
    // element by element.
    for (StateId x : xs) ys.push_back(Unhashed{x});
    EXPECT_EQ(renumberStates(A{xs, {}, {}}).finals, (renumberStates(TA<std::string, Unhashed>{ys, {}, {}}).finals));
  }
}

TEST(RenumberStates, UnionStatesOfTheFirstOperandComeFirst) {
  using S = TaggedState<StateId, StateId>;
  const TA<std::string, S> u{{S::Right(0), S::Left(7), S::Right(3), S::Left(1)}, {}, {}};
  // Every Left sorts before every Right, whatever the values: Left(1), Left(7), Right(0), Right(3)
  // get 0 to 3.
  EXPECT_EQ(renumberStates(u).finals, (std::vector<StateId>{2, 1, 3, 0}));
}

TEST(RenumberStates, PairStatesAreNumberedLexicographically) {
  using S = PairState<StateId, StateId>;
  const TA<char, S> p{{S{1, 0}, S{0, 9}, S{0, 1}}, {{'a', {}, S{1, 0}}}, {}};
  const auto r = renumberStates(p);
  // In order the pairs are (0,1), (0,9), (1,0), so the finals, listed the other way round, become
  // 2, 1, 0.
  EXPECT_EQ(r.finals, (std::vector<StateId>{2, 1, 0}));
  EXPECT_EQ(r.trans[0].symbol, 'a');
  EXPECT_EQ(r.trans[0].target, 2);
}

}  // namespace
